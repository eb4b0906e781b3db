#include "utilities/ReplyBody.h"

#include <QNetworkReply>
#include <QNetworkRequest>

bool ReplyBody::readWhole(QNetworkReply* reply, QByteArray& body) {
    body = reply->readAll();
    return !isShort(reply, body.size());
}

bool ReplyBody::isShort(const QNetworkReply* reply, qint64 received) {
    bool announced = false;
    const qint64 size = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&announced);
    return announced && received < size;
}
