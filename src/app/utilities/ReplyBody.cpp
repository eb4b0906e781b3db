#include "utilities/ReplyBody.h"

#include <QNetworkReply>
#include <QNetworkRequest>

bool ReplyBody::readWhole(QNetworkReply* reply, QByteArray& body) {
    body = reply->readAll();
    bool announced = false;
    const qint64 size = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&announced);
    return !announced || body.size() >= size;
}
