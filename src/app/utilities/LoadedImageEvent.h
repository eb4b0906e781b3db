#pragma once

#include "platform/NamedEvent.h"

// A picture view's progress; it rises through the display tree by default.
class LoadedImageEvent : public NamedEvent<LoadedImageEvent> {
public:
    static inline const QString CLASS_NAME = QStringLiteral("LoadedImageEvent");
    static inline const QString LOADED_IMAGE_COMPLETE = QStringLiteral("Loaded_Image_Complete");
    static inline const QString SHOW_PROGRESS = QStringLiteral("Show_Progress");
    static inline const QString LOADER_TIMEOUT = QStringLiteral("Loader_Timeout");
    // A try's bytes are all in, and the picture decodes; raised without rising.
    static inline const QString TRANSFER_COMPLETE = QStringLiteral("Transfer_Complete");

    explicit LoadedImageEvent(QString type, bool bubbles = true, bool cancelable = false)
        : NamedEvent(std::move(type), bubbles, cancelable) {}
};
