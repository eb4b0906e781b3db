/*
 * Turns a small set of HTML (font, b, i, p, ol, ul, li and br) into well-formed rich text, and
 * cuts, upper-cases, escapes or classifies such HTML. walk is the shared scanner: it goes over the
 * source once and reports tags and characters, using readTag and readEntity; what neither can read
 * is passed on as plain characters. toRichText gathers the characters between tags into runs and
 * feeds both to a RichTextWriter, which keeps a stack of open elements. pieces and truncated work
 * on the source text of each piece instead, so unchanged parts come out as they were written.
 */
#include "platform/HtmlSubset.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {
// ImpliedList has no tag in the source: openListItem makes it for an item that stands outside a
// list, and closeTag has no name for it.
enum class Element { Font, Bold, Italic, Paragraph, OrderedList, UnorderedList, ImpliedList, ListItem };

// Names of tags and attributes are stored in lower case. An empty name marks a comment or
// declaration, which matches none of the names that RichTextWriter and applyFormatTag look for.
struct Tag {
    QString name;
    QHash<QString, QString> attributes;
    bool closing = false;
};

bool isListElement(Element element) {
    return element == Element::OrderedList || element == Element::UnorderedList ||
           element == Element::ImpliedList;
}

// Must mirror the start tags that RichTextWriter writes: a font is written as a span, and an
// implied list as a ul.
QString endTagOf(Element element) {
    switch (element) {
    case Element::Font:
        return QStringLiteral("</span>");
    case Element::Bold:
        return QStringLiteral("</b>");
    case Element::Italic:
        return QStringLiteral("</i>");
    case Element::Paragraph:
        return QStringLiteral("</p>");
    case Element::OrderedList:
        return QStringLiteral("</ol>");
    case Element::UnorderedList:
    case Element::ImpliedList:
        return QStringLiteral("</ul>");
    case Element::ListItem:
        return QStringLiteral("</li>");
    }
    return {};
}

// One pass over the source, so the ampersands it writes are not escaped again. Quotes stay as they
// are, which is enough for text between tags but not inside an attribute.
QString escapeText(const QString& text) {
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'&')
            escaped += QStringLiteral("&amp;");
        else if (c == u'<')
            escaped += QStringLiteral("&lt;");
        else if (c == u'>')
            escaped += QStringLiteral("&gt;");
        else
            escaped += c;
    }
    return escaped;
}

// "15px", "15" or "15.5px": a size in pixels; anything else: none (0).
qreal parseFontSize(const QString& value) {
    static const QRegularExpression pattern(QStringLiteral("^\\s*(\\d+(?:\\.\\d+)?)\\s*(?:px)?\\s*$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const auto match = pattern.match(value);
    return match.hasMatch() ? match.captured(1).toDouble() : 0;
}

QString parseColor(const QString& value) {
    static const QRegularExpression pattern(QStringLiteral("^\\s*(#[0-9a-fA-F]{6}|#[0-9a-fA-F]{3})\\s*$"));
    const auto match = pattern.match(value);
    // name() brings both forms to one: #F00 becomes #ff0000. Colour words such as red do not match
    // and give an empty string.
    return match.hasMatch() ? QColor(match.captured(1)).name() : QString();
}

// Named character references beyond the basic six: Latin-1 (U+00A0 to U+00FF, in code order) and the
// typographic marks that titles use. Names are case-sensitive, as in HTML.
const QHash<QString, char32_t>& namedCharacters() {
    static const QHash<QString, char32_t> table = [] {
        // The position in this list is the character's code: nbsp is entry 0 and gets 0xA0, copy
        // is entry 9 and gets 0xA9. A name added, dropped or moved would shift those after it.
        static const char* const latin1[] = {
            "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",
            "copy",   "ordf",   "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn",
            "sup2",   "sup3",   "acute",  "micro",  "para",   "middot", "cedil",  "sup1",   "ordm",
            "raquo",  "frac14", "frac12", "frac34", "iquest", "Agrave", "Aacute", "Acirc",  "Atilde",
            "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave",
            "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde",
            "Ouml",   "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",
            "szlig",  "agrave", "aacute", "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil",
            "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute", "icirc",  "iuml",   "eth",
            "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide", "oslash", "ugrave",
            "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml"};
        QHash<QString, char32_t> names;
        char32_t code = 0xA0;
        for (const char* name : latin1)
            names.insert(QString::fromLatin1(name), code++);
        const std::pair<const char*, char32_t> marks[] = {
            {"OElig", 0x152},   {"oelig", 0x153},   {"Scaron", 0x160},  {"scaron", 0x161},
            {"Yuml", 0x178},    {"fnof", 0x192},    {"circ", 0x2C6},    {"tilde", 0x2DC},
            {"ensp", 0x2002},   {"emsp", 0x2003},   {"thinsp", 0x2009}, {"ndash", 0x2013},
            {"mdash", 0x2014},  {"lsquo", 0x2018},  {"rsquo", 0x2019},  {"sbquo", 0x201A},
            {"ldquo", 0x201C},  {"rdquo", 0x201D},  {"bdquo", 0x201E},  {"dagger", 0x2020},
            {"Dagger", 0x2021}, {"bull", 0x2022},   {"hellip", 0x2026}, {"permil", 0x2030},
            {"prime", 0x2032},  {"lsaquo", 0x2039}, {"rsaquo", 0x203A}, {"euro", 0x20AC},
            {"trade", 0x2122}};
        for (const auto& [name, mark] : marks)
            names.insert(QString::fromLatin1(name), mark);
        return names;
    }();
    return table;
}

// Expects a name that starts with # and has at least one more character, as readEntity makes sure;
// at(1) relies on it. #233 and #xE9 both give U+00E9.
QString decodeNumericReference(const QString& name) {
    const bool hex = name.at(1) == u'x' || name.at(1) == u'X';
    bool ok = false;
    const uint code = name.mid(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
    if (!ok)
        return {};
    // A number that is no character (0, a surrogate half, above 0x10FFFF) becomes the replacement
    // character; digits that do not parse give a null string instead, and the reference stays
    // visible as text.
    const bool valid = code > 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
    const char32_t character = valid ? char32_t(code) : char32_t(QChar::ReplacementCharacter);
    return QString::fromUcs4(&character, 1);
}

// Reads the entity at html[pos] ('&'); returns the characters it stands for and moves pos past it,
// or returns a null string when it is no entity of the subset.
QString readEntity(const QString& html, qsizetype& pos) {
    const qsizetype end = html.indexOf(u';', pos + 1);
    // At most 11 characters may stand between the ampersand and the semicolon, so an ampersand in
    // running text is not paired with a distant semicolon.
    if (end < 0 || end - pos > 12)
        return {};
    const QString name = html.mid(pos + 1, end - pos - 1);
    static const QHash<QString, QString> basic = {
        {QStringLiteral("amp"), QStringLiteral("&")},  {QStringLiteral("lt"), QStringLiteral("<")},
        {QStringLiteral("gt"), QStringLiteral(">")},   {QStringLiteral("quot"), QStringLiteral("\"")},
        {QStringLiteral("apos"), QStringLiteral("'")}, {QStringLiteral("nbsp"), QString(QChar::Nbsp)},
    };
    // The basic names are accepted in any case, so AMP works; the larger table must match exactly,
    // since Eacute and eacute are two characters.
    QString decoded = basic.value(name.toLower());
    if (decoded.isNull()) {
        if (const auto named = namedCharacters().constFind(name); named != namedCharacters().cend())
            decoded = QString::fromUcs4(&named.value(), 1);
        else if (name.startsWith(u'#') && name.size() > 1)
            decoded = decodeNumericReference(name);
    }
    if (!decoded.isNull())
        pos = end + 1;
    return decoded;
}

// Reads the tag at html[pos] ('<'). Returns false, leaving pos, when the '<' opens no tag.
// Comments, declarations and processing instructions are read as tags without a name.
bool readTag(const QString& html, qsizetype& pos, Tag& tag) {
    const qsizetype size = html.size();
    if (html.mid(pos, 4) == QStringLiteral("<!--")) {
        const qsizetype end = html.indexOf(QStringLiteral("-->"), pos + 4);
        pos = end < 0 ? size : end + 3;
        return true;
    }
    qsizetype i = pos + 1;
    if (i < size && (html.at(i) == u'!' || html.at(i) == u'?')) {
        const qsizetype end = html.indexOf(u'>', i);
        if (end < 0)
            return false;
        pos = end + 1;
        return true;
    }
    tag.closing = i < size && html.at(i) == u'/';
    if (tag.closing)
        ++i;
    if (i >= size || !html.at(i).isLetter())
        return false;
    const qsizetype nameStart = i;
    // Colons and hyphens belong to the name, so b-x is one unknown name and is not taken for b.
    while (i < size && (html.at(i).isLetterOrNumber() || html.at(i) == u':' || html.at(i) == u'-'))
        ++i;
    tag.name = html.mid(nameStart, i - nameStart).toLower();
    while (i < size) {
        const QChar c = html.at(i);
        if (c == u'>') {
            pos = i + 1;
            return true;
        }
        // A slash is skipped like white space: br with a closing slash reads as br, and a slash at
        // the end of a b tag does not close it.
        if (c.isSpace() || c == u'/') {
            ++i;
            continue;
        }
        const qsizetype attributeStart = i;
        while (i < size && !html.at(i).isSpace() && html.at(i) != u'=' && html.at(i) != u'>' &&
               html.at(i) != u'/')
            ++i;
        const QString attribute = html.mid(attributeStart, i - attributeStart).toLower();
        while (i < size && html.at(i).isSpace())
            ++i;
        QString value;
        if (i < size && html.at(i) == u'=') {
            ++i;
            while (i < size && html.at(i).isSpace())
                ++i;
            if (i < size && (html.at(i) == u'"' || html.at(i) == u'\'')) {
                // A quoted value may contain > and slashes. Without its closing quote the whole
                // tag is refused and the < becomes text.
                const qsizetype end = html.indexOf(html.at(i), i + 1);
                if (end < 0)
                    return false;
                value = html.mid(i + 1, end - i - 1);
                i = end + 1;
            } else {
                const qsizetype valueStart = i;
                while (i < size && !html.at(i).isSpace() && html.at(i) != u'>')
                    ++i;
                value = html.mid(valueStart, i - valueStart);
            }
        }
        tag.attributes.insert(attribute, value);
    }
    return false;
}

// Only white space that HTML collapses; a non-breaking space is content.
bool isCollapsibleSpace(const QString& text) {
    for (const QChar c : text)
        if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r' && c != u'\f')
            return false;
    return true;
}

bool isBlockElement(Element element) {
    return element == Element::Paragraph || element == Element::ListItem || isListElement(element);
}

// Writes well-formed rich text of the subset's elements, closing what the source leaves open.
// Qt lays out a line break that stands between two blocks as a block of two empty lines where a
// browser shows one; so the end tags of blocks wait, and a break that follows a block goes inside it.
class RichTextWriter {
public:
    void text(const QString& text) {
        if (isCollapsibleSpace(text)) {
            // Space after a block whose end tag still waits is dropped; writing it would put it
            // inside that block.
            if (m_pendingEnds.isEmpty())
                m_out += escapeText(text);
            return;
        }
        // The order matters: ending the implied list adds its end tag to the waiting ones, which
        // are then written before the text.
        endImpliedList();
        writePendingEnds();
        m_out += escapeText(text);
    }

    void tag(const Tag& tag) {
        if (tag.closing)
            closeTag(tag.name);
        else
            openTag(tag);
    }

    QString finish() {
        close(m_open.size());
        writePendingEnds();
        return m_out;
    }

private:
    void openTag(const Tag& tag) {
        const QString& name = tag.name;
        if (name == u"br") {
            // Written past the waiting end tags: when a paragraph has ended and br follows, the
            // break lands before the paragraph's end tag.
            m_out += QStringLiteral("<br/>");
        } else if (name == u"font") {
            open(Element::Font, fontSpan(tag));
        } else if (name == u"b") {
            open(Element::Bold, QStringLiteral("<b>"));
        } else if (name == u"i") {
            open(Element::Italic, QStringLiteral("<i>"));
        } else if (name == u"p") {
            if (!m_open.isEmpty() && m_open.last() == Element::Paragraph)
                close(1);
            open(Element::Paragraph, QStringLiteral("<p>"));
        } else if (name == u"ol" || name == u"ul") {
            open(name == u"ol" ? Element::OrderedList : Element::UnorderedList,
                 QStringLiteral("<%1>").arg(name));
        } else if (name == u"li") {
            openListItem();
        }
    }

    void openListItem() {
        // An item left open ends where the next one starts.
        const qsizetype item = m_open.lastIndexOf(Element::ListItem);
        // An item below the innermost list on the stack holds that list and stays open. With ol,
        // li, b open, the item is at 1 and the list at 0, so close(2) ends b and li; with ol, li,
        // ul open, nothing is closed.
        if (item >= 0 && item > lastListIndex())
            close(m_open.size() - item);
        if (m_open.isEmpty() || !isListElement(m_open.last())) {
            m_open.append(Element::ImpliedList);
            write(QStringLiteral("<ul>"));
        }
        // Pushed by hand because open() would first end the implied list that this item needs.
        m_open.append(Element::ListItem);
        write(QStringLiteral("<li>"));
    }

    void closeTag(const QString& name) {
        static const QHash<QString, Element> elements = {
            {QStringLiteral("font"), Element::Font},      {QStringLiteral("b"), Element::Bold},
            {QStringLiteral("i"), Element::Italic},       {QStringLiteral("p"), Element::Paragraph},
            {QStringLiteral("ol"), Element::OrderedList}, {QStringLiteral("ul"), Element::UnorderedList},
            {QStringLiteral("li"), Element::ListItem},
        };
        const auto element = elements.constFind(name);
        if (element == elements.cend())
            return;
        // What was opened inside the element is closed with it: with b and i open, an end of b
        // closes both, and the later end of i finds nothing and is ignored.
        const qsizetype index = m_open.lastIndexOf(*element);
        if (index >= 0)
            close(m_open.size() - index);
    }

    static QString fontSpan(const Tag& tag) {
        QStringList style;
        if (const qreal size = parseFontSize(tag.attributes.value(QStringLiteral("size"))); size > 0)
            style << QStringLiteral("font-size:%1px")
                         .arg(std::clamp(size, HtmlSubset::SMALLEST_FONT, HtmlSubset::LARGEST_FONT));
        if (const QString color = parseColor(tag.attributes.value(QStringLiteral("color"))); !color.isEmpty())
            style << QStringLiteral("color:%1").arg(color);
        // A font without a usable size or colour still gets a bare span, because its end tag will
        // be written whatever the attributes were.
        return style.isEmpty() ? QStringLiteral("<span>")
                               : QStringLiteral("<span style=\"%1\">").arg(style.join(u';'));
    }

    // A list made for items that came without one ends where other content starts.
    void endImpliedList() {
        if (!m_open.isEmpty() && m_open.last() == Element::ImpliedList)
            close(1);
    }

    void open(Element element, const QString& startTag) {
        endImpliedList();
        m_open.append(element);
        write(startTag);
    }

    void close(qsizetype count) {
        for (; count > 0 && !m_open.isEmpty(); --count) {
            const Element element = m_open.takeLast();
            // Ends of blocks wait so that a break can still go inside. An inline end goes through
            // write, which puts the waiting ones first: a paragraph inside b ends before b does.
            if (isBlockElement(element))
                m_pendingEnds += endTagOf(element);
            else
                write(endTagOf(element));
        }
    }

    void write(const QString& markup) {
        writePendingEnds();
        m_out += markup;
    }

    void writePendingEnds() {
        m_out += m_pendingEnds;
        m_pendingEnds.clear();
    }

    qsizetype lastListIndex() const {
        for (qsizetype i = m_open.size() - 1; i >= 0; --i)
            if (isListElement(m_open.at(i)))
                return i;
        return -1;
    }

    QString m_out;
    // End tags of blocks already taken off m_open, innermost first. Output other than a line break
    // must be preceded by them.
    QString m_pendingEnds;
    // Open elements, outermost first; an element stays here from its start tag until its end tag
    // is written or queued.
    QList<Element> m_open;
};
} // namespace

namespace {
// Walks html once: onTag(tag, source) for each tag, comment or declaration; onCharacter(text, source)
// for each character the reader sees (a surrogate pair is one), text being the decoded entity if any.
// The walk ends early once done() holds.
template <typename OnTag, typename OnCharacter, typename Done = bool (*)()>
void walk(
    const QString& html, OnTag onTag, OnCharacter onCharacter, Done done = [] { return false; }) {
    qsizetype pos = 0;
    while (pos < html.size() && !done()) {
        const qsizetype start = pos;
        const QChar c = html.at(pos);
        if (c == u'<') {
            Tag tag;
            if (readTag(html, pos, tag)) {
                onTag(tag, QStringView(html).mid(start, pos - start));
                continue;
            }
        } else if (c == u'&') {
            if (const QString decoded = readEntity(html, pos); !decoded.isNull()) {
                onCharacter(decoded, QStringView(html).mid(start, pos - start));
                continue;
            }
        }
        // Reached for ordinary characters and for a < or & that opened nothing. A surrogate pair
        // is taken as two units, so it is never split; a lone half goes as one.
        pos += c.isHighSurrogate() && pos + 1 < html.size() && html.at(pos + 1).isLowSurrogate() ? 2 : 1;
        const QStringView character = QStringView(html).mid(start, pos - start);
        onCharacter(character.toString(), character);
    }
}
} // namespace

QString HtmlSubset::toRichText(const QString& html) {
    RichTextWriter writer;
    QString text;
    walk(
        html,
        [&](const Tag& tag, QStringView) {
            writer.text(text);
            text.clear();
            writer.tag(tag);
        },
        [&](const QString& character, QStringView) { text += character; });
    writer.text(text);
    return writer.finish();
}

namespace {
// Whether white space in the text stays as it is: single spaces between other characters only.
bool keepsItsWhiteSpace(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f')
            return false;
        if (c == u' ' && (i == 0 || i == text.size() - 1 || text.at(i - 1) == u' '))
            return false;
    }
    return true;
}

// What an opening <font>, <b> or <i> gives the text inside it; false for any other tag. An inner
// <font> overrides what an outer one gives.
bool applyFormatTag(const Tag& tag, HtmlOneFormat& format) {
    if (tag.name == u"b") {
        format.bold = true;
    } else if (tag.name == u"i") {
        format.italic = true;
    } else if (tag.name == u"font") {
        if (const qreal size = parseFontSize(tag.attributes.value(QStringLiteral("size"))); size > 0)
            format.size = std::clamp(size, HtmlSubset::SMALLEST_FONT, HtmlSubset::LARGEST_FONT);
        if (const QString color = parseColor(tag.attributes.value(QStringLiteral("color"))); !color.isEmpty())
            format.color = QColor(color);
    } else {
        return false;
    }
    return true;
}
} // namespace

std::optional<HtmlOneFormat> HtmlSubset::oneFormat(const QString& html) {
    HtmlOneFormat format;
    // Only this order fits: format tags, then text, then closing tags. An opening tag after text,
    // or text after a closing tag, means more than one format.
    enum class Part { Opening, Text, Closing } part = Part::Opening;
    bool fits = true;
    walk(
        html,
        [&](const Tag& tag, QStringView) {
            if (tag.closing) {
                part = Part::Closing;
                // Plain assignment is enough, here and below: the walk stops as soon as fits is
                // false, so a failure is never overwritten.
                fits = tag.name == u"font" || tag.name == u"b" || tag.name == u"i";
            } else {
                fits = part == Part::Opening && applyFormatTag(tag, format);
            }
        },
        [&](const QString& character, QStringView) {
            fits = part != Part::Closing;
            part = Part::Text;
            format.text += character;
        },
        [&] { return !fits; });
    // Text in markup that holds no character still formats the empty line; that is left to the document.
    const bool emptyInMarkup = format.text.isEmpty() && !html.isEmpty();
    // A fractional size is turned away: for 15.5, floor gives 15 and the two differ.
    if (!fits || emptyInMarkup || format.size != std::floor(format.size) || !keepsItsWhiteSpace(format.text))
        return std::nullopt;
    return format;
}

// Meant for the output of toRichText: it looks for bare lower-case tags, and a paragraph with
// attributes would not be found.
bool HtmlSubset::hasBlocks(const QString& richText) {
    // Text is escaped, so these stand only for the elements written.
    return richText.contains(QStringLiteral("<p>")) || richText.contains(QStringLiteral("<ol>")) ||
           richText.contains(QStringLiteral("<ul>"));
}

// Joining the sources of all pieces gives html back unchanged. Tags get a null character, and a
// decoded entity keeps its written form in source.
QList<HtmlPiece> HtmlSubset::pieces(const QString& html) {
    QList<HtmlPiece> pieces;
    walk(
        html,
        [&](const Tag&, QStringView source) {
            pieces.append({source.toString(), QString()});
        },
        [&](const QString& character, QStringView source) {
            pieces.append({source.toString(), character});
        });
    return pieces;
}

QString HtmlSubset::truncated(const QString& html, qsizetype pieces) {
    qsizetype seen = 0;
    qsizetype end = 0;
    bool cut = false;
    const auto take = [&](QStringView source) {
        // Cuts only when one piece more than allowed turns up. With pieces 3, abcd sets end to 3
        // and is cut before d, while abc comes back whole. Tags count as pieces too.
        if (seen == pieces) {
            cut = true;
            return;
        }
        ++seen;
        end = source.data() - html.constData() + source.size();
    };
    walk(
        html, [&](const Tag&, QStringView source) { take(source); },
        [&](const QString&, QStringView source) { take(source); }, [&] { return cut; });
    // Elements open at the cut are not closed here; toRichText closes them when the result is
    // converted.
    return cut ? html.left(end) + QStringLiteral("&hellip;") : html;
}

QString HtmlSubset::escape(const QString& text) {
    return escapeText(text);
}

QString HtmlSubset::fromPlainText(const QString& text) {
    // Escaping comes first, or the br tags put in for line feeds would be escaped themselves.
    return escapeText(text).replace(u'\n', QStringLiteral("<br/>"));
}

QString HtmlSubset::upperCase(const QString& html) {
    QString out;
    out.reserve(html.size());
    for (const HtmlPiece& piece : pieces(html)) {
        if (piece.isMarkup()) {
            out += piece.source;
            continue;
        }
        const QString upper = piece.character.toUpper();
        // A character that has no other upper case keeps its source, entity included; others are
        // written decoded, so the entity eacute becomes the letter É. One may grow to several, as
        // ß becomes SS.
        out += upper == piece.character ? piece.source : escape(upper);
    }
    return out;
}
