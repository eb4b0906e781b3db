/*
 * Turns the control name of a fault into its mode by searching a fixed table; the comparison is
 * exact and case-sensitive, so "404" gives NotFound while "Drop" gives nothing.
 */
#include "Fault.h"

#include <array>
#include <utility>

std::optional<Fault::Mode> Fault::modeNamed(const std::string& name) {
    // The array size has to equal the number of entries: a larger size would leave null names at
    // the end, which the loop would then compare with a string.
    static const std::array<std::pair<const char*, Mode>, 9> names = {{{"refuse", Mode::Refuse},
                                                                       {"drop", Mode::Drop},
                                                                       {"500", Mode::ServerError},
                                                                       {"404", Mode::NotFound},
                                                                       {"stall", Mode::Stall},
                                                                       {"throttle", Mode::Throttle},
                                                                       {"malformed", Mode::Malformed},
                                                                       {"empty", Mode::Empty},
                                                                       {"dropafter", Mode::DropAfter}}};
    for (const auto& [text, mode] : names) {
        if (name == text) {
            return mode;
        }
    }
    return std::nullopt;
}
