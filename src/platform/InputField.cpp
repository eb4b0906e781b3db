/*
 * Wraps Qt's text item as a child of the field and polices what the user enters after the fact.
 * The editor applies each key or input-method edit first, then hands over the earlier text; the
 * field compares the two, takes out what the filter or the character limit refuses, and raises
 * CHANGE if a difference remains. Text set by code skips this path. Changes of text, format or
 * width end in placeText, which aligns or scrolls a single line by moving the editor inside the
 * clipped box.
 */
#include "platform/InputField.h"

#include "platform/DisplayEvent.h"
#include "platform/HtmlSubset.h"
#include "platform/LocalTextDocument.h"
#include "platform/PointerEvent.h"
#include "platform/Stage.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QCursor>
#include <QGraphicsTextItem>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QStyleOptionGraphicsItem>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <functional>

namespace {
// The document's text, one character for each cursor position: paragraph breaks are U+2029.
QString documentText(QTextDocument* document) {
    QTextCursor cursor(document);
    cursor.select(QTextCursor::Document);
    return cursor.selectedText();
}

bool isLineBreak(QChar c) {
    return c == QChar::ParagraphSeparator || c == QChar::LineSeparator || c == u'\n' || c == u'\r';
}

// The text editor Qt already has, reporting each key or input-method edit with the text before it.
// Pastes come in as plain text, so no formatting or picture enters the field.
class Editor : public QGraphicsTextItem {
public:
    explicit Editor(QGraphicsItem* parent) : QGraphicsTextItem(parent) {
        setDocument(new LocalTextDocument(this));
        // With no margin the text starts exactly at the editor's origin, and the box can be
        // compared with the document's width as it is.
        document()->setDocumentMargin(0);
        setTextInteractionFlags(Qt::TextEditorInteraction);
    }

    std::function<void(const QString& before)> edited;
    std::function<void(bool focused)> focusChanged;

    // Without the dashed frame Qt draws around a focused or selected text item: the art draws the box.
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override {
        QStyleOptionGraphicsItem plain(*option);
        plain.state &= ~(QStyle::State_HasFocus | QStyle::State_Selected);
        QGraphicsTextItem::paint(painter, &plain, widget);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        // Taken first because the edit changes the document in place, leaving nothing to compare
        // with afterwards.
        const QString before = documentText(document());
        if (event->matches(QKeySequence::Paste)) {
            QTextCursor cursor = textCursor();
            cursor.insertText(QGuiApplication::clipboard()->text());
            // textCursor() gives a copy, so the cursor moved by the insertion has to be put back.
            setTextCursor(cursor);
            event->accept();
        } else {
            QGraphicsTextItem::keyPressEvent(event);
        }
        // Reported even for keys that change no text, such as the arrows: the field must still
        // scroll to follow the cursor.
        if (edited)
            edited(before);
    }

    void inputMethodEvent(QInputMethodEvent* event) override {
        // Text still being composed is not in the document, so it is checked only once the input
        // method commits it.
        const QString before = documentText(document());
        QGraphicsTextItem::inputMethodEvent(event);
        if (edited)
            edited(before);
    }

    void focusInEvent(QFocusEvent* event) override {
        QGraphicsTextItem::focusInEvent(event);
        if (focusChanged)
            focusChanged(true);
    }

    void focusOutEvent(QFocusEvent* event) override {
        QGraphicsTextItem::focusOutEvent(event);
        if (focusChanged)
            focusChanged(false);
    }
};
} // namespace

InputField::InputField(DisplayNode* parent) : DisplayNode(parent) {
    setFlag(ItemHasNoContents, false);
    setFlag(ItemIsFocusable, true);
    // Cuts off the part of a long line that placeText has pushed outside the box.
    setFlag(ItemClipsChildrenToShape, true);
    setCursor(Qt::IBeamCursor);
    auto* editor = new Editor(this);
    editor->edited = [this](const QString& before) { onUserEdit(before); };
    editor->focusChanged = [this](bool focused) {
        dispatchEvent(DisplayEvent(focused ? DisplayEvent::FOCUS_IN : DisplayEvent::FOCUS_OUT, true));
    };
    m_editor = editor;
    setFocusProxy(m_editor);
    addEventListener(PointerEvent::MOUSE_DOWN, this, &InputField::onPress);
    applyFormat();
}

InputField::~InputField() {
    // The editor loses its focus as it goes; by then this field must no longer be told.
    auto* editor = static_cast<Editor*>(m_editor);
    editor->edited = nullptr;
    editor->focusChanged = nullptr;
    // Deleted here, while the field is still whole, rather than left to the base class to remove
    // as a child.
    delete editor;
}

// A scene that takes the field away drops the focus proxy; one that takes it in gets it back.
QVariant InputField::itemChange(GraphicsItemChange change, const QVariant& value) {
    if (change == ItemSceneHasChanged && scene())
        setFocusProxy(m_editor);
    return DisplayNode::itemChange(change, value);
}

void InputField::setText(const QString& text) {
    m_editor->setPlainText(text);
    QTextCursor cursor = m_editor->textCursor();
    // setPlainText leaves the cursor at the start; at the end, a line too long for the box shows
    // its last part.
    cursor.movePosition(QTextCursor::End);
    m_editor->setTextCursor(cursor);
    placeText();
}

void InputField::setHtmlText(const QString& html) {
    // A throwaway document reads the markup, so only its plain text reaches the editor, with
    // non-breaking spaces turned into ordinary ones.
    LocalTextDocument document;
    document.setHtml(HtmlSubset::toRichText(html));
    setText(document.toPlainText());
}

QString InputField::text() const {
    QString text = documentText(m_editor->document());
    text.replace(QChar::ParagraphSeparator, u'\n');
    return text;
}

void InputField::setDefaultFormat(const TextFormat& format) {
    m_format = format;
    applyFormat();
}

void InputField::setMultiline(bool multiline) {
    m_multiline = multiline;
    applyFormat();
}

// Holds for later edits only; text already in the field is not checked again.
void InputField::setRestrict(const QString& pattern) {
    m_filter = CharacterFilter(pattern);
}

void InputField::setFixedWidth(qreal width) {
    // Must come before m_box changes, since boundingRect() is built from it and the scene needs to
    // know the old area.
    prepareGeometryChange();
    m_box.setWidth(qMax<qreal>(0, width));
    applyFormat();
}

void InputField::setFixedHeight(qreal height) {
    prepareGeometryChange();
    m_box.setHeight(qMax<qreal>(0, height));
    contentChanged();
}

QRectF InputField::boundingRect() const {
    return {QPointF(0, 0), m_box};
}

// The box itself shows nothing; it is there to take the pointer over its whole area.
void InputField::paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) {}

void InputField::onPress(PointerEvent& event) {
    Stage* window = stage();
    if (!window)
        return;
    window->setFocus(this);
    QTextDocument* document = m_editor->document();
    // The hit test works in the document's coordinates, and the editor may be shifted by alignment
    // or scrolling.
    const QPointF local = m_editor->mapFromScene(event.stagePos());
    // A fuzzy hit takes the nearest position, so a press beside the text still places the cursor.
    const int position = document->documentLayout()->hitTest(local, Qt::FuzzyHit);
    if (position >= 0) {
        QTextCursor cursor(document);
        cursor.setPosition(position);
        m_editor->setTextCursor(cursor);
        placeText();
    }
}

void InputField::onUserEdit(const QString& before) {
    QTextDocument* document = m_editor->document();
    const QString after = documentText(document);
    if (after != before) {
        // The edit replaced the part between what stayed the same at the start and at the end.
        const qsizetype shorter = qMin(before.size(), after.size());
        qsizetype prefix = 0;
        while (prefix < shorter && before.at(prefix) == after.at(prefix))
            ++prefix;
        qsizetype suffix = 0;
        // The suffix may not reach into the prefix. Typing a third "a" after "aa" gives prefix 2,
        // which leaves no room for a suffix, so "a" is the insertion; counted freely, the suffix
        // would be 2 and the length negative.
        while (suffix < shorter - prefix &&
               before.at(before.size() - 1 - suffix) == after.at(after.size() - 1 - suffix))
            ++suffix;
        const QString inserted = after.mid(prefix, after.size() - prefix - suffix);
        // Filtered before the limit is applied, so refused characters use up no room. With a limit
        // of 5 and a filter refusing digits, pasting "1x2y3" after "abc" leaves room for 2, and
        // "xy" fits whole.
        QString kept = acceptedPart(inserted);
        // Room is the limit less the text around the insertion. It can be negative when setText
        // put in more than the limit; then nothing is added, but the existing text is not
        // shortened.
        if (m_maxChars > 0)
            kept.truncate(qMax<qsizetype>(0, m_maxChars - (after.size() - inserted.size())));
        if (kept != inserted) {
            QTextCursor cursor(document);
            cursor.setPosition(int(prefix));
            cursor.setPosition(int(prefix + inserted.size()), QTextCursor::KeepAnchor);
            // Joined to the user's own edit, so one undo takes back both and never brings the
            // refused characters to light.
            cursor.joinPreviousEditBlock();
            cursor.insertText(kept);
            cursor.endEditBlock();
        }
    }
    placeText();
    // Read again because the correction may have restored the old text: a single refused character
    // typed into "ab" leaves "ab", and no CHANGE is raised.
    if (documentText(document) != before)
        dispatchEvent(DisplayEvent(DisplayEvent::CHANGE, true));
}

QString InputField::acceptedPart(const QString& inserted) const {
    QString kept;
    // Line breaks depend on m_multiline alone and are never put to the filter. Pasting two lines
    // into a one-line field joins them.
    for (const QChar c : inserted)
        if (isLineBreak(c) ? m_multiline : m_filter.allows(c))
            kept += c;
    return kept;
}

void InputField::applyFormat() {
    m_editor->setFont(m_format.qfont());
    m_editor->setDefaultTextColor(m_format.color);
    QTextOption option = m_editor->document()->defaultTextOption();
    option.setAlignment(m_format.align);
    option.setWrapMode(m_multiline ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    m_editor->document()->setDefaultTextOption(option);
    // -1 sets no width, so a single line keeps its natural length and placeText does the aligning.
    // With a real width the document wraps and aligns the lines itself.
    m_editor->setTextWidth(m_multiline ? m_box.width() : -1);
    placeText();
}

// One line is aligned in the box while it fits; a longer one scrolls so the cursor stays in view.
void InputField::placeText() {
    contentChanged();
    if (m_multiline) {
        m_editor->setPos(0, 0);
        return;
    }
    QTextDocument* document = m_editor->document();
    const qreal width = document->idealWidth();
    const qreal spare = m_box.width() - width;
    // Box 100 and text 60 leave 40 spare: x is 20 when centred, 40 when right-aligned, otherwise
    // 0.
    if (spare >= 0) {
        const qreal x = m_format.align & Qt::AlignHCenter ? spare / 2
                        : m_format.align & Qt::AlignRight ? spare
                                                          : 0;
        m_editor->setPos(x, 0);
        return;
    }
    const QTextCursor cursor = m_editor->textCursor();
    const QTextLine line = cursor.block().layout()->lineForTextPosition(cursor.positionInBlock());
    const qreal cursorX = line.isValid() ? line.cursorToX(cursor.positionInBlock()) : 0;
    // Starts from the present offset, so the line moves only when the cursor would leave the box.
    // With box 100 and text 250, a cursor at 180 moves x from 0 to -80; going back to 30 then
    // moves it to -30.
    qreal x = m_editor->x();
    if (cursorX + x > m_box.width())
        x = m_box.width() - cursorX;
    if (cursorX + x < 0)
        x = -cursorX;
    // Keeps a gap from opening at either end: if deletions shorten that text to 120, spare is -20
    // and an x of -80 becomes -20.
    m_editor->setPos(qBound(spare, x, 0.0), 0);
}
