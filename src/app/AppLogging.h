#pragma once

#include "platform/PlatformLogging.h"

// The app's log areas beside the platform's; QT_LOGGING_RULES names them (see the README's "Logging").
// zuv.client: the talk with the content server, the contact form's sending, online and offline mode.
Q_DECLARE_LOGGING_CATEGORY(lcClient)
// zuv.storage: the database, the storage folder and its identifier, removed videos.
Q_DECLARE_LOGGING_CATEGORY(lcStorage)
// zuv.pictures: loading pictures, the picture cache and the worker that writes it.
Q_DECLARE_LOGGING_CATEGORY(lcPictures)
// zuv.downloads: the download queue.
Q_DECLARE_LOGGING_CATEGORY(lcDownloads)
// zuv.switcher: start-up, the screen switcher, its screens and their forms.
Q_DECLARE_LOGGING_CATEGORY(lcSwitcher)
