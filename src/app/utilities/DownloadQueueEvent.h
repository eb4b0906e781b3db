#pragma once

#include "platform/NamedEvent.h"

// A notification of the download queue beyond the app's own: an entry that ended without being stored.
// Like every notification of the queue it carries only its type name; the entry is the queue's first
// one while it is raised.
class DownloadQueueEvent : public NamedEvent<DownloadQueueEvent> {
public:
    static inline const QString CLASS_NAME = QStringLiteral("DownloadQueueEvent");
    static inline const QString DOWNLOAD_FAILED = QStringLiteral("Download Failed");

    using NamedEvent::NamedEvent;
};
