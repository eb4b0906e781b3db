#pragma once

#include "platform/Event.h"

// A picture view's progress; it rises through the display tree by default.
class LoadedImageEvent : public Event {
public:
    static inline const QString LOADED_IMAGE_COMPLETE = QStringLiteral("Loaded_Image_Complete");
    static inline const QString SHOW_PROGRESS = QStringLiteral("Show_Progress");
    static inline const QString LOADER_TIMEOUT = QStringLiteral("Loader_Timeout");

    explicit LoadedImageEvent(QString type, bool bubbles = true, bool cancelable = false);

    std::unique_ptr<Event> clone() const override;
    QString toString() const override;
};
