#include "platform/PlatformLogging.h"

// Info lines are on by default, debug lines off.
Q_LOGGING_CATEGORY(lcPlatform, "zuv.platform", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPlayer, "zuv.player", QtInfoMsg)
