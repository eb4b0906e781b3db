/*
 * Animates numeric properties of an object on the ticker's frames. A new tween enters a shared set
 * and connects to Ticker::frame; from then on each frame turns the time since m_startAt into
 * progress, reads the start values once, writes the properties and finishes at progress 1. However
 * a tween stops, it leaves the set and the frame signal through end.
 */
#include "platform/Tween.h"

#include "platform/Ticker.h"

#include <QGraphicsObject>
#include <QVariant>
#include <set>

namespace {
std::set<Tween*>& liveTweens() {
    static std::set<Tween*> tweens;
    return tweens;
}

void setVisibleOf(QObject* target, bool visible) {
    if (auto* item = qobject_cast<QGraphicsObject*>(target))
        item->setVisible(visible);
}
} // namespace

Tween* Tween::to(QObject* target, double seconds, TweenVars vars) {
    // Walks a copy, because dropProperties may kill a tween and so erase it from the set. A
    // running tween of x and y goes on with y alone when the new one names x.
    for (Tween* other : std::set<Tween*>(liveTweens()))
        if (other->m_target == target && !other->m_done)
            other->dropProperties(vars.to);
    return new Tween(target, seconds, std::move(vars));
}

// With no target and no duration, progress is 1 at the first frame that reaches the delay, so fn
// runs on that frame rather than at the exact moment.
Tween* Tween::delayedCall(double seconds, std::function<void()> fn) {
    TweenVars vars;
    vars.delay = seconds;
    vars.onComplete = std::move(fn);
    return new Tween(nullptr, 0, std::move(vars));
}

void Tween::killTweensOf(QObject* target) {
    for (Tween* tween : std::set<Tween*>(liveTweens()))
        if (tween->m_target == target)
            tween->kill();
}

bool Tween::isTweening(QObject* target) {
    for (Tween* tween : liveTweens())
        if (tween->m_target == target && !tween->m_done)
            return true;
    return false;
}

// The delay is read from m_vars because vars has been moved from by then; this relies on m_vars
// being declared before m_startAt.
Tween::Tween(QObject* target, double seconds, TweenVars vars)
    : m_target(target), m_hasTarget(target != nullptr), m_durationMs(seconds * 1000), m_vars(std::move(vars)),
      m_startAt(Ticker::instance().now() + m_vars.delay * 1000) {
    liveTweens().insert(this);
    connect(&Ticker::instance(), &Ticker::frame, this, &Tween::onFrame);
    if (target)
        connect(target, &QObject::destroyed, this, &Tween::onTargetDestroyed);
}

void Tween::dropProperties(const QList<QPair<QByteArray, double>>& taken) {
    for (const auto& takenEntry : taken) {
        const QByteArray& property = takenEntry.first;
        // Before the first frame the properties wait in m_vars.to, afterwards render follows
        // m_tracks, so both must lose the entry.
        m_vars.to.removeIf([&](const auto& entry) { return entry.first == property; });
        m_tracks.removeIf([&](const Track& track) { return track.property == property; });
    }
    // Delayed calls name no properties and match a null target, so m_hasTarget keeps them from
    // being killed here. A tween killed this way does not run its onComplete.
    if (m_hasTarget && m_vars.to.isEmpty())
        kill();
}

void Tween::pause() {
    if (m_paused || m_done)
        return;
    m_paused = true;
    m_pausedAt = Ticker::instance().now();
}

void Tween::resume() {
    if (!m_paused || m_done)
        return;
    m_paused = false;
    // Shifts the start by the length of the pause: paused at 300 ms and resumed at 800 ms, the
    // tween starts 500 ms later and goes on from the same progress.
    m_startAt += Ticker::instance().now() - m_pausedAt;
}

void Tween::kill() {
    // Deletion is deferred, since kill may be called from the tween's own callbacks.
    if (end())
        deleteLater();
}

bool Tween::end() {
    if (m_done)
        return false;
    m_done = true;
    liveTweens().erase(this);
    disconnect(&Ticker::instance(), nullptr, this, nullptr);
    return true;
}

// At once, not at the next frame, which may never come. Inside its own frame the tween is still running.
void Tween::onTargetDestroyed() {
    if (m_inFrame)
        kill();
    else if (end())
        delete this;
}

void Tween::onFrame() {
    if (m_paused || m_done)
        return;
    const double elapsed = Ticker::instance().now() - m_startAt;
    if (elapsed < 0)
        return;
    m_inFrame = true;
    if (!m_begun)
        begin();
    // A duration of 0 would divide by zero, so it counts as complete. 150 ms into a 600 ms tween
    // gives 0.25.
    const double progress = m_durationMs <= 0 ? 1.0 : std::min(1.0, elapsed / m_durationMs);
    render(progress);
    if (progress >= 1.0)
        finish();
    m_inFrame = false;
}

void Tween::begin() {
    m_begun = true;
    if (!m_target)
        return;
    // Start values are read after the delay, so changes made to the target while waiting are taken
    // into account.
    for (const auto& [property, value] : m_vars.to)
        m_tracks.append({property, m_target->property(property.constData()).toDouble(), value});
    if (m_vars.autoAlpha)
        setVisibleOf(m_target, true);
}

void Tween::render(double progress) {
    if (!m_target)
        return;
    const double eased = m_vars.ease.valueForProgress(progress);
    for (const Track& track : m_tracks) {
        // The last step writes the end value itself, whatever the ease returns. From 20 to 100, an
        // eased 0.5 gives 60.
        const double value = progress >= 1.0 ? track.to : track.from + (track.to - track.from) * eased;
        m_target->setProperty(track.property.constData(), value);
        if (m_vars.autoAlpha && track.property == "alpha")
            setVisibleOf(m_target, value > 0);
    }
    if (m_vars.onUpdate)
        m_vars.onUpdate();
}

void Tween::finish() {
    // The callback is taken out and the tween ended first, so onComplete can start new tweens of
    // the target without meeting this one.
    auto onComplete = std::move(m_vars.onComplete);
    kill();
    if (onComplete)
        onComplete();
}
