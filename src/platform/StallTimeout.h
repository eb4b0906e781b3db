#pragma once

#include "platform/Ticker.h"

#include <functional>

// Calls back once when nothing has been heard for a while on the ticker's clock, as a transfer that
// stops sending: start() begins listening, heard() tells that something came, stop() ends it. The
// callback may destroy the owner of the time-out.
class StallTimeout {
public:
    StallTimeout(double ms, std::function<void()> onStall);
    ~StallTimeout();
    StallTimeout(const StallTimeout&) = delete;
    StallTimeout& operator=(const StallTimeout&) = delete;

    void start();
    void heard();
    void stop();

private:
    void schedule();
    void check();

    double m_ms;
    std::function<void()> m_onStall;
    double m_lastHeard = 0;
    Ticker::CallId m_check = 0;
};
