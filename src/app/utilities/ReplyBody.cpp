/*
 * Reads a reply's body and checks its size against the announced length.
 */
#include "utilities/ReplyBody.h"

#include <QNetworkReply>
#include <QNetworkRequest>

bool ReplyBody::readWhole(QNetworkReply* reply, QByteArray& body) {
    body = reply->readAll();
    return !isShort(reply, body.size());
}

bool ReplyBody::isShort(const QNetworkReply* reply, qint64 received) {
    const qint64 length = announcedLength(reply);
    // With 1000 bytes announced, 600 received are short; an unannounced length, -1, never makes a
    // body short.
    return length >= 0 && !reply->hasRawHeader("Content-Encoding") && received < length;
}

qint64 ReplyBody::announcedLength(const QNetworkReply* reply) {
    bool announced = false;
    const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&announced);
    return announced ? length : -1;
}
