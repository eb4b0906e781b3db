#pragma once

#include "GlobalVarContainer.h"
#include "platform/ReachabilityMonitor.h"
#include "platform/Ticker.h"
#include "utilities/ConnectionMonitor.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QTest>
#include <functional>

// Runs the event loop of a test on the virtual clock. Two rules, one for each kind of wait:
// - runUntil waits for real work (a transfer, a video playing, files on their thread): virtual time
//   follows the real clock, so the app's time-outs mean what they mean in the app, and the wait is
//   bounded in real time.
// - runFor lets a span of virtual time pass (slides, fades, polls, delays): virtual time moves on frame by
//   frame, with up to a millisecond of real time between two frames for what has come in, so a span of
//   seconds takes a fraction of that.
// With both, a poll of the reachability probe under way gets its real answer before virtual time moves
// on, as in the app, where the two clocks are one; a busy machine would otherwise see the probe time out
// and the app go offline.
namespace RunLoop {

inline void letTheProbeAnswer() {
    const ConnectionMonitor* connection = GlobalVarContainer::NET_MONITOR;
    const ReachabilityMonitor* probe = connection ? connection->reachabilityMonitor() : nullptr;
    QElapsedTimer clock;
    clock.start();
    while (probe && probe->polling() && clock.elapsed() < ReachabilityMonitor::DEFAULT_TIMEOUT_MS)
        QTest::qWait(1);
}

// Handles what has come in (deferred deletions too), then moves virtual time on by the real time that
// passed, until done holds; false after timeoutMs. It never sleeps, so that a start measured with it
// is not made longer.
inline bool runUntil(const std::function<bool()>& done, double timeoutMs = 20000) {
    Ticker& ticker = Ticker::instance();
    QElapsedTimer clock;
    clock.start();
    double passedOn = 0;
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        letTheProbeAnswer();
        const double now = double(clock.nsecsElapsed()) / 1e6;
        ticker.advance(now - passedOn);
        passedOn = now;
    }
    return true;
}

// Moves virtual time on by ms, frame by frame, handling what has come in before each frame; stops early
// once until (when given) holds, and returns whether it does.
inline bool runFor(double ms, const std::function<bool()>& until = nullptr) {
    for (double done = 0; done < ms; done += Ticker::FRAME_MS) {
        QTest::qWait(1);
        letTheProbeAnswer();
        if (until && until())
            return true;
        Ticker::instance().advanceFrames(1);
    }
    return until && until();
}

} // namespace RunLoop
