#pragma once

#include <QNetworkAccessManager>
#include <QNetworkReply>

// The reply to a request that is not sent: it fails with ProtocolUnknownError through the event loop.
class RefusedReply : public QNetworkReply {
    Q_OBJECT
public:
    RefusedReply(QNetworkAccessManager::Operation operation, const QUrl& url, QObject* parent);

    void abort() override;

protected:
    qint64 readData(char*, qint64) override { return -1; }

private:
    void end(NetworkError error, const QString& text);
};
