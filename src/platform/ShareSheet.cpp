/*
 * Logs each share request and answers it with a FAILED event, since no sheet is opened.
 */
#include "platform/ShareSheet.h"

#include "platform/PlatformLogging.h"
#include "platform/ShareEvent.h"

#include <QDebug>

ShareSheet& ShareSheet::instance() {
    static ShareSheet sheet;
    return sheet;
}

void ShareSheet::share(const QString& title, const QString& link) {
    qCInfo(lcPlatform).noquote() << QStringLiteral("Share sheet not available: \"%1\" %2").arg(title, link);
    // Queued, so share returns before the outcome is dispatched, and a listener added right after
    // the call still hears it.
    QMetaObject::invokeMethod(
        this,
        [this] { dispatchEvent(ShareEvent(ShareEvent::RESULT, FAILED, QStringLiteral("not available"))); },
        Qt::QueuedConnection);
}
