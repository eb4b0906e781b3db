#pragma once

#include "utilities/ClassLevelDispatcher.h"

#include <QJsonValue>
#include <QPointer>
#include <QString>

class QNetworkReply;

// Loads one JSON address by GET; raises "JSON_Loaded" on the class, with the result in myJSON.
// An input/output error loads the same address again at once, until the load is cancelled.
class JSON_Utility : public ClassLevelDispatcher<JSON_Utility> {
public:
    JSON_Utility() = delete;

    static inline QJsonValue myJSON;

    static void LoadJSON(const QString& x);
    // Ends the load under way, if any: no answer and no further attempt.
    static void cancel();

private:
    static void onFinished(QNetworkReply* reply);

    static inline QString address;
    static inline QPointer<QNetworkReply> transfer;
};
