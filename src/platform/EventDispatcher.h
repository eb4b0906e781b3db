#pragma once

#include "platform/Event.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

// An event source. Listeners run at once, in the order they subscribed, before dispatchEvent returns;
// a listener removed during a dispatch (itself or another) is not called afterwards. A listener is
// identified by its receiver and handler, so the same pair subscribes once per type.
//
//   source->addEventListener(ZUVEvent::CONFIG_LOADED, this, &Main::onConfigLoaded);
//   source->removeEventListener(ZUVEvent::CONFIG_LOADED, this, &Main::onConfigLoaded);
//
// A receiver that is a QObject is forgotten when it is destroyed.
class EventDispatcher {
public:
    using Handler = std::function<void(Event&)>;

    EventDispatcher() = default;
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;
    virtual ~EventDispatcher();

    template <class T, class E>
    void addEventListener(const QString& type, T* receiver, void (T::*handler)(E&)) {
        static_assert(std::is_base_of_v<Event, E>);
        addListener(type, keyOf(receiver, handler), guardOf(receiver),
                    [receiver, handler](Event& e) { (receiver->*handler)(static_cast<E&>(e)); });
    }
    template <class T, class E>
    void removeEventListener(const QString& type, T* receiver, void (T::*handler)(E&)) {
        removeListener(type, keyOf(receiver, handler));
    }
    // A listener given as a function, identified by its receiver alone.
    void addEventListener(const QString& type, const void* receiver, Handler handler);
    void removeEventListener(const QString& type, const void* receiver);
    // Removes every listener of this receiver, of every type.
    void removeAllListenersOf(const void* receiver);

    bool hasEventListener(const QString& type) const;
    // Runs the listeners of this source, then, if the event bubbles, those of each containing source.
    // Returns false when a cancelable event had its default prevented.
    bool dispatchEvent(Event& event);
    bool dispatchEvent(Event&& event) { return dispatchEvent(event); }

protected:
    // The source that contains this one in the display tree, for bubbling; none by default.
    virtual EventDispatcher* parentDispatcher() const { return nullptr; }

private:
    struct Key {
        const void* receiver = nullptr;
        std::array<char, 16> method{};
        bool hasMethod = false;
        bool operator==(const Key& other) const = default;
    };
    struct Listener {
        QString type;
        Key key;
        QPointer<const QObject> guard;
        bool guarded = false;
        Handler handler;
        std::shared_ptr<bool> alive;
    };

    template <class T, class M> static Key keyOf(T* receiver, M method) {
        static_assert(sizeof(M) <= 16);
        Key key;
        key.receiver = receiver;
        key.hasMethod = true;
        std::memcpy(key.method.data(), &method, sizeof(M));
        return key;
    }
    template <class T> static const QObject* guardOf(T* receiver) {
        if constexpr (std::is_base_of_v<QObject, T>)
            return receiver;
        else
            return nullptr;
    }

    void addListener(const QString& type, const Key& key, const QObject* guard, Handler handler);
    void removeListener(const QString& type, const Key& key);
    void notifyListeners(Event& event);

    std::vector<Listener> m_listeners;
};
