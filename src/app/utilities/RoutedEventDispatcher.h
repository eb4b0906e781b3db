#pragma once

#include "platform/EventDispatcher.h"
#include "utilities/AnswerRouter.h"

#include <QObject>

// An event source that answers requests: each answer it delivers reaches only the listeners that were
// registered for its own request (see AnswerRouter), however they subscribe.
class RoutedEventDispatcher : public EventDispatcher {
public:
    // context runs the router's queued steps.
    explicit RoutedEventDispatcher(QObject* context) : m_router(*this, context) {}

protected:
    AnswerRouter& router() { return m_router; }

    void addListener(const QString& type, const ListenerKey& key, const QObject* guard,
                     Handler handler) override {
        m_router.add(type, key, guard, std::move(handler));
    }
    void removeListener(const QString& type, const ListenerKey& key) override { m_router.remove(type, key); }
    void removeListenersOf(const void* receiver) override { m_router.removeAllOf(receiver); }
    bool hasListener(const QString& type) const override { return m_router.has(type); }

private:
    friend class AnswerRouter;
    AnswerRouter m_router;
};
