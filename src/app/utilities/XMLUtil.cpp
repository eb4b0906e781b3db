/*
 * Loads an XML text from a file or over the network, parses it into myXML and announces it with
 * XML_LOADED. LoadMXL chooses the route, readFile or onFinished fetches the text, and both hand it
 * to complete. One load counts at a time, and a newer one replaces it. A failure is only logged:
 * no event is sent and myXML keeps the previous document.
 */
#include "utilities/XMLUtil.h"

#include "AppLogging.h"
#include "platform/FileRoots.h"
#include "utilities/NetworkAccess.h"
#include "utilities/XMLUtilityEvent.h"
#include "utilities/XmlParser.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QMetaObject>
#include <QNetworkReply>
#include <QUrl>

void XMLUtil::LoadMXL(const QString& x) {
    qCInfo(lcClient).noquote() << "LOADING: " + x;
    // A local read already queued cannot be called back, so it compares this number and gives up
    // when a newer load has begun.
    const quint64 load = ++currentLoad;
    if (transfer) {
        // Disconnected first, because abort() emits finished and would run onFinished for the
        // dropped reply.
        transfer->disconnect();
        transfer->abort();
        transfer->deleteLater();
    }
    if (isLocal(x)) {
        // Read from the event loop, so XML_LOADED comes after this call has returned, as it does
        // for a network load.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [path = localPath(x), load] { readFile(path, load); },
            Qt::QueuedConnection);
        return;
    }
    QNetworkReply* reply = NetworkAccess::get(QUrl(x));
    transfer = reply;
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply] { onFinished(reply); });
}

bool XMLUtil::isLocal(const QString& x) {
    const QString scheme = QUrl(x).scheme().toLower();
    // The path test is needed besides the scheme: "C:/a.xml" would parse as a URL with the scheme
    // "c".
    return QDir::isAbsolutePath(x) || scheme.isEmpty() || scheme == QLatin1String("file");
}

QString XMLUtil::localPath(const QString& x) {
    if (QDir::isAbsolutePath(x))
        return x;
    if (x.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        return QUrl(x).toLocalFile();
    return FileRoots::applicationPath(x);
}

void XMLUtil::readFile(const QString& path, quint64 load) {
    if (load != currentLoad)
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCInfo(lcClient).noquote() << "Could not read the XML " + path + ": " + file.errorString();
        return;
    }
    complete(QString::fromUtf8(file.readAll()));
}

void XMLUtil::onFinished(QNetworkReply* reply) {
    reply->deleteLater();
    // Cleared before complete, whose listeners may start another load that would otherwise abort
    // this finished reply.
    transfer = nullptr;
    if (NetworkAccess::errorOf(reply) != QNetworkReply::NoError) {
        qCInfo(lcClient).noquote() << "Could not read the XML " + reply->url().toString() + ": " +
                                          NetworkAccess::errorTextOf(reply);
        return;
    }
    complete(QString::fromUtf8(reply->readAll()));
}

void XMLUtil::complete(const QString& text) {
    QDomDocument document;
    QString error;
    if (!XmlParser::parse(text, document, error)) {
        qCInfo(lcClient).noquote() << "Could not parse the XML";
        qCInfo(lcClient).noquote() << error;
        return;
    }
    // Stored before the event, so listeners find the new document.
    myXML = document;
    dispatchEvent(XMLUtilityEvent(XMLUtilityEvent::XML_LOADED));
}
