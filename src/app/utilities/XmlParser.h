#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QString>

// Reads XML the way all of the app's XML is read: every text node trimmed at both ends, white-space-only
// text dropped. An empty text, or one without any markup, is a document without elements.
class XmlParser {
public:
    XmlParser() = delete;

    // False, with the parser's message, when the text holds markup that is not one well-formed element.
    static bool parse(const QString& text, QDomDocument& document, QString& error);
    // The data child of a server answer's root element, whatever the root is called; null when absent.
    static QDomElement data(const QDomDocument& answer);

private:
    static void trimTextNodes(QDomNode node);
};
