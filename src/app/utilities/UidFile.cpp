/*
 * Writes the identifier into a small XML text and reads it back through XmlParser.
 */
#include "utilities/UidFile.h"

#include "utilities/XmlParser.h"

#include <QDomDocument>

QByteArray UidFile::content(const QString& uid) {
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r<data>\r\t  <uid>") + uid +
            QStringLiteral("</uid>\r</data>"))
        .toUtf8();
}

bool UidFile::read(const QByteArray& file, QString& uid, QString& error) {
    QDomDocument document;
    // On a parse failure uid keeps its former value.
    if (!XmlParser::parse(QString::fromUtf8(file), document, error))
        return false;
    // Without a uid child the null element's text is empty, which still counts as read.
    uid = document.documentElement().firstChildElement(QStringLiteral("uid")).text();
    return true;
}
