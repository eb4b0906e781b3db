#pragma once

#include "platform/Event.h"

// A JSON text loaded and parsed by JSON_Utility; the result is in JSON_Utility::myJSON.
class JSON_UtilityEvent : public Event {
public:
    static inline const QString JSON_LOADED = QStringLiteral("JSON_Loaded");

    explicit JSON_UtilityEvent(QString type, bool bubbles = false, bool cancelable = false);

    std::unique_ptr<Event> clone() const override;
    QString toString() const override;
};
