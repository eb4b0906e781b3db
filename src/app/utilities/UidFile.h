#pragma once

#include <QByteArray>
#include <QString>

// The installation identifier's file, "uid.xml": a data element holding the identifier in its uid child.
class UidFile {
public:
    UidFile() = delete;

    // The file as the app writes it: carriage returns alone as line breaks, a tab and two blanks before
    // the identifier.
    static QByteArray content(const QString& uid);
    // The identifier the file holds (empty when it has none); false, with the reason, when the file is no
    // XML at all.
    static bool read(const QByteArray& file, QString& uid, QString& error);
};
