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
#include <cmath>
#include <functional>

// Runs the event loop of a test on the virtual clock. Two rules, one for each kind of wait:
// - runUntil waits for real work (a transfer, a video playing, files on their thread): virtual time
//   follows the real clock, so the app's time-outs mean what they mean in the app, and the wait is
//   bounded in real time.
// - runFor and runFrames let a span of virtual time pass (slides, fades, polls, delays): virtual time
//   moves on frame by frame, with what has come in handled between two frames, so a span of seconds
//   takes a fraction of that; what must come in within the span (an answer, a file) is waited for with
//   runUntil.
// With both, a poll of the reachability probe under way gets its real answer before virtual time moves
// on, as in the app, where the two clocks are one; a busy machine would otherwise see the probe time out
// and the app go offline.
namespace RunLoop {

// What has come in, deferred deletions too, as the app's event loop handles it; never sleeps, so that a
// start measured through it is not made longer.
inline void handleWhatHasComeIn() {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

inline void letTheProbeAnswer() {
    const ConnectionMonitor* connection = GlobalVarContainer::NET_MONITOR;
    const ReachabilityMonitor* probe = connection ? connection->reachabilityMonitor() : nullptr;
    QElapsedTimer clock;
    clock.start();
    while (probe && probe->polling() && clock.elapsed() < ReachabilityMonitor::DEFAULT_TIMEOUT_MS)
        QTest::qWait(1);
}

// Handles what has come in and moves virtual time on by the real time that passed, until done holds;
// false after timeoutMs.
inline bool runUntil(const std::function<bool()>& done, double timeoutMs = 20000) {
    Ticker& ticker = Ticker::instance();
    QElapsedTimer clock;
    clock.start();
    double passedOn = 0;
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        handleWhatHasComeIn();
        letTheProbeAnswer();
        const double now = double(clock.nsecsElapsed()) / 1e6;
        ticker.advance(now - passedOn);
        passedOn = now;
    }
    return true;
}

// Moves virtual time on by count frames, handling what has come in before each frame; stops early once
// until (when given) holds, and returns whether it does.
inline bool runFrames(int count, const std::function<bool()>& until = nullptr) {
    for (int frame = 0; frame < count; ++frame) {
        handleWhatHasComeIn();
        letTheProbeAnswer();
        if (until && until())
            return true;
        Ticker::instance().advanceFrames(1);
    }
    return until && until();
}

// As runFrames, for the frames that ms of virtual time holds.
inline bool runFor(double ms, const std::function<bool()>& until = nullptr) {
    return runFrames(int(std::ceil(ms / Ticker::FRAME_MS)), until);
}

} // namespace RunLoop
