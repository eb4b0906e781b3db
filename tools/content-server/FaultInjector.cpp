/*
 * Keeps a list of fault rules and hands a request the newest one that fits its path and form,
 * using up counted rules on the way. One mutex guards the rules, the clearing counter and the
 * shutdown flag. Waiting request threads share one condition variable, which clear() and
 * shutdown() signal after changing that state.
 */
#include "FaultInjector.h"

#include "FormData.h"

#include <fnmatch.h>

void FaultInjector::add(const std::string& pattern, const std::string& field, Fault fault, int count) {
    std::lock_guard lock(mutex_);
    rules_.push_back({normalized(pattern), field, fault, count});
}

void FaultInjector::clear() {
    {
        std::lock_guard lock(mutex_);
        rules_.clear();
        ++clearings_;
    }
    changed_.notify_all();
}

std::optional<Fault> FaultInjector::take(const std::string& path, const FormData& form) {
    std::lock_guard lock(mutex_);
    const std::string target = normalized(path);
    for (auto rule = rules_.rbegin(); rule != rules_.rend(); ++rule) {
        if (!matches(rule->pattern, target) || !carries(form, rule->field)) {
            continue;
        }
        const Fault fault = rule->fault;
        // With a count of 2 the first use leaves 1 and the second removes the rule; -1 is never
        // lowered, so such a rule stays.
        if (rule->remaining > 0 && --rule->remaining == 0) {
            // A reverse iterator's base lies one element further on, so stepping once first gives
            // the forward iterator to this same rule.
            rules_.erase(std::next(rule).base());
        }
        return fault;
    }
    return std::nullopt;
}

bool FaultInjector::pause(std::chrono::milliseconds duration) {
    std::unique_lock lock(mutex_);
    // The predicate looks at shutdown alone, so a wake-up from clear() does not cut the pause
    // short.
    return !changed_.wait_for(lock, duration, [this] { return shuttingDown_; });
}

void FaultInjector::stall(const std::function<bool()>& clientGone) {
    std::unique_lock lock(mutex_);
    const std::uint64_t clearingsAtStart = clearings_;
    // Comparing the counter instead of looking for an empty list notices a clearing even when new
    // rules were added before this thread woke. The 100 ms wait sets how often clientGone() is
    // asked.
    while (!shuttingDown_ && clearings_ == clearingsAtStart) {
        changed_.wait_for(lock, std::chrono::milliseconds(100));
        if (clientGone()) {
            return;
        }
    }
}

void FaultInjector::shutdown() {
    {
        std::lock_guard lock(mutex_);
        shuttingDown_ = true;
    }
    changed_.notify_all();
}

std::string FaultInjector::normalized(const std::string& pattern) {
    return pattern.rfind('/', 0) == 0 ? pattern.substr(1) : pattern;
}

bool FaultInjector::matches(const std::string& pattern, const std::string& path) {
    if (pattern.find_first_of("*?[") != std::string::npos) {
        return fnmatch(pattern.c_str(), path.c_str(), 0) == 0;
    }
    return path.rfind(pattern, 0) == 0;
}

bool FaultInjector::carries(const FormData& form, const std::string& field) {
    if (field.empty()) {
        return true;
    }
    const std::size_t equals = field.find('=');
    // A field without "=" needs the key to be present with an empty value; a missing key gives no
    // value and so never matches.
    return form.value(field.substr(0, equals)) ==
           (equals == std::string::npos ? std::string() : field.substr(equals + 1));
}
