/*
 * Feeds a body to the HTTP library slice by slice. The constructor turns a fault into an earlier
 * end or a pace, attach() registers the callbacks, and the library then drives provide() with
 * rising offsets and calls finish() when it lets go. Whichever path logs first writes the line.
 */
#include "Transfer.h"

#include "FaultInjector.h"

#include <algorithm>
#include <httplib.h>

Transfer::Transfer(Body body, std::size_t first, std::size_t length, const std::optional<Fault>& fault,
                   FaultInjector& waits, LogLine logLine)
    : body_(std::move(body)), first_(first), length_(length), end_(length), waits_(waits),
      logLine_(std::move(logLine)) {
    if (fault && fault->mode == Fault::Mode::DropAfter) {
        // A negative value cuts at 0, and one beyond the length leaves the body whole.
        end_ = std::min(length_, static_cast<std::size_t>(std::max<std::int64_t>(0, fault->value)));
    }
    if (fault && fault->mode == Fault::Mode::Throttle) {
        const auto rate = static_cast<std::size_t>(std::max<std::int64_t>(1, fault->value));
        // About ten steps a second: a rate of 5000 gives 500 bytes every 100 ms, a rate of 5 gives
        // 1 byte every 200 ms.
        chunk_ = std::max<std::size_t>(1, rate / 10);
        interval_ = std::chrono::milliseconds(std::max<std::size_t>(1, chunk_ * 1000 / rate));
    }
}

void Transfer::attach(httplib::Response& response, const std::string& contentType,
                      std::shared_ptr<Transfer> transfer) {
    // The full length is announced even when end_ is smaller, so the client sees the body break
    // off.
    const std::size_t length = transfer->length_;
    response.set_content_provider(
        length, contentType,
        [transfer](std::size_t offset, std::size_t, httplib::DataSink& sink) {
            return transfer->provide(offset, sink);
        },
        [transfer](bool) { transfer->finish(); });
}

bool Transfer::provide(std::size_t offset, httplib::DataSink& sink) {
    // Reached after a cut: with end_ at 100, the call at offset 100 returns false, which aborts
    // the response.
    if (offset >= end_) {
        logOnce(static_cast<std::int64_t>(offset));
        return false;
    }
    std::size_t slice = std::min(end_ - offset, MAX_SLICE);
    if (chunk_ > 0) {
        slice = std::min(slice, chunk_);
        if (offset > 0 && !waits_.pause(interval_)) {
            return false;
        }
    }
    if (offset + slice == end_) {
        logOnce(static_cast<std::int64_t>(end_));
    }
    // offset counts from the start of the range, so first_ is added to find the place in the body.
    if (!body_.read(first_ + offset, slice, slice_) || !sink.write(slice_.data(), slice_.size())) {
        return false;
    }
    sent_ = offset + slice;
    return true;
}

void Transfer::finish() {
    logOnce(static_cast<std::int64_t>(sent_));
}

void Transfer::logOnce(std::int64_t bytes) {
    if (!logged_) {
        logged_ = true;
        logLine_(bytes);
    }
}
