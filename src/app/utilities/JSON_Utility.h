#pragma once

#include "platform/Ticker.h"
#include "utilities/ClassLevelDispatcher.h"
#include "utilities/ResendDelay.h"

#include <QJsonValue>
#include <QPointer>
#include <QString>

class QNetworkReply;

// Loads one JSON address by GET; raises "JSON_Loaded" on the class, with the result in myJSON. A load
// that fails, or whose answer does not parse, is sent again after a pause that grows with each try,
// until it succeeds; a new LoadJSON replaces it.
class JSON_Utility : public ClassLevelDispatcher<JSON_Utility> {
public:
    JSON_Utility() = delete;

    static inline QJsonValue myJSON;

    static void LoadJSON(const QString& x);

private:
    static void fetch();
    static void onFinished(QNetworkReply* reply);
    static void resendLater(const QString& line);
    static void stop();

    static inline QString address;
    static inline QPointer<QNetworkReply> transfer;
    static inline ResendDelay delay;
    static inline Ticker::CallId resend = 0;
};
