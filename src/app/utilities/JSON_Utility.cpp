/*
 * Keeps one load going in static state: either a request is out or a timed resend is pending,
 * until an answer parses and the event is raised. Both kinds of failure, transfer and parse, end
 * in the same resend path. Starting another load first stops whichever is pending.
 */
#include "utilities/JSON_Utility.h"

#include "AppLogging.h"
#include "utilities/JSON_UtilityEvent.h"
#include "utilities/JsonParser.h"
#include "utilities/NetworkAccess.h"

#include <QDebug>
#include <QNetworkReply>
#include <QUrl>

void JSON_Utility::LoadJSON(const QString& x) {
    stop();
    address = x;
    delay = ResendDelay();
    qCInfo(lcClient).noquote() << "LOADING: " + x;
    fetch();
}

void JSON_Utility::fetch() {
    QNetworkReply* reply = NetworkAccess::get(QUrl(address));
    transfer = reply;
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply] { onFinished(reply); });
}

void JSON_Utility::onFinished(QNetworkReply* reply) {
    reply->deleteLater();
    transfer = nullptr;
    if (NetworkAccess::errorOf(reply) != QNetworkReply::NoError) {
        resendLater("RELOADING JSON " + NetworkAccess::errorTextOf(reply));
        return;
    }
    QJsonValue value;
    QString error;
    if (!JsonParser::parse(reply->readAll(), value, error)) {
        resendLater("Could not parse the JSON: " + error);
        return;
    }
    myJSON = value;
    dispatchEvent(JSON_UtilityEvent(JSON_UtilityEvent::JSON_LOADED));
}

void JSON_Utility::resendLater(const QString& line) {
    qCInfo(lcClient).noquote() << line;
    resend = Ticker::instance().callAfter(delay.next(), [] {
        // Zeroed before the fetch, so a later stop() does not cancel a call that has already run.
        resend = 0;
        fetch();
    });
}

void JSON_Utility::stop() {
    if (resend)
        Ticker::instance().cancel(resend);
    resend = 0;
    if (transfer) {
        // abort() emits finished, so the reply is disconnected first; otherwise onFinished would
        // take the abort for a failure and schedule a resend.
        transfer->disconnect();
        transfer->abort();
        transfer->deleteLater();
    }
    transfer = nullptr;
}
