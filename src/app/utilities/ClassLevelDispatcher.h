/*
 * Gives a class static forms of the event dispatcher's calls and passes each on to one dispatcher
 * held in a function-local static. As the static belongs to a template, the compiler makes a
 * separate one for each Owner, and listeners of one Owner do not hear the events of another.
 */
#pragma once

#include "platform/EventDispatcher.h"

// The notification operations of a class that has no instances: every Owner has one event source of its
// own, shared by the whole process.
template <class Owner> class ClassLevelDispatcher {
public:
    template <class T, class E>
    static void addEventListener(const QString& type, T* receiver, void (T::*handler)(E&)) {
        dispatcher().addEventListener(type, receiver, handler);
    }
    template <class T, class E>
    static void removeEventListener(const QString& type, T* receiver, void (T::*handler)(E&)) {
        dispatcher().removeEventListener(type, receiver, handler);
    }
    static void addEventListener(const QString& type, const void* receiver,
                                 EventDispatcher::Handler handler) {
        dispatcher().addEventListener(type, receiver, std::move(handler));
    }
    static void removeEventListener(const QString& type, const void* receiver) {
        dispatcher().removeEventListener(type, receiver);
    }
    static bool dispatchEvent(Event& event) { return dispatcher().dispatchEvent(event); }
    // A named rvalue reference is itself an lvalue, so a temporary event can be passed on as
    // Event&.
    static bool dispatchEvent(Event&& event) { return dispatcher().dispatchEvent(event); }
    static bool hasEventListener(const QString& type) { return dispatcher().hasEventListener(type); }

protected:
    ClassLevelDispatcher() = default;

private:
    // Built at the first call, so it exists however early a listener is added.
    static EventDispatcher& dispatcher() {
        static EventDispatcher instance;
        return instance;
    }
};
