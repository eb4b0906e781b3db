/*
 * Checks an address, sends the request through one shared manager and puts a stall watch on the
 * reply. A refused address still yields a reply object, so callers handle both cases through the
 * same finished signal. As a stall ends in an abort, finished replies should be asked for their
 * error through errorOf and its companions, not directly.
 */
#include "utilities/NetworkAccess.h"

#include "AppLogging.h"
#include "utilities/RefusedReply.h"
#include "utilities/ReplyStallWatch.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>

namespace {
// Addresses can be long (a "data:" one holds a whole file); the log keeps their start.
constexpr int LOGGED_ADDRESS_CHARS = 200;
} // namespace

QNetworkAccessManager& NetworkAccess::manager() {
    static QPointer<QNetworkAccessManager> instance;
    // The application object owns the manager and deletes it; the QPointer then reads null, so a
    // call under a later application object makes a new one instead of using a dangling pointer.
    if (!instance)
        instance = new QNetworkAccessManager(QCoreApplication::instance());
    return *instance;
}

bool NetworkAccess::isWebAddress(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

void NetworkAccess::connectAhead(const QUrl& url) {
    if (!isWebAddress(url))
        return;
    // The port in the address wins; 443 and 80 are used only when it names none.
    if (url.scheme().toLower() == QLatin1String("https"))
        manager().connectToHostEncrypted(url.host(), url.port(443));
    else
        manager().connectToHost(url.host(), url.port(80));
}

QNetworkReply* NetworkAccess::get(const QUrl& url) {
    if (!isWebAddress(url))
        return refuse(QNetworkAccessManager::GetOperation, url);
    return watched(manager().get(QNetworkRequest(url)));
}

QNetworkReply* NetworkAccess::postForm(const QUrl& url, const QByteArray& body) {
    if (!isWebAddress(url))
        return refuse(QNetworkAccessManager::PostOperation, url);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-www-form-urlencoded"));
    return watched(manager().post(request, body));
}

QNetworkReply* NetworkAccess::refuse(QNetworkAccessManager::Operation operation, const QUrl& url) {
    qCInfo(lcClient).noquote() << "NOT A WEB ADDRESS, NOT OPENED: " +
                                      url.toString().left(LOGGED_ADDRESS_CHARS);
    return new RefusedReply(operation, url, &manager());
}

QNetworkReply* NetworkAccess::watched(QNetworkReply* reply) {
    // The watch is a child of the reply and is deleted with it, so no pointer to it is kept.
    new ReplyStallWatch(reply, STALL_MS);
    return reply;
}

QNetworkReply::NetworkError NetworkAccess::errorOf(const QNetworkReply* reply) {
    // An aborted reply reports OperationCanceledError; the stall mark is what tells a silent
    // server from a request the app cancelled itself.
    return ReplyStallWatch::hasStalled(reply) ? QNetworkReply::TimeoutError : reply->error();
}

QString NetworkAccess::errorTextOf(const QNetworkReply* reply) {
    if (ReplyStallWatch::hasStalled(reply))
        return QStringLiteral("nothing received for %1 s").arg(STALL_MS / 1000);
    return reply->errorString();
}

QString NetworkAccess::errorNameOf(const QNetworkReply* reply) {
    return QString::fromLatin1(QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(errorOf(reply)));
}
