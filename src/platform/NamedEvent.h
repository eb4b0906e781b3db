#pragma once

#include "platform/Event.h"

#include <memory>

// A notification class that adds nothing but its type names: its copy and its log text come from
// here. The class names itself for the log with `static inline const QString CLASS_NAME`.
template <typename Derived> class NamedEvent : public Event {
public:
    using Event::Event;

    std::unique_ptr<Event> clone() const override {
        return std::make_unique<Derived>(type(), bubbles(), cancelable());
    }
    QString toString() const override { return formatToString(Derived::CLASS_NAME); }
};
