#pragma once

#include "Fault.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class FormData;

// The faults set through the control endpoint, each for a path pattern and for a number of requests
// or until cleared. Also the one place where request threads wait, so that shutdown wakes them all.
class FaultInjector {
public:
    // pattern: a glob (with *, ? or [) or else a prefix, matched against the request path without its
    // leading "/"; field, when not empty, "key=value", a form field the request must also carry; count -1
    // holds until cleared. The newest matching fault wins.
    void add(const std::string& pattern, const std::string& field, Fault fault, int count);
    // Removes every fault and lets stalled requests go (they end without an answer).
    void clear();
    // The fault for a request to path with this form, counted as used.
    std::optional<Fault> take(const std::string& path, const FormData& form);

    // Waits for the given time; false when the server is shutting down.
    bool pause(std::chrono::milliseconds duration);
    // Holds a stalled request until the faults are cleared, the server shuts down or clientGone() is true.
    void stall(const std::function<bool()>& clientGone);
    void shutdown();

private:
    struct Rule {
        std::string pattern;
        std::string field;
        Fault fault;
        int remaining;
    };

    static std::string normalized(const std::string& pattern);
    static bool matches(const std::string& pattern, const std::string& path);
    static bool carries(const FormData& form, const std::string& field);

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Rule> rules_;
    std::uint64_t clearings_ = 0;
    bool shuttingDown_ = false;
};
