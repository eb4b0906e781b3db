#pragma once

#include <cstdint>
#include <optional>
#include <string>

// One way of misbehaving on a request, as the tests ask for it.
struct Fault {
    enum class Mode {
        Refuse,      // reset the connection without answering
        Drop,        // close the connection without answering
        ServerError, // answer 500
        NotFound,    // answer 404
        Stall,       // never answer
        Throttle,    // send value bytes a second
        Malformed,   // answer only the first half of the body
        Empty,       // answer 200 with an empty body
        DropAfter,   // close the connection after value bytes of the body
    };

    Mode mode = Mode::ServerError;
    std::int64_t value = 0;

    // The modes by their control names: "refuse", "drop", "500", "404", "stall", "throttle", "malformed",
    // "empty", "dropafter".
    static std::optional<Mode> modeNamed(const std::string& name);
    bool answers() const { return mode != Mode::Refuse && mode != Mode::Drop && mode != Mode::Stall; }
};
