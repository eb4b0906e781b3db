#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>
#include <map>

// The one clock of the app: display frames, timers and tweens all follow it. In the app it follows the
// real clock at 60 frames a second; in a test it is virtual and moves only when the test advances it,
// so a 15 s time-out takes no 15 s.
class Ticker : public QObject {
    Q_OBJECT
public:
    static constexpr int FRAME_RATE = 60;
    static constexpr double FRAME_MS = 1000.0 / FRAME_RATE;
    using CallId = quint64;

    static Ticker& instance();

    // Milliseconds since the clock started.
    double now() const { return m_now; }
    quint64 frameCount() const { return m_frames; }

    // Virtual time: the real clock stops driving the ticker.
    void useVirtualTime();
    bool isVirtual() const { return m_virtual; }
    // Moves virtual time on by ms, running every frame and scheduled call that falls due, in time order.
    void advance(double ms);
    void advanceFrames(int frames);

    // Runs fn once when the clock reaches atMs (or at the next step if that has passed).
    CallId callAt(double atMs, std::function<void()> fn);
    CallId callAfter(double delayMs, std::function<void()> fn) {
        return callAt(m_now + delayMs, std::move(fn));
    }
    void cancel(CallId id);

signals:
    // One display frame.
    void frame();

private:
    Ticker();
    void onRealTick();
    void runDueCalls(double upTo);
    void runFrame();

    struct Call {
        CallId id;
        std::function<void()> fn;
    };
    // Ordered by time, then by scheduling order.
    std::multimap<double, Call> m_calls;
    CallId m_nextId = 1;
    double m_now = 0;
    double m_nextFrameAt = FRAME_MS;
    quint64 m_frames = 0;
    bool m_virtual = false;
    QElapsedTimer m_realClock;
    QTimer m_realTimer;
};
