/*
 * Stands in for a network reply without sending anything: the failure is queued, so the caller has
 * time to connect to its signals.
 */
#include "utilities/RefusedReply.h"

#include <QMetaObject>
#include <QNetworkRequest>

RefusedReply::RefusedReply(QNetworkAccessManager::Operation operation, const QUrl& url, QObject* parent)
    : QNetworkReply(parent) {
    setOperation(operation);
    setRequest(QNetworkRequest(url));
    setUrl(url);
    open(QIODevice::ReadOnly);
    QMetaObject::invokeMethod(
        this,
        [this] { end(ProtocolUnknownError, QStringLiteral("only http and https addresses are opened")); },
        Qt::QueuedConnection);
}

void RefusedReply::abort() {
    end(OperationCanceledError, QStringLiteral("Operation canceled"));
}

void RefusedReply::end(NetworkError error, const QString& text) {
    // Whichever comes first, abort() or the queued failure, ends the reply; the other returns
    // here, so finished is emitted once.
    if (isFinished())
        return;
    setError(error, text);
    setFinished(true);
    emit errorOccurred(error);
    emit finished();
}
