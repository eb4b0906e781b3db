#pragma once

#include "platform/DisplayNode.h"
#include "platform/TextFormat.h"

#include <limits>
#include <memory>

class QTextDocument;
class QTextOption;
class SimpleTextLayout;
struct HtmlOneFormat;

// A text field showing plain text or the app's HTML subset (see HtmlSubset) in a box with its top-left
// corner at the node's origin. With automatic size the box follows the text, keeping its left edge, its
// centre or its right edge where it was; with word wrap the text breaks at the box's width and only the
// height follows. It takes no pointer input unless enabled, so taps reach the node that contains it.
class TextField : public DisplayNode {
    Q_OBJECT
public:
    enum class AutoSize { None, Left, Center, Right };

    // The settings made while a batch is alive take effect together as it ends: the text is read and laid
    // out once, and an automatic size moves the box from where it was before the batch to where it is
    // after it. Inside a batch, the document and the text's size are those last laid out.
    class Batch {
    public:
        explicit Batch(TextField* field);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        TextField* m_field;
    };

    explicit TextField(DisplayNode* parent = nullptr);
    // A field that starts in the format and wrap given.
    TextField(const TextFormat& format, bool wordWrap, DisplayNode* parent = nullptr);
    ~TextField() override;

    void setHtmlText(const QString& html);
    QString htmlText() const { return m_html; }
    void setText(const QString& text);
    // The text shown, without markup; paragraphs and line breaks as "\n".
    QString text() const;

    void setDefaultFormat(const TextFormat& format);
    const TextFormat& defaultFormat() const { return m_format; }
    void setAutoSize(AutoSize autoSize);
    AutoSize autoSize() const { return m_autoSize; }
    void setWordWrap(bool wrap);
    bool wordWrap() const { return m_wordWrap; }
    // How far list items stand in from the left edge; their numbers and bullets are drawn in that room.
    void setListIndent(qreal indent);

    // The box, in the field's own units.
    void setFixedWidth(qreal width);
    void setFixedHeight(qreal height);
    // With automatic size, the box grows no taller than this: the text ends with the last whole line
    // within it, which then ends in an ellipsis (when not even one line fits, the box is cut).
    void setMaxHeight(qreal height);
    qreal fieldWidth() const;
    qreal fieldHeight() const;

    // Size of the laid-out text, in the field's own units.
    qreal textWidth() const;
    qreal textHeight() const;

    // The document the text is laid out in; reading it makes the field lay all its text out in one.
    const QTextDocument* document() const;

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

private:
    enum class Pending { Nothing, LayOut, Rebuild };

    void rebuild();
    void layOut();
    bool waitsToBeRead() const;
    void doPendingUnlessWaiting();
    void doPending();
    void settle() const;
    void showEmptyText();
    QTextOption textOption() const;
    void makeDocument();
    void applyDocumentDefaults();
    void loadContent();
    void showSimpleText(const HtmlOneFormat& format);
    void layOutNow();
    void setTextWidth(qreal width);
    void keepShapedGlyphs();
    void setBox(QSizeF box);
    qreal fittedHeight();
    int endOfLinesWithin(qreal height) const;
    void elideAt(int end);
    void elideSimpleTextAt(int end);

    // Text in one format is laid out here, without a document.
    std::unique_ptr<SimpleTextLayout> m_simple;
    QColor m_simpleColor;
    QTextDocument* m_document = nullptr;
    // Once the document has been read, all text goes to it.
    bool m_documentOnly = false;
    QString m_html;
    QString m_plainText;
    bool m_plain = false;
    TextFormat m_format;
    AutoSize m_autoSize = AutoSize::None;
    bool m_wordWrap = false;
    qreal m_listIndent = 40; // a text document's own
    QSizeF m_box{100, 100};
    qreal m_maxHeight = std::numeric_limits<qreal>::infinity();
    // The text shown is only the part of the text that fits.
    bool m_elided = false;
    int m_batches = 0;
    Pending m_pending = Pending::Nothing;
};
