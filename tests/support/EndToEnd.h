#pragma once

#include "GlobalVarContainer.h"
#include "TestPaths.h"
#include "platform/ReachabilityMonitor.h"
#include "platform/Stage.h"
#include "platform/StageView.h"
#include "platform/Ticker.h"
#include "utilities/ConnectionMonitor.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTest>
#include <functional>

// Helpers of the end-to-end suites, which run the whole app on the virtual clock.
namespace EndToEnd {

// Saves what the window shows as build/e2e-screens/NAME.png.
inline void saveScreenshot(Stage* stage, const QString& name) {
    const QString folder = QString(TestPaths::buildDir) + "/e2e-screens";
    QDir().mkpath(folder);
    QVERIFY(stage->view()->grab().save(folder + "/" + name + ".png"));
}

// A poll of the probe under way gets its answer before virtual time moves on, as in the app, where the
// two clocks are one; otherwise a busy machine would see the probe time out and the app go offline.
inline void letTheProbeAnswer() {
    const ConnectionMonitor* connection = GlobalVarContainer::NET_MONITOR;
    const ReachabilityMonitor* probe = connection ? connection->reachabilityMonitor() : nullptr;
    QElapsedTimer clock;
    clock.start();
    while (probe && probe->polling() && clock.elapsed() < ReachabilityMonitor::DEFAULT_TIMEOUT_MS)
        QTest::qWait(1);
}

// Lets network answers in while virtual time moves on frame by frame.
inline void runFor(double ms) {
    for (double done = 0; done < ms; done += Ticker::FRAME_MS) {
        QCoreApplication::processEvents();
        letTheProbeAnswer();
        Ticker::instance().advanceFrames(1);
    }
}

// Runs the event loop with virtual time following the real clock, as the app's own clock does, until
// done holds; false after timeoutMs.
inline bool runUntil(const std::function<bool()>& done, double timeoutMs = 20000) {
    Ticker& ticker = Ticker::instance();
    QElapsedTimer clock;
    clock.start();
    const double startedAt = ticker.now();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const double due = startedAt + double(clock.nsecsElapsed()) / 1e6;
        if (due > ticker.now())
            ticker.advance(due - ticker.now());
    }
    return true;
}

} // namespace EndToEnd
