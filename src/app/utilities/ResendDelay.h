#pragma once

#include <algorithm>

// The pauses between the resends of one request: FIRST_MS before the first, then twice the pause
// before, at most MAX_MS.
class ResendDelay {
public:
    static constexpr double FIRST_MS = 1000;
    static constexpr double MAX_MS = 30000;

    double next() {
        const double delay = m_next;
        m_next = std::min(m_next * 2, MAX_MS);
        return delay;
    }

private:
    double m_next = FIRST_MS;
};
