#include "AppLogging.h"

// Info lines are on by default, debug lines off.
Q_LOGGING_CATEGORY(lcClient, "zuv.client", QtInfoMsg)
Q_LOGGING_CATEGORY(lcStorage, "zuv.storage", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPictures, "zuv.pictures", QtInfoMsg)
Q_LOGGING_CATEGORY(lcDownloads, "zuv.downloads", QtInfoMsg)
Q_LOGGING_CATEGORY(lcSwitcher, "zuv.switcher", QtInfoMsg)
