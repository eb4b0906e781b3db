/*
 * Declares an event whose kinds differ only in their type string. A sender builds one from a
 * constant below and dispatches it, and a listener registers under the same constant, so the two
 * meet by equal text.
 */
#pragma once

#include "platform/NamedEvent.h"

// The app's own notification: it carries only its type name; the receiver reads any result from the
// sender's public fields.
class ZUVEvent : public NamedEvent<ZUVEvent> {
public:
    static inline const QString CLASS_NAME = QStringLiteral("ZUVEvent");
    // Inline statics give the program one object per constant, however many sources include the
    // header. Two constants with equal text would reach the same listeners, so a new one needs a
    // text of its own.
    static inline const QString SETUP_COMPLETE = QStringLiteral("Setup Complete");
    static inline const QString VIEW_ALL = QStringLiteral("View All");
    static inline const QString VIDEO_SAVED = QStringLiteral("Video Saved");
    static inline const QString SLIDER_LOADED = QStringLiteral("Slider Loaded");
    static inline const QString CONFIG_LOADED = QStringLiteral("Config Loaded");
    static inline const QString SECTION_LOADED = QStringLiteral("Section Loaded");
    static inline const QString SCREEN_LOADED = QStringLiteral("Screen Loaded");
    static inline const QString VIDEO_SELECTED = QStringLiteral("Video Selected");
    static inline const QString DATA_UPDATE = QStringLiteral("Data Update");
    static inline const QString VIDEO_LOADED = QStringLiteral("Video Loaded");
    static inline const QString TAXONOMY_SELECTED = QStringLiteral("Taxonomy Selected");
    static inline const QString CLOSE_SCREEN = QStringLiteral("Close Screen");
    static inline const QString DOWNLOAD_COMPLETE = QStringLiteral("Download Complete");
    static inline const QString NET_STATUS_CHANGED = QStringLiteral("Net Status Changed");
    static inline const QString VIDEO_UNLIKED = QStringLiteral("Video Unliked");

    using NamedEvent::NamedEvent;
};
