#pragma once

#include "platform/NamedEvent.h"

// A JSON text loaded and parsed by JSON_Utility; the result is in JSON_Utility::myJSON.
class JSON_UtilityEvent : public NamedEvent<JSON_UtilityEvent> {
public:
    static inline const QString CLASS_NAME = QStringLiteral("JSON_UtilityEvent");
    static inline const QString JSON_LOADED = QStringLiteral("JSON_Loaded");

    using NamedEvent::NamedEvent;
};
