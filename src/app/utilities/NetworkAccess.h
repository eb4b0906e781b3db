#pragma once

#include <QNetworkReply>
#include <QString>

class QByteArray;
class QNetworkAccessManager;
class QUrl;

// Builds every request the app sends to the network, on the user-interface thread. Only http and https
// addresses are opened: any other gives a reply that fails with ProtocolUnknownError through the event
// loop, logged, never during the call. A reply that receives nothing for STALL_MS on the ticker's clock
// is aborted and reads as TimeoutError.
class NetworkAccess {
public:
    static constexpr double STALL_MS = 30000;

    NetworkAccess() = delete;

    static QNetworkReply* get(const QUrl& url);
    // A POST of a URL-encoded form.
    static QNetworkReply* postForm(const QUrl& url, const QByteArray& body);

    static bool isWebAddress(const QUrl& url);
    // Opens a connection to the server of url, without a request, so that the first request to it
    // finds the connection made. Nothing happens for an address that is not on the web.
    static void connectAhead(const QUrl& url);

    // The error a finished reply ended with, and its text; a stall counts as a time-out.
    static QNetworkReply::NetworkError errorOf(const QNetworkReply* reply);
    static QString errorTextOf(const QNetworkReply* reply);
    static QString errorNameOf(const QNetworkReply* reply);

    // The one network access manager of the app; its replies are its children.
    static QNetworkAccessManager& manager();

private:
    static QNetworkReply* refuse(QNetworkAccessManager::Operation operation, const QUrl& url);
    static QNetworkReply* watched(QNetworkReply* reply);
};
