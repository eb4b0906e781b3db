/*
 * Restarts a countdown at each sign of life from a reply and aborts the reply when it runs out;
 * the finished signal stops it.
 */
#include "utilities/ReplyStallWatch.h"

#include <QNetworkReply>

namespace {
const char* const STALLED = "zuvStalled";
} // namespace

ReplyStallWatch::ReplyStallWatch(QNetworkReply* reply, double ms)
    : QObject(reply), m_reply(reply), m_stall(ms, [this] { onStalled(); }) {
    const auto heard = [this] { m_stall.heard(); };
    connect(reply, &QNetworkReply::metaDataChanged, this, heard);
    connect(reply, &QNetworkReply::readyRead, this, heard);
    connect(reply, &QNetworkReply::downloadProgress, this, heard);
    connect(reply, &QNetworkReply::uploadProgress, this, heard);
    connect(reply, &QNetworkReply::finished, this, [this] { m_stall.stop(); });
    m_stall.start();
}

bool ReplyStallWatch::hasStalled(const QNetworkReply* reply) {
    return reply->property(STALLED).toBool();
}

void ReplyStallWatch::onStalled() {
    // The mark is set before the abort, because abort() emits finished during the call and the
    // handlers ask hasStalled then.
    m_reply->setProperty(STALLED, true);
    m_reply->abort();
}
