#include "platform/Timer.h"

#include <QPointer>

namespace {
// A timer that fired for no time at all would never let the clock move on.
constexpr double MIN_DELAY_MS = 1;
} // namespace

Timer::Timer(double delayMs, int repeatCount, QObject* parent)
    : QObject(parent), m_delay(std::max(delayMs, MIN_DELAY_MS)), m_repeatCount(repeatCount) {}

Timer::~Timer() {
    stop();
}

void Timer::setDelay(double delayMs) {
    m_delay = std::max(delayMs, MIN_DELAY_MS);
}

void Timer::start() {
    if (m_running)
        return;
    m_running = true;
    schedule(Ticker::instance().now() + m_delay);
}

void Timer::stop() {
    if (!m_running)
        return;
    m_running = false;
    Ticker::instance().cancel(m_call);
    m_call = 0;
}

void Timer::reset() {
    stop();
    m_currentCount = 0;
}

void Timer::schedule(double atMs) {
    m_dueAt = atMs;
    m_call = Ticker::instance().callAt(atMs, [this] { onTick(); });
}

void Timer::onTick() {
    m_call = 0;
    ++m_currentCount;
    const bool complete = m_repeatCount > 0 && m_currentCount >= m_repeatCount;
    if (!complete)
        schedule(m_dueAt + m_delay);
    else
        m_running = false;
    // A listener may stop, restart or delete the timer.
    QPointer<Timer> self(this);
    dispatchEvent(TimerEvent(TimerEvent::TIMER));
    if (self && complete && !m_running)
        dispatchEvent(TimerEvent(TimerEvent::TIMER_COMPLETE));
}
