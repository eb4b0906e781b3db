#pragma once

#include "platform/Event.h"

// A notification of the download queue beyond the app's own: an entry that ended without being stored.
// Like every notification of the queue it carries only its type name; the entry is the queue's first
// one while it is raised.
class DownloadQueueEvent : public Event {
public:
    static inline const QString DOWNLOAD_FAILED = QStringLiteral("Download Failed");

    explicit DownloadQueueEvent(QString type, bool bubbles = false, bool cancelable = false);

    std::unique_ptr<Event> clone() const override;
    QString toString() const override;
};
