#pragma once

#include <QLoggingCategory>

// The platform layer's log areas; QT_LOGGING_RULES names them (see the README's "Logging").
// zuv.platform: the stage, art symbols, fonts, the system browser and share sheet, native extensions.
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)
// zuv.player: video playback, from loading libmpv to the stream's status; the app's player logs here too.
Q_DECLARE_LOGGING_CATEGORY(lcPlayer)
