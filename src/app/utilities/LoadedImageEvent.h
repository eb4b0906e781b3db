#pragma once

#include "platform/NamedEvent.h"

// A picture view's progress; it rises through the display tree by default.
class LoadedImageEvent : public NamedEvent<LoadedImageEvent> {
public:
    static inline const QString CLASS_NAME = QStringLiteral("LoadedImageEvent");
    static inline const QString LOADED_IMAGE_COMPLETE = QStringLiteral("Loaded_Image_Complete");
    static inline const QString SHOW_PROGRESS = QStringLiteral("Show_Progress");
    static inline const QString LOADER_TIMEOUT = QStringLiteral("Loader_Timeout");

    explicit LoadedImageEvent(QString type, bool bubbles = true, bool cancelable = false)
        : NamedEvent(std::move(type), bubbles, cancelable) {}
};
