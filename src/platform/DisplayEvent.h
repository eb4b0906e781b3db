/*
 * Gives the display tree's notifications their type strings. Listeners are matched by comparing
 * these strings, so the dispatching and the subscribing side should both use the constant: a
 * mistyped literal compiles but never matches. DisplayNode raises the two stage types when its
 * connection to a stage changes.
 */
#pragma once

#include "platform/NamedEvent.h"

// Notifications of the display tree and the window.
class DisplayEvent : public NamedEvent<DisplayEvent> {
public:
    // The class's own name, not a type to subscribe to.
    static inline const QString CLASS_NAME = QStringLiteral("DisplayEvent");
    static inline const QString ADDED_TO_STAGE = QStringLiteral("addedToStage");
    static inline const QString REMOVED_FROM_STAGE = QStringLiteral("removedFromStage");
    static inline const QString ENTER_FRAME = QStringLiteral("enterFrame");
    static inline const QString RESIZE = QStringLiteral("resize");
    static inline const QString ACTIVATE = QStringLiteral("activate");
    static inline const QString DEACTIVATE = QStringLiteral("deactivate");
    static inline const QString ORIENTATION_CHANGE = QStringLiteral("orientationChange");
    static inline const QString MOUSE_LEAVE = QStringLiteral("mouseLeave");
    static inline const QString CHANGE = QStringLiteral("change");
    static inline const QString FOCUS_IN = QStringLiteral("focusIn");
    static inline const QString FOCUS_OUT = QStringLiteral("focusOut");

    using NamedEvent::NamedEvent;
};
