#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <optional>

// One piece of a text of the subset: markup (a tag or a comment, as written), or one character the
// reader sees with the source that writes it (the character itself, or its entity).
struct HtmlPiece {
    QString source;
    QString character; // null for markup

    bool isMarkup() const { return character.isNull(); }
};

// A text of the subset all in one format: its characters, and what <font>, <b> and <i> around them give.
struct HtmlOneFormat {
    QString text;
    qreal size = 0; // pixels; 0 when none is given
    QColor color;   // invalid when none is given
    bool bold = false;
    bool italic = false;
};

// The app's HTML subset, turned into rich text that Qt's text document reads as meant. Kept: <font>
// with size (pixels, with or without "px", kept between SMALLEST_FONT and LARGEST_FONT) and color (#rrggbb),
// <br/>, <p>, <ol>, <ul>, <li>, <b>, <i> and the entities &amp; &lt; &gt; &quot; &apos; &nbsp; &#NN; &#xNN;,
// the Latin-1 names (&eacute;) and the typographic marks (&rsquo; &ndash; &hellip; ...). Every other tag is
// dropped with its text kept, and no attribute but those two survives, so the result names no resource.
class HtmlSubset {
public:
    static constexpr qreal SMALLEST_FONT = 4;
    static constexpr qreal LARGEST_FONT = 160;

    static QString toRichText(const QString& html);
    // The text as one format, when it is only characters inside <font>, <b> and <i>, and its white space
    // is single spaces between other characters (so none collapses); otherwise none.
    static std::optional<HtmlOneFormat> oneFormat(const QString& html);
    // Whether rich text made by toRichText holds paragraphs or lists.
    static bool hasBlocks(const QString& richText);
    // Plain text as markup of the subset: special characters escaped, line breaks as <br/>.
    static QString fromPlainText(const QString& text);
    // The text split into markup and visible characters, in order; joining the sources gives it back.
    static QList<HtmlPiece> pieces(const QString& html);
    // The text up to its given number of pieces (tags count as well as characters: line breaks and
    // paragraphs take room too), and an ellipsis if there were more.
    static QString truncated(const QString& html, qsizetype pieces);
    // Special characters (& < >) as entities.
    static QString escape(const QString& text);
    // The visible characters in upper case; markup, and characters that stay as they are, unchanged.
    static QString upperCase(const QString& html);
};
