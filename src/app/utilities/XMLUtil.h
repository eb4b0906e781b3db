#pragma once

#include "utilities/ClassLevelDispatcher.h"

#include <QDomDocument>
#include <QPointer>
#include <QString>

class QNetworkReply;

// Loads one XML text; raises "Xml_Loaded" on the class, with the result in myXML. A plain file name is a
// file of the application folder, a "file:" address or an absolute path any readable file, and any
// other address goes to the network, which fetches only http(s).
class XMLUtil : public ClassLevelDispatcher<XMLUtil> {
public:
    XMLUtil() = delete;

    static inline QDomDocument myXML;

    static void LoadMXL(const QString& x);

private:
    static bool isLocal(const QString& x);
    static QString localPath(const QString& x);
    static void readFile(const QString& path, quint64 load);
    static void onFinished(QNetworkReply* reply);
    static void complete(const QString& text);

    static inline QPointer<QNetworkReply> transfer;
    // Numbers the loads, so a file read queued for a load that was replaced does nothing.
    static inline quint64 currentLoad = 0;
};
