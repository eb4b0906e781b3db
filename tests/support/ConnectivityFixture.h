#pragma once

#include "ContentServerFixture.h"
#include "GlobalVarContainer.h"
#include "Main.h"
#include "ZUVEvent.h"
#include "platform/ReachabilityMonitor.h"
#include "utilities/ConnectionMonitor.h"

#include <QTest>
#include <utility>

// Replaces the connectivity watch with one whose one status report follows the probe's state; it then
// polls no more, so the test decides when the mode changes.
inline void replaceConnectivityWatch(ContentServerFixture& server, bool up) {
    using G = GlobalVarContainer;
    QVERIFY(server.setProbe(up));
    delete G::NET_MONITOR;
    auto* monitor = new ConnectionMonitor();
    int reports = 0;
    monitor->addEventListener(ZUVEvent::NET_STATUS_CHANGED, &reports, [&reports](Event&) { ++reports; });
    Main* base = std::exchange(G::MainBase, nullptr);
    monitor->init();
    QTRY_VERIFY(reports > 0);
    G::MainBase = base;
    monitor->removeEventListener(ZUVEvent::NET_STATUS_CHANGED, &reports);
    monitor->reachabilityMonitor()->stop();
    monitor->NET_TIMER.reset();
    G::NET_MONITOR = monitor;
}
