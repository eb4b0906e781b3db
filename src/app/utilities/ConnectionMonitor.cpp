#include "utilities/ConnectionMonitor.h"

#include "ZUVEvent.h"

#include <QTimer>

void ConnectionMonitor::init() {
    QTimer::singleShot(0, this, [this] { dispatchEvent(ZUVEvent(ZUVEvent::NET_STATUS_CHANGED)); });
}
