#pragma once

#include <QByteArray>

class QNetworkReply;

// The body of a finished reply. A connection closed mid-body can end a reply without an error: a body
// shorter than the length the server announced is refused (the length of an encoded body is not that
// of the bytes it decodes to, so such a body is taken as it comes).
class ReplyBody {
public:
    ReplyBody() = delete;

    // False when the body is cut short; body then holds what came.
    static bool readWhole(QNetworkReply* reply, QByteArray& body);
    // Whether the bytes received fall short of the length the server announced.
    static bool isShort(const QNetworkReply* reply, qint64 received);
    // -1 when none was announced.
    static qint64 announcedLength(const QNetworkReply* reply);
};
