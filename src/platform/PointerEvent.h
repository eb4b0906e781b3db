#pragma once

#include "platform/Event.h"

#include <QPointF>

// A pointer notification; it bubbles through the display tree.
class PointerEvent : public Event {
public:
    static inline const QString MOUSE_DOWN = QStringLiteral("mouseDown");
    static inline const QString MOUSE_UP = QStringLiteral("mouseUp");
    // Press and release on the same node.
    static inline const QString CLICK = QStringLiteral("click");
    static inline const QString MOUSE_MOVE = QStringLiteral("mouseMove");
    // The pointer left the node it was over.
    static inline const QString MOUSE_OUT = QStringLiteral("mouseOut");

    PointerEvent(QString type, QPointF stagePos, bool bubbles = true, bool cancelable = false)
        : Event(std::move(type), bubbles, cancelable), m_stagePos(stagePos) {}

    // Window coordinates of the pointer.
    QPointF stagePos() const { return m_stagePos; }
    qreal stageX() const { return m_stagePos.x(); }
    qreal stageY() const { return m_stagePos.y(); }

    std::unique_ptr<Event> clone() const override {
        return std::make_unique<PointerEvent>(type(), m_stagePos, bubbles(), cancelable());
    }
    QString toString() const override { return formatToString(QStringLiteral("PointerEvent")); }

private:
    QPointF m_stagePos;
};
