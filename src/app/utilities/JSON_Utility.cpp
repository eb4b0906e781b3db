#include "utilities/JSON_Utility.h"

#include "utilities/JSON_UtilityEvent.h"
#include "utilities/JsonParser.h"
#include "utilities/NetworkAccess.h"

#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

void JSON_Utility::LoadJSON(const QString& x) {
    address = x;
    cancel();
    qInfo().noquote() << "LOADING: " + x;
    QNetworkReply* reply = NetworkAccess::manager().get(QNetworkRequest(QUrl(x)));
    transfer = reply;
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply] { onFinished(reply); });
}

void JSON_Utility::cancel() {
    if (!transfer)
        return;
    transfer->disconnect();
    transfer->abort();
    transfer->deleteLater();
    transfer = nullptr;
}

void JSON_Utility::onFinished(QNetworkReply* reply) {
    reply->deleteLater();
    transfer = nullptr;
    if (reply->error() != QNetworkReply::NoError) {
        qInfo().noquote() << "RELOADING JSON " + reply->errorString();
        LoadJSON(address);
        return;
    }
    QJsonValue value;
    QString error;
    if (!JsonParser::parse(QString::fromUtf8(reply->readAll()), value, error)) {
        qInfo().noquote() << "Could not parse the JSON";
        qInfo().noquote() << error;
        return;
    }
    myJSON = value;
    dispatchEvent(JSON_UtilityEvent(JSON_UtilityEvent::JSON_LOADED));
}
