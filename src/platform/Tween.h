#pragma once

#include <QByteArray>
#include <QEasingCurve>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <functional>

// What a tween does: the end values of the target's properties (Qt properties, such as a display
// node's "x", "y", "alpha", "scaleX", "scaleY"), a delay in seconds, the ease (a strong ease-out by
// default) and what to run at the end. With autoAlpha the target is made visible when the tween starts
// and hidden whenever its alpha is 0.
struct TweenVars {
    QList<QPair<QByteArray, double>> to;
    double delay = 0;
    QEasingCurve ease = QEasingCurve(QEasingCurve::OutQuint);
    bool autoAlpha = false;
    std::function<void()> onComplete;
    std::function<void()> onUpdate;
};

// A property tween on the ticker's clock. It runs from its creation (after its delay) until it
// completes, is killed or its target is destroyed, and deletes itself then; hold it in a QPointer. A new
// tween of a target takes over the properties it names from the target's earlier tweens.
class Tween : public QObject {
    Q_OBJECT
public:
    static Tween* to(QObject* target, double seconds, TweenVars vars);
    // Runs fn after the delay, on the ticker's clock.
    static Tween* delayedCall(double seconds, std::function<void()> fn);
    static void killTweensOf(QObject* target);
    static bool isTweening(QObject* target);

    void pause();
    void resume();
    void kill();
    bool isPaused() const { return m_paused; }
    QObject* target() const { return m_target; }

private:
    struct Track {
        QByteArray property;
        double from = 0;
        double to = 0;
    };

    Tween(QObject* target, double seconds, TweenVars vars);
    void onFrame();
    void begin();
    void render(double progress);
    void finish();
    // Stops the tween; false when it had already ended.
    bool end();
    void onTargetDestroyed();
    void dropProperties(const QList<QPair<QByteArray, double>>& taken);

    QPointer<QObject> m_target;
    bool m_hasTarget;
    double m_durationMs;
    TweenVars m_vars;
    QList<Track> m_tracks;
    double m_startAt;
    double m_pausedAt = 0;
    bool m_paused = false;
    bool m_begun = false;
    bool m_done = false;
    bool m_inFrame = false;
};
