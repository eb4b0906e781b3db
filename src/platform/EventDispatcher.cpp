/*
 * Keeps a source's listeners and delivers events to them, then up the chain of containing sources.
 * Each source and each listener has a shared flag that is cleared when it goes away. A dispatch
 * works on copies that hold these flags, so listeners may unsubscribe or destroy sources while it
 * runs.
 */
#include "platform/EventDispatcher.h"

EventDispatcher::~EventDispatcher() {
    *m_alive = false;
    for (auto& listener : m_listeners)
        *listener.alive = false;
}

void EventDispatcher::addOwnListener(const QString& type, const ListenerKey& key, const QObject* guard,
                                     Handler handler) {
    for (auto it = m_listeners.begin(); it != m_listeners.end(); ++it) {
        if (it->type != type || it->key != key)
            continue;
        // The first subscription stays in force. For listeners known by receiver alone, a second
        // function for the same type is therefore ignored.
        if (!it->guarded || it->guard)
            return;
        // Left by a receiver that was destroyed: a new one now lives at its address.
        *it->alive = false;
        m_listeners.erase(it);
        break;
    }
    // guarded records that a guard was given, since a QPointer that has become null looks the same
    // as one never set.
    Listener listener{type, key, guard, guard != nullptr, std::move(handler), std::make_shared<bool>(true)};
    m_listeners.push_back(std::move(listener));
}

void EventDispatcher::removeOwnListener(const QString& type, const ListenerKey& key) {
    for (auto it = m_listeners.begin(); it != m_listeners.end(); ++it) {
        if (it->type == type && it->key == key) {
            *it->alive = false;
            m_listeners.erase(it);
            return;
        }
    }
}

void EventDispatcher::removeListenersOf(const void* receiver) {
    std::erase_if(m_listeners, [receiver](Listener& listener) {
        if (listener.key.receiver != receiver)
            return false;
        *listener.alive = false;
        return true;
    });
}

bool EventDispatcher::hasListener(const QString& type) const {
    for (const auto& listener : m_listeners)
        if (listener.type == type && (!listener.guarded || listener.guard))
            return true;
    return false;
}

void EventDispatcher::notifyListeners(Event& event) {
    struct Call {
        Handler handler;
        std::shared_ptr<bool> alive;
        QPointer<const QObject> guard;
        bool guarded;
    };
    std::vector<Call> calls;
    // Copied because a handler may change m_listeners; a listener added meanwhile waits for the
    // next dispatch.
    for (const auto& listener : m_listeners)
        if (listener.type == event.type())
            calls.push_back({listener.handler, listener.alive, listener.guard, listener.guarded});
    for (auto& call : calls) {
        // If a handler destroys this source, its destructor has cleared these flags, so the
        // remaining calls are skipped and this is not used again.
        if (!*call.alive || (call.guarded && !call.guard))
            continue;
        event.m_currentTarget = this;
        call.handler(event);
    }
}

bool EventDispatcher::dispatchEvent(Event& event) {
    event.m_target = this;
    event.m_targetAlive = m_alive;
    event.m_propagationStopped = false;
    event.m_phase = Event::Phase::AtTarget;

    // The chain is taken before any listener runs, so a listener that moves nodes does not change it.
    struct Link {
        EventDispatcher* source;
        std::shared_ptr<bool> alive;
    };
    std::vector<Link> chain{{this, m_alive}};
    if (event.bubbles())
        for (auto* parent = parentDispatcher(); parent; parent = parent->parentDispatcher())
            chain.push_back({parent, parent->m_alive});

    // stopPropagation is checked between sources: the remaining listeners of the current source
    // still run.
    for (size_t i = 0; i < chain.size() && !event.m_propagationStopped; ++i) {
        if (!*chain[i].alive)
            continue;
        event.m_phase = i == 0 ? Event::Phase::AtTarget : Event::Phase::Bubbling;
        chain[i].source->notifyListeners(event);
    }
    // Only the event and locals are used from here, as a listener may have destroyed this source.
    event.m_currentTarget = nullptr;
    event.m_phase = Event::Phase::None;
    return !event.m_defaultPrevented;
}
