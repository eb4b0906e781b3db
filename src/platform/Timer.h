#pragma once

#include "platform/EventDispatcher.h"
#include "platform/NamedEvent.h"
#include "platform/Ticker.h"

#include <QObject>

// Notifications of a Timer.
class TimerEvent : public NamedEvent<TimerEvent> {
public:
    static inline const QString CLASS_NAME = QStringLiteral("TimerEvent");
    static inline const QString TIMER = QStringLiteral("timer");
    static inline const QString TIMER_COMPLETE = QStringLiteral("timerComplete");

    using NamedEvent::NamedEvent;
};

// A timer on the ticker's clock: "timer" every delay ms, and after repeatCount ticks (0: without end)
// "timerComplete", after which it stops.
class Timer : public QObject, public EventDispatcher {
    Q_OBJECT
public:
    explicit Timer(double delayMs, int repeatCount = 0, QObject* parent = nullptr);
    ~Timer() override;

    void start();
    void stop();
    // Stops and sets the count of ticks back to 0.
    void reset();

    bool running() const { return m_running; }
    int currentCount() const { return m_currentCount; }
    double delay() const { return m_delay; }
    void setDelay(double delayMs);
    int repeatCount() const { return m_repeatCount; }
    void setRepeatCount(int count) { m_repeatCount = count; }

private:
    void schedule(double atMs);
    void onTick();

    double m_delay;
    int m_repeatCount;
    int m_currentCount = 0;
    bool m_running = false;
    double m_dueAt = 0;
    Ticker::CallId m_call = 0;
};
