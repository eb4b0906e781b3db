#pragma once

#include "platform/EventDispatcher.h"

#include <QObject>
#include <QString>

// The device's share sheet for a text and a link. Its outcome comes as a ShareEvent::RESULT through
// the event loop. The desktop has none: isSupported is false and share fails with "not available".
class ShareSheet : public QObject, public EventDispatcher {
    Q_OBJECT
public:
    static inline const QString COMPLETED = QStringLiteral("completed");
    static inline const QString CANCELLED = QStringLiteral("cancelled");
    static inline const QString FAILED = QStringLiteral("failed");
    static inline const QString CLOSED = QStringLiteral("closed");

    static ShareSheet& instance();

    bool isSupported() const { return false; }
    void share(const QString& title, const QString& link);

private:
    ShareSheet() = default;
};
