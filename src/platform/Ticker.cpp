/*
 * Runs timed calls and frames on one clock, m_now, in milliseconds. A timer moves it along with
 * real time until useVirtualTime() stops that timer; advance() then steps it through calls and
 * frames in order of time. Both ways run the calls through runDueCalls().
 */
#include "platform/Ticker.h"

Ticker& Ticker::instance() {
    static Ticker ticker;
    return ticker;
}

Ticker::Ticker() {
    m_realClock.start();
    m_realTimer.setTimerType(Qt::PreciseTimer);
    m_realTimer.setInterval(int(FRAME_MS));
    connect(&m_realTimer, &QTimer::timeout, this, &Ticker::onRealTick);
    m_realTimer.start();
}

void Ticker::useVirtualTime() {
    m_realTimer.stop();
    m_virtual = true;
    m_nextFrameAt = m_now + FRAME_MS;
}

void Ticker::onRealTick() {
    const double upTo = double(m_realClock.nsecsElapsed()) / 1e6;
    // Calls run before m_now moves to the tick's time: between ticks at 100 and 116, a call due at
    // 110 sees m_now at 110.
    runDueCalls(upTo);
    m_now = upTo;
    runFrame();
}

void Ticker::runDueCalls(double upTo) {
    while (!m_calls.empty() && m_calls.begin()->first <= upTo) {
        auto first = m_calls.begin();
        m_now = std::max(m_now, first->first);
        // The call leaves the map before it runs, so it can itself add or cancel calls; one it
        // adds that is due by upTo runs in this same loop.
        auto fn = std::move(first->second.fn);
        m_calls.erase(first);
        fn();
    }
}

void Ticker::runFrame() {
    ++m_frames;
    emit frame();
}

void Ticker::advance(double ms) {
    const double target = m_now + ms;
    for (;;) {
        // With no calls waiting, target + 1 lies past the target, so only frames run.
        const double nextCall = m_calls.empty() ? target + 1 : m_calls.begin()->first;
        // A call due at the same moment as a frame runs before it.
        if (nextCall <= target && nextCall <= m_nextFrameAt) {
            runDueCalls(nextCall);
            continue;
        }
        if (m_nextFrameAt > target)
            break;
        m_now = m_nextFrameAt;
        m_nextFrameAt += FRAME_MS;
        runFrame();
    }
    m_now = target;
}

void Ticker::advanceFrames(int frames) {
    for (int i = 0; i < frames; ++i)
        advance(m_nextFrameAt - m_now);
}

Ticker::CallId Ticker::callAt(double atMs, std::function<void()> fn) {
    const CallId id = m_nextId++;
    m_calls.emplace(std::max(atMs, m_now), Call{id, std::move(fn)});
    return id;
}

void Ticker::cancel(CallId id) {
    for (auto it = m_calls.begin(); it != m_calls.end(); ++it) {
        if (it->second.id == id) {
            m_calls.erase(it);
            return;
        }
    }
}
