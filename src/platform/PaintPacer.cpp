/*
 * Filters the window's update requests by the Ticker's frame count: the first in a frame passes,
 * later ones are swallowed and leave a flag that makes onFrame post a single new request.
 */
#include "platform/PaintPacer.h"

#include "platform/Ticker.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

// Starting one frame behind lets the first request through without waiting for a tick.
PaintPacer::PaintPacer(QWidget* window)
    : QObject(window), m_window(window), m_paintedFrame(Ticker::instance().frameCount() - 1) {
    window->installEventFilter(this);
    connect(&Ticker::instance(), &Ticker::frame, this, &PaintPacer::onFrame);
}

bool PaintPacer::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_window || event->type() != QEvent::UpdateRequest)
        return false;
    const quint64 frame = Ticker::instance().frameCount();
    if (frame == m_paintedFrame) {
        m_held = true;
        return true;
    }
    m_paintedFrame = frame;
    return false;
}

void PaintPacer::onFrame() {
    if (!m_held)
        return;
    m_held = false;
    QCoreApplication::postEvent(m_window, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
}
