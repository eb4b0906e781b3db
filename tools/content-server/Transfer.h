#pragma once

#include "Body.h"
#include "Fault.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace httplib {
class DataSink;
struct Response;
} // namespace httplib

class FaultInjector;

// Sends one answer's body: the whole body or one range of it, at full speed or throttled, complete or
// cut off after some bytes (a throttle or dropafter fault). The request's log line is written just before
// the last bytes go out, so a client that has its answer also finds it in the log; a transfer that ends
// early logs what it had sent.
class Transfer {
public:
    using LogLine = std::function<void(std::int64_t bytesSent)>;

    Transfer(Body body, std::size_t first, std::size_t length, const std::optional<Fault>& fault,
             FaultInjector& waits, LogLine logLine);

    // Hands the transfer to the response; it runs when the library writes the body.
    static void attach(httplib::Response& response, const std::string& contentType,
                       std::shared_ptr<Transfer> transfer);

private:
    bool provide(std::size_t offset, httplib::DataSink& sink);
    void finish();
    void logOnce(std::int64_t bytes);

    static constexpr std::size_t MAX_SLICE = 64 * 1024;

    Body body_;
    std::string slice_;
    std::size_t first_;
    std::size_t length_;
    std::size_t end_;       // where a cut-off stops the body
    std::size_t chunk_ = 0; // throttled: bytes per step, 0 for full speed
    std::chrono::milliseconds interval_{0};
    FaultInjector& waits_;
    LogLine logLine_;
    std::size_t sent_ = 0;
    bool logged_ = false;
};
