#include "platform/StallTimeout.h"

StallTimeout::StallTimeout(double ms, std::function<void()> onStall)
    : m_ms(ms), m_onStall(std::move(onStall)) {}

StallTimeout::~StallTimeout() {
    stop();
}

void StallTimeout::start() {
    stop();
    m_lastHeard = Ticker::instance().now();
    schedule();
}

void StallTimeout::heard() {
    m_lastHeard = Ticker::instance().now();
}

void StallTimeout::stop() {
    if (m_check)
        Ticker::instance().cancel(m_check);
    m_check = 0;
}

// One check at a time, moved on to the last sign of life, so hearing something costs nothing.
void StallTimeout::schedule() {
    m_check = Ticker::instance().callAt(m_lastHeard + m_ms, [this] { check(); });
}

void StallTimeout::check() {
    m_check = 0;
    if (Ticker::instance().now() < m_lastHeard + m_ms) {
        schedule();
        return;
    }
    m_onStall();
}
