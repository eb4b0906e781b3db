/*
 * Turns text into a trimmed DOM tree in three steps: a streaming pass that measures the nesting,
 * the document reader, and a walk that trims the text nodes. The caller's document is replaced
 * only on success, so after a false return it still holds what it held before.
 */
#include "utilities/XmlParser.h"

#include <QDomNodeList>
#include <QDomText>
#include <QXmlStreamReader>

namespace {
// The app's XML is a few levels deep; the document reader takes time that grows with the square of the
// depth, so a deeper text is refused before it is read.
constexpr int maximumDepth = 256;

// Malformed text ends the loop as well, because the reader counts as at its end after an error;
// the answer is then false and setContent reports the error.
bool isNestedTooDeep(const QString& text) {
    QXmlStreamReader reader(text);
    int depth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            // The root counts as 1, so depth 256 passes and 257 is refused.
            if (++depth > maximumDepth)
                return true;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    return false;
}
} // namespace

bool XmlParser::parse(const QString& text, QDomDocument& document, QString& error) {
    if (!text.contains(u'<')) {
        document = QDomDocument();
        return true;
    }
    if (isNestedTooDeep(text)) {
        error = QStringLiteral("elements nested more than %1 levels deep").arg(maximumDepth);
        return false;
    }
    QDomDocument parsed;
    QString message;
    int line = 0;
    int column = 0;
    if (!parsed.setContent(text, &message, &line, &column)) {
        error = QStringLiteral("%1 (line %2, column %3)").arg(message).arg(line).arg(column);
        return false;
    }
    trimTextNodes(parsed.documentElement());
    document = parsed;
    return true;
}

QDomElement XmlParser::data(const QDomDocument& answer) {
    return answer.documentElement().firstChildElement(QStringLiteral("data"));
}

// Recurses once for each element level, which the depth check in parse keeps to 256.
void XmlParser::trimTextNodes(QDomNode node) {
    QDomNode child = node.firstChild();
    while (!child.isNull()) {
        // Fetched before the child may be removed, since a removed node has no next sibling.
        QDomNode next = child.nextSibling();
        if (child.isText()) {
            QDomText text = child.toText();
            const QString trimmed = text.data().trimmed();
            if (trimmed.isEmpty())
                node.removeChild(child);
            else
                text.setData(trimmed);
        } else if (child.isElement()) {
            trimTextNodes(child);
        }
        child = next;
    }
}
