/*
 * Matches answers to listeners by number. A registration holds 0 while free, otherwise the number
 * of the request it belongs to. Opening a request stamps the free registrations of its group, and
 * delivering dispatches through the source with that number current, so the per-registration
 * wrappers filter out the rest. With listener A free, open gives 1 and stamps A; B, added next,
 * stays 0 until open gives 2; delivering 1 then calls A and skips B.
 */
#include "utilities/AnswerRouter.h"

#include "utilities/RoutedEventDispatcher.h"

#include <QMetaObject>
#include <algorithm>

AnswerRouter::AnswerRouter(RoutedEventDispatcher& source, QObject* context)
    : m_source(source), m_context(context) {}

void AnswerRouter::add(const QString& type, const Key& key, const QObject* guard,
                       EventDispatcher::Handler handler) {
    // First, so that a receiver made at the address of a destroyed one is not taken for it.
    purgeDestroyedReceivers();
    // Type and key identify a registration, so adding the pair again keeps the handler and guard
    // stored the first time and drops the ones passed now.
    if (auto existing = find(type, key)) {
        // Registered anew: it asks again, and an earlier request still due is no longer its own.
        existing->request = 0;
        waitForRequest(*existing);
        return;
    }
    auto registration = std::make_shared<Registration>();
    registration->type = type;
    registration->key = key;
    registration->guard = guard;
    registration->guarded = guard != nullptr;
    registration->handler = std::move(handler);
    m_registrations.push_back(registration);
    // The source's listener is keyed by the registration's own address, which unregister must use
    // again to remove it. The weak pointer makes a leftover call harmless once the registration is
    // gone, and the lock keeps it alive while its handler runs, even if that handler removes it.
    m_source.addOwnListener(type, Key::of(registration.get()), nullptr,
                            [this, weak = std::weak_ptr(registration)](Event& event) {
                                if (auto alive = weak.lock())
                                    call(*alive, event);
                            });
    waitForRequest(*registration);
}

void AnswerRouter::remove(const QString& type, const Key& key) {
    if (auto registration = find(type, key))
        unregister(registration);
}

void AnswerRouter::removeAllOf(const void* receiver) {
    // Walks a copy, because unregister erases from the member vector.
    const auto registrations = m_registrations;
    for (const auto& registration : registrations)
        if (registration->key.receiver == receiver)
            unregister(registration);
}

bool AnswerRouter::has(const QString& type) const {
    return std::any_of(m_registrations.begin(), m_registrations.end(),
                       [&type](const RegistrationPtr& registration) {
                           return registration->type == type && isAlive(*registration);
                       });
}

quint64 AnswerRouter::open(const QString& group) {
    purgeDestroyedReceivers();
    const quint64 request = ++m_lastRequest;
    m_outstanding.emplace(request, group);
    bool taken = false;
    for (const auto& registration : m_registrations) {
        if (registration->type == group && registration->request == 0) {
            registration->request = request;
            taken = true;
        }
    }
    if (taken) {
        m_waitingForListener.erase(group);
        return request;
    }
    m_waitingForListener[group] = request;
    // The queued call passes its own number, so if request 6 has replaced 5 as the waiting one,
    // the call for 5 leaves 6 in place.
    if (m_context)
        QMetaObject::invokeMethod(
            m_context, [this, group, request] { stopWaitingForListener(group, request); },
            Qt::QueuedConnection);
    return request;
}

void AnswerRouter::deliver(quint64 request, Event& answer) {
    const auto outstanding = m_outstanding.find(request);
    if (outstanding == m_outstanding.end())
        return;
    // Must precede the erase, since the group name is read from the entry. Erasing before the
    // dispatch makes a repeated delivery of the same number return early.
    stopWaitingForListener(outstanding->second, request);
    m_outstanding.erase(outstanding);

    // Saved and restored because a handler may deliver another request while this one is being
    // dispatched.
    const quint64 previous = m_delivering;
    m_delivering = request;
    // The qualified name runs the base class's dispatch directly, bypassing any override.
    m_source.EventDispatcher::dispatchEvent(answer);
    m_delivering = previous;

    // Listeners registered anew during the dispatch no longer carry this number and are left
    // alone.
    for (const auto& registration : m_registrations) {
        if (registration->request == request) {
            registration->request = 0;
            waitForRequest(*registration);
        }
    }
}

// Registrations keep the abandoned number, so open passes them over until they are added again.
void AnswerRouter::abandon(quint64 request) {
    const auto outstanding = m_outstanding.find(request);
    if (outstanding == m_outstanding.end())
        return;
    stopWaitingForListener(outstanding->second, request);
    m_outstanding.erase(outstanding);
}

AnswerRouter::RegistrationPtr AnswerRouter::find(const QString& type, const Key& key) const {
    for (const auto& registration : m_registrations)
        if (registration->type == type && registration->key == key)
            return registration;
    return nullptr;
}

void AnswerRouter::call(Registration& registration, Event& event) const {
    if (!isAlive(registration))
        return;
    // Outside a delivery (an event raised on the source by hand) every listener hears it.
    if (m_delivering != 0 && registration.request != m_delivering)
        return;
    registration.handler(event);
}

void AnswerRouter::waitForRequest(Registration& registration) {
    const auto waiting = m_waitingForListener.find(registration.type);
    if (waiting == m_waitingForListener.end())
        return;
    registration.request = waiting->second;
    m_waitingForListener.erase(waiting);
}

void AnswerRouter::stopWaitingForListener(const QString& group, quint64 request) {
    const auto waiting = m_waitingForListener.find(group);
    if (waiting != m_waitingForListener.end() && waiting->second == request)
        m_waitingForListener.erase(waiting);
}

void AnswerRouter::unregister(const RegistrationPtr& registration) {
    m_source.removeOwnListener(registration->type, Key::of(registration.get()));
    std::erase(m_registrations, registration);
}

void AnswerRouter::purgeDestroyedReceivers() {
    const auto registrations = m_registrations;
    for (const auto& registration : registrations)
        if (!isAlive(*registration))
            unregister(registration);
}
