#pragma once

#include <QByteArray>

class QNetworkReply;

// The body of a finished reply. A connection that closes early can still end "successfully": a body
// shorter than the size the server announced is refused.
class ReplyBody {
public:
    ReplyBody() = delete;

    // False when the body is cut short; body then holds what came.
    static bool readWhole(QNetworkReply* reply, QByteArray& body);
    // Whether the bytes received fall short of the size the server announced.
    static bool isShort(const QNetworkReply* reply, qint64 received);
};
