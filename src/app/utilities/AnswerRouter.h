#pragma once

#include "platform/EventDispatcher.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

// Keeps the listeners of an event source that answers requests, so that each answer reaches only the
// listeners of the request that asked for it, although every request of a group raises the same type.
//
// A request takes the listeners of its group that wait for a request. A request that finds none takes
// the first one registered right after it, before control returns to the event loop. Once its answer
// has been delivered, its listeners that are still registered wait for a request again. A listener
// registered anew waits for a new request, so the answer to its earlier one, if still due, is dropped
// for it; a request that is never answered keeps its listeners until then.
class RoutedEventDispatcher;

class AnswerRouter {
public:
    using Key = EventDispatcher::ListenerKey;

    // context runs the queued end of a request's wait for a listener.
    AnswerRouter(RoutedEventDispatcher& source, QObject* context);

    void add(const QString& type, const Key& key, const QObject* guard, EventDispatcher::Handler handler);
    void remove(const QString& type, const Key& key);
    void removeAllOf(const void* receiver);
    bool has(const QString& type) const;

    // A request of the group (the event type its answer raises) starts; returns its number.
    quint64 open(const QString& group);
    // Raises the request's answer for its own listeners.
    void deliver(quint64 request, Event& answer);
    // The request ends without an answer.
    void abandon(quint64 request);

private:
    struct Registration {
        QString type;
        Key key;
        QPointer<const QObject> guard;
        bool guarded = false;
        EventDispatcher::Handler handler;
        quint64 request = 0; // 0 while waiting for a request
    };
    using RegistrationPtr = std::shared_ptr<Registration>;

    RegistrationPtr find(const QString& type, const Key& key) const;
    void call(Registration& registration, Event& event) const;
    void waitForRequest(Registration& registration);
    void stopWaitingForListener(const QString& group, quint64 request);
    void unregister(const RegistrationPtr& registration);
    void purgeDestroyedReceivers();
    static bool isAlive(const Registration& registration) {
        return !registration.guarded || registration.guard;
    }

    RoutedEventDispatcher& m_source;
    QPointer<QObject> m_context;
    std::vector<RegistrationPtr> m_registrations;
    std::map<quint64, QString> m_outstanding;
    // Per group, the last request started that has found no listener yet and may take a late one.
    std::map<QString, quint64> m_waitingForListener;
    quint64 m_lastRequest = 0;
    quint64 m_delivering = 0;
};
