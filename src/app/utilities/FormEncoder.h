#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// The body of an application/x-www-form-urlencoded request (UTF-8): a blank becomes "+", every byte
// but ALPHA, DIGIT, "*", "-", "." and "_" is percent-encoded.
class FormEncoder {
public:
    using Fields = QList<QPair<QString, QString>>;

    FormEncoder() = delete;

    static QByteArray encode(const Fields& fields);

private:
    static void appendEncoded(QByteArray& out, const QString& text);
};
