#pragma once

#include <QString>

// The three folders the app's files live in: the application folder (packaged data, read only), the
// storage folder (the app's own writable data) and the cache folder. Each can be moved elsewhere, as
// tests and the demo do. Safe to read from any thread.
class FileRoots {
public:
    static QString applicationFolder();
    static QString storageFolder();
    static QString cacheFolder();

    // An empty folder restores the platform's default.
    static void setApplicationFolder(const QString& folder);
    static void setStorageFolder(const QString& folder);
    static void setCacheFolder(const QString& folder);
    // Storage in base/storage, cache in base/cache; an empty base restores both defaults.
    static void placeUnder(const QString& base);

    // A path inside a root; empty when relative is absolute or climbs out of the root.
    static QString applicationPath(const QString& relative) { return join(applicationFolder(), relative); }
    static QString storagePath(const QString& relative) { return join(storageFolder(), relative); }
    static QString cachePath(const QString& relative) { return join(cacheFolder(), relative); }

    // Whether path is the application folder or lies inside it.
    static bool isInApplicationFolder(const QString& path);

private:
    static QString join(const QString& folder, const QString& relative);
};
