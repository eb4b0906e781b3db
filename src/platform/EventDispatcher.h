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
// A receiver that is a QObject is forgotten when it is destroyed. A listener may destroy sources the
// notification passes through, the target among them: those are skipped and the others still hear it.
class EventDispatcher {
public:
    using Handler = std::function<void(Event&)>;

    // What a listener is known by: its receiver and, for a member function, that function.
    struct ListenerKey {
        const void* receiver = nullptr;
        std::array<char, 16> method{};
        bool hasMethod = false;
        bool operator==(const ListenerKey& other) const = default;

        template <class T, class M> static ListenerKey of(T* receiver, M method) {
            static_assert(sizeof(M) <= sizeof(ListenerKey::method));
            ListenerKey key;
            key.receiver = receiver;
            key.hasMethod = true;
            std::memcpy(key.method.data(), &method, sizeof(M));
            return key;
        }
        static ListenerKey of(const void* receiver) {
            ListenerKey key;
            key.receiver = receiver;
            return key;
        }
    };

    EventDispatcher() = default;
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;
    virtual ~EventDispatcher();

    template <class T, class E>
    void addEventListener(const QString& type, T* receiver, void (T::*handler)(E&)) {
        static_assert(std::is_base_of_v<Event, E>);
        addListener(type, ListenerKey::of(receiver, handler), guardOf(receiver),
                    [receiver, handler](Event& e) { (receiver->*handler)(static_cast<E&>(e)); });
    }
    template <class T, class E>
    void removeEventListener(const QString& type, T* receiver, void (T::*handler)(E&)) {
        removeListener(type, ListenerKey::of(receiver, handler));
    }
    // A listener given as a function, identified by its receiver alone.
    void addEventListener(const QString& type, const void* receiver, Handler handler) {
        addListener(type, ListenerKey::of(receiver), nullptr, std::move(handler));
    }
    void removeEventListener(const QString& type, const void* receiver) {
        removeListener(type, ListenerKey::of(receiver));
    }
    // Removes every listener of this receiver, of every type.
    void removeAllListenersOf(const void* receiver) { removeListenersOf(receiver); }

    bool hasEventListener(const QString& type) const { return hasListener(type); }
    // Runs the listeners of this source, then, if the event bubbles, those of each containing source.
    // Returns false when a cancelable event had its default prevented.
    bool dispatchEvent(Event& event);
    bool dispatchEvent(Event&& event) { return dispatchEvent(event); }

protected:
    // The source that contains this one in the display tree, for bubbling; none by default.
    virtual EventDispatcher* parentDispatcher() const { return nullptr; }

    // Every subscription goes through these; a source that hands its answers out itself overrides them.
    virtual void addListener(const QString& type, const ListenerKey& key, const QObject* guard,
                             Handler handler) {
        addOwnListener(type, key, guard, std::move(handler));
    }
    virtual void removeListener(const QString& type, const ListenerKey& key) { removeOwnListener(type, key); }
    virtual void removeListenersOf(const void* receiver);
    virtual bool hasListener(const QString& type) const;

    // The source's own list of listeners.
    void addOwnListener(const QString& type, const ListenerKey& key, const QObject* guard, Handler handler);
    void removeOwnListener(const QString& type, const ListenerKey& key);

    template <class T> static const QObject* guardOf(T* receiver) {
        if constexpr (std::is_base_of_v<QObject, T>)
            return receiver;
        else
            return nullptr;
    }

private:
    struct Listener {
        QString type;
        ListenerKey key;
        QPointer<const QObject> guard;
        bool guarded = false;
        Handler handler;
        std::shared_ptr<bool> alive;
    };

    void notifyListeners(Event& event);

    std::vector<Listener> m_listeners;
    // False once the source is destroyed; a dispatch under way holds a share.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
