#pragma once

#include "platform/StallTimeout.h"

#include <QObject>

class QNetworkReply;

// Aborts its reply (its parent) once nothing has been heard of it for a while on the ticker's clock,
// and marks it as stalled.
class ReplyStallWatch : public QObject {
    Q_OBJECT
public:
    ReplyStallWatch(QNetworkReply* reply, double ms);

    static bool hasStalled(const QNetworkReply* reply);

private:
    void onStalled();

    QNetworkReply* m_reply;
    StallTimeout m_stall;
};
