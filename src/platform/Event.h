#pragma once

#include <QString>
#include <memory>

class EventDispatcher;

// A notification: a type name and the two standard flags. Subclasses add their type-name constants.
class Event {
public:
    enum class Phase { None = 0, Capturing = 1, AtTarget = 2, Bubbling = 3 };

    explicit Event(QString type, bool bubbles = false, bool cancelable = false);
    virtual ~Event() = default;

    const QString& type() const { return m_type; }
    bool bubbles() const { return m_bubbles; }
    bool cancelable() const { return m_cancelable; }
    Phase eventPhase() const { return m_phase; }
    // The source that raised it; none once a listener has destroyed that source.
    EventDispatcher* target() const { return m_targetAlive && *m_targetAlive ? m_target : nullptr; }
    EventDispatcher* currentTarget() const { return m_currentTarget; }

    void stopPropagation() { m_propagationStopped = true; }
    bool isPropagationStopped() const { return m_propagationStopped; }
    void preventDefault();
    bool isDefaultPrevented() const { return m_defaultPrevented; }

    // A new notification of the same class, type and flags, not yet dispatched.
    virtual std::unique_ptr<Event> clone() const;
    // The text form for the log: class, type, bubbles, cancelable and phase.
    virtual QString toString() const;

protected:
    QString formatToString(const QString& className) const;

private:
    friend class EventDispatcher;
    QString m_type;
    bool m_bubbles;
    bool m_cancelable;
    Phase m_phase = Phase::None;
    EventDispatcher* m_target = nullptr;
    std::shared_ptr<bool> m_targetAlive;
    EventDispatcher* m_currentTarget = nullptr;
    bool m_propagationStopped = false;
    bool m_defaultPrevented = false;
};
