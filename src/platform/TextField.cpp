#include "platform/TextField.h"

#include "platform/HtmlSubset.h"
#include "platform/LocalTextDocument.h"
#include "platform/SimpleTextLayout.h"

#include <QAbstractTextDocumentLayout>
#include <QGraphicsScene>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <utility>

namespace {
const QString DEFAULT_STYLE_SHEET = QStringLiteral("p, ul, ol, li { margin: 0px; }");

// The end of the last line of the layout within the height, as a document position after end, the end
// of the lines before; false once a line goes below the height.
bool linesWithin(const QTextLayout& lines, qreal top, int position, qreal height, int& end) {
    for (int i = 0; i < lines.lineCount(); ++i) {
        const QTextLine line = lines.lineAt(i);
        if (line.rect().translated(0, top).bottom() > height)
            return false;
        end = position + line.textStart() + line.textLength();
    }
    return true;
}

// The number of code units of the character that ends at the position.
int lengthOfCharacterBefore(const QString& text, int at) {
    return at >= 2 && text.at(at - 1).isLowSurrogate() && text.at(at - 2).isHighSurrogate() ? 2 : 1;
}
} // namespace

TextField::TextField(DisplayNode* parent) : TextField(TextFormat(), false, parent) {}

TextField::TextField(const TextFormat& format, bool wordWrap, DisplayNode* parent)
    : DisplayNode(parent), m_format(format), m_wordWrap(wordWrap) {
    setFlag(ItemHasNoContents, false);
    setMouseEnabled(false);
}

TextField::~TextField() = default;

TextField::Batch::Batch(TextField* field) : m_field(field) {
    ++m_field->m_batches;
}

TextField::Batch::~Batch() {
    if (--m_field->m_batches == 0)
        m_field->doPendingUnlessWaiting();
}

// Off the stage, a field is laid out when it is first read or drawn, or put on the stage, so a text
// replaced before then is never laid out. Only a field that keeps its left edge waits: it moves none as
// it is laid out, and its box is read through boundingRect.
bool TextField::waitsToBeRead() const {
    return scene() == nullptr && (m_autoSize == AutoSize::None || m_autoSize == AutoSize::Left);
}

void TextField::doPendingUnlessWaiting() {
    if (m_batches == 0 && !waitsToBeRead())
        doPending();
}

void TextField::doPending() {
    switch (std::exchange(m_pending, Pending::Nothing)) {
    case Pending::Rebuild:
        loadContent();
        layOutNow();
        break;
    case Pending::LayOut:
        layOutNow();
        break;
    case Pending::Nothing:
        break;
    }
}

// Does the work left waiting for a read; inside a batch, that waits for its end.
void TextField::settle() const {
    auto* self = const_cast<TextField*>(this);
    if (m_batches == 0)
        self->doPending();
    // A field is made with no text and is mostly given one at once; its empty text is laid out only if
    // read before that.
    if (!m_simple && !m_document)
        self->showEmptyText();
    else if (m_document && !m_simple && m_document->pageSize().isNull())
        m_document->setTextWidth(m_box.width());
}

void TextField::showEmptyText() {
    showSimpleText(HtmlOneFormat());
    m_simple->layOut(m_box.width());
}

QVariant TextField::itemChange(GraphicsItemChange change, const QVariant& value) {
    if (change == ItemSceneChange && value.value<QGraphicsScene*>())
        settle();
    return DisplayNode::itemChange(change, value);
}

void TextField::setHtmlText(const QString& html) {
    m_html = html;
    m_plain = false;
    rebuild();
}

void TextField::setText(const QString& text) {
    m_html = HtmlSubset::fromPlainText(text);
    m_plainText = text;
    m_plain = true;
    rebuild();
}

QString TextField::text() const {
    settle();
    if (m_simple)
        return m_simple->text().replace(QChar::Nbsp, u' ');
    return m_document->toPlainText();
}

void TextField::setDefaultFormat(const TextFormat& format) {
    if (format == m_format)
        return;
    m_format = format;
    rebuild();
}

void TextField::setAutoSize(AutoSize autoSize) {
    if (autoSize == m_autoSize)
        return;
    m_autoSize = autoSize;
    layOut();
}

void TextField::setWordWrap(bool wrap) {
    if (wrap == m_wordWrap)
        return;
    m_wordWrap = wrap;
    rebuild();
}

void TextField::setMaxHeight(qreal height) {
    m_maxHeight = qMax<qreal>(0, height);
    layOut();
}

void TextField::setListIndent(qreal indent) {
    m_listIndent = indent;
    if (m_document)
        m_document->setIndentWidth(indent);
    rebuild();
}

void TextField::setFixedWidth(qreal width) {
    setBox({qMax<qreal>(0, width), m_box.height()});
    layOut();
}

void TextField::setFixedHeight(qreal height) {
    setBox({m_box.width(), qMax<qreal>(0, height)});
    layOut();
}

qreal TextField::textWidth() const {
    settle();
    return m_simple ? m_simple->idealWidth() : m_document->idealWidth();
}
qreal TextField::textHeight() const {
    settle();
    return m_simple ? m_simple->height() : m_document->size().height();
}

// Read through the document, the field keeps it from then on.
const QTextDocument* TextField::document() const {
    auto* self = const_cast<TextField*>(this);
    self->m_documentOnly = true;
    if (m_simple || !m_document)
        self->m_pending = Pending::Rebuild;
    settle();
    if (!m_document)
        self->makeDocument();
    return m_document;
}

qreal TextField::fieldWidth() const {
    settle();
    return m_box.width();
}
qreal TextField::fieldHeight() const {
    settle();
    return m_box.height();
}

void TextField::rebuild() {
    m_pending = Pending::Rebuild;
    doPendingUnlessWaiting();
}

QTextOption TextField::textOption() const {
    QTextOption option;
    option.setAlignment(m_format.align);
    option.setWrapMode(m_wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    return option;
}

// The settings made before the document has a layout. A document with a null page size is not laid out
// at all: its first layout waits until its text is in and a width is given.
void TextField::makeDocument() {
    m_document = new LocalTextDocument(this, [this](QTextDocument& document) {
        document.setDocumentMargin(0);
        document.setUndoRedoEnabled(false);
        document.setIndentWidth(m_listIndent);
        document.setDefaultFont(m_format.qfont());
        document.setDefaultTextOption(textOption());
        document.setPageSize(QSizeF(0, 0));
    });
}

// Each change of the document's defaults lays its text out again, so only a change is made.
void TextField::applyDocumentDefaults() {
    const QFont font = m_format.qfont();
    if (m_document->defaultFont() != font)
        m_document->setDefaultFont(font);
    const QTextOption option = textOption();
    const QTextOption current = m_document->defaultTextOption();
    if (current.alignment() != option.alignment() || current.wrapMode() != option.wrapMode())
        m_document->setDefaultTextOption(option);
}

// Text in one format is laid out without a document; the rest, in the document.
void TextField::loadContent() {
    m_elided = false;
    if (!m_documentOnly) {
        const std::optional<HtmlOneFormat> format =
            m_plain ? std::optional(HtmlOneFormat{m_plainText}) : HtmlSubset::oneFormat(m_html);
        if (format && SimpleTextLayout::canLayOut(format->text)) {
            showSimpleText(*format);
            return;
        }
    }
    m_simple.reset();
    if (m_document)
        applyDocumentDefaults();
    else
        makeDocument();
    if (m_plain) {
        m_document->setPlainText(m_plainText);
    } else {
        const QString richText = HtmlSubset::toRichText(m_html);
        // The style sheet is parsed when given, and it styles only blocks.
        if (m_document->defaultStyleSheet().isEmpty() && HtmlSubset::hasBlocks(richText))
            m_document->setDefaultStyleSheet(DEFAULT_STYLE_SHEET);
        m_document->setHtml(richText);
    }
}

// The font is the field's, with what the markup gives merged in as a document merges it.
void TextField::showSimpleText(const HtmlOneFormat& format) {
    if (!m_simple)
        m_simple = std::make_unique<SimpleTextLayout>();
    QFont font = m_format.qfont();
    if (format.size > 0)
        font.setPixelSize(int(format.size));
    if (format.bold)
        font.setWeight(QFont::Bold);
    if (format.italic)
        font.setItalic(true);
    m_simple->setFont(font);
    m_simple->setOption(textOption());
    m_simple->setText(format.text);
    m_simpleColor = format.color.isValid() ? format.color : m_format.color;
}

void TextField::layOut() {
    m_pending = std::max(m_pending, Pending::LayOut);
    doPendingUnlessWaiting();
}

void TextField::layOutNow() {
    if (m_elided || (!m_simple && !m_document))
        loadContent();
    if (m_wordWrap || m_autoSize == AutoSize::None) {
        setTextWidth(m_box.width());
    } else {
        // Unwrapped text is measured first; aligned lines then need a width to align within.
        setTextWidth(-1);
        setTextWidth(textWidth());
    }
    if (m_autoSize != AutoSize::None) {
        const QSizeF fitted(m_wordWrap ? m_box.width() : textWidth(), fittedHeight());
        const qreal spare = m_box.width() - fitted.width();
        const qreal shift = m_autoSize == AutoSize::Center  ? spare / 2
                            : m_autoSize == AutoSize::Right ? spare
                                                            : 0;
        if (shift != 0)
            setPos(mapToParent(QPointF(shift, 0)));
        setBox(fitted);
    }
    keepShapedGlyphs(); // after any cut: a cut lays the text out again
    contentChanged();
}

// A document lays its text out again at any width given, the same one included; it is laid out at its
// width already, unless it has not been laid out yet.
void TextField::setTextWidth(qreal width) {
    if (m_simple) {
        if (m_simple->width() != width)
            m_simple->layOut(width);
    } else if (m_document->pageSize() != QSizeF(width, -1)) {
        m_document->setTextWidth(width);
    }
}

// Qt's layouts drop their shaped glyphs once laid out and shape the text again at every paint; a field
// is painted far more often than its text changes.
void TextField::keepShapedGlyphs() {
    if (m_simple)
        return;
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next())
        block.layout()->setCacheEnabled(true);
}

// The text's height; when that is more than the most height, the text is cut after the last whole
// line within it, or, when not even the first line fits, the most height itself.
qreal TextField::fittedHeight() {
    if (textHeight() <= m_maxHeight)
        return textHeight();
    const int end = endOfLinesWithin(m_maxHeight);
    if (end < 0)
        return m_maxHeight;
    if (m_simple)
        elideSimpleTextAt(end);
    else
        elideAt(end);
    m_elided = true;
    return textHeight();
}

// The document position after the last whole line within the height; -1 when there is none.
int TextField::endOfLinesWithin(qreal height) const {
    int end = -1;
    if (m_simple) {
        linesWithin(m_simple->layout(), 0, 0, height, end);
        return end;
    }
    const QAbstractTextDocumentLayout* layout = m_document->documentLayout();
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next()) {
        const qreal top = layout->blockBoundingRect(block).top();
        if (!linesWithin(*block.layout(), top, block.position(), height, end))
            break;
    }
    return end;
}

// Drops the text from end on and puts an ellipsis at the end of the last line, taking characters off
// that line until the ellipsis fits on it.
void TextField::elideAt(int end) {
    QTextCursor cursor(m_document);
    cursor.setPosition(end);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    int at = cursor.position();
    while (at > 0 && m_document->characterAt(at - 1).isSpace()) {
        cursor.deletePreviousChar();
        --at;
    }
    const qreal height = textHeight();
    cursor.insertText(QString(QChar(0x2026)));
    while (textHeight() > height && at > 0) {
        cursor.setPosition(at);
        cursor.deletePreviousChar();
        at = cursor.position();
    }
}

// The same cut as elideAt's, of text laid out without a document.
void TextField::elideSimpleTextAt(int end) {
    const qreal width = m_simple->width();
    const auto show = [&](const QString& text) {
        m_simple->setText(text);
        m_simple->layOut(width);
    };
    QString text = m_simple->text().left(end);
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    show(text);
    const qreal height = textHeight();
    int at = int(text.size());
    show(text + QChar(0x2026));
    while (textHeight() > height && at > 0) {
        at -= lengthOfCharacterBefore(text, at);
        text.truncate(at);
        show(text + QChar(0x2026));
    }
}

void TextField::setBox(QSizeF box) {
    if (box == m_box)
        return;
    prepareGeometryChange();
    m_box = box;
    contentChanged();
}

QRectF TextField::boundingRect() const {
    settle();
    return {QPointF(0, 0), m_box};
}

void TextField::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    settle();
    painter->save();
    if (m_autoSize == AutoSize::None || textHeight() > m_box.height())
        painter->setClipRect(boundingRect(), Qt::IntersectClip);
    if (m_simple) {
        m_simple->draw(painter, m_simpleColor);
    } else {
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette.setColor(QPalette::Text, m_format.color);
        m_document->documentLayout()->draw(painter, context);
    }
    painter->restore();
}
