/*
 * Gives the three root folders, each either an override or the platform's default, and resolves
 * paths against them. The overrides sit in one shared object behind a mutex: setOverride stores a
 * folder, overrideOr reads it, and an empty string means that none is set.
 */
#include "platform/FileRoots.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>
#include <functional>

namespace {
struct Overrides {
    QMutex mutex;
    QString application;
    QString storage;
    QString cache;
};

Overrides& overrides() {
    static Overrides instance;
    return instance;
}

QString overrideOr(QString Overrides::*field, const std::function<QString()>& fallback) {
    QString folder;
    {
        // The lock covers only the copy of the string; fallback runs after it is released.
        QMutexLocker lock(&overrides().mutex);
        folder = overrides().*field;
    }
    return folder.isEmpty() ? fallback() : folder;
}

void setOverride(QString Overrides::*field, const QString& folder) {
    QMutexLocker lock(&overrides().mutex);
    // A relative folder is fixed against the current directory now, so a later change of directory
    // does not move the root.
    overrides().*field = folder.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}
} // namespace

QString FileRoots::applicationFolder() {
    return overrideOr(&Overrides::application,
                      [] { return QCoreApplication::applicationDirPath() + "/data"; });
}

QString FileRoots::storageFolder() {
    return overrideOr(&Overrides::storage,
                      [] { return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation); });
}

QString FileRoots::cacheFolder() {
    return overrideOr(&Overrides::cache,
                      [] { return QStandardPaths::writableLocation(QStandardPaths::CacheLocation); });
}

void FileRoots::setApplicationFolder(const QString& folder) {
    setOverride(&Overrides::application, folder);
}
void FileRoots::setStorageFolder(const QString& folder) {
    setOverride(&Overrides::storage, folder);
}
void FileRoots::setCacheFolder(const QString& folder) {
    setOverride(&Overrides::cache, folder);
}

void FileRoots::placeUnder(const QString& base) {
    setStorageFolder(base.isEmpty() ? QString() : base + "/storage");
    setCacheFolder(base.isEmpty() ? QString() : base + "/cache");
}

bool FileRoots::isInApplicationFolder(const QString& path) {
    const QString root = QDir::cleanPath(applicationFolder());
    const QString target = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // With root /app/data, the file /app/data/x is inside and /app/database is not, because of the
    // added slash.
    return target == root || target.startsWith(root + '/');
}

QString FileRoots::join(const QString& folder, const QString& relative) {
    const QString root = QDir::cleanPath(folder);
    const QString path = QDir::cleanPath(root + '/' + relative);
    // Cleaning resolves the dots first: under /s, a/../b gives /s/b, while ../b gives /b and so an
    // empty result. An empty relative gives the folder itself.
    if (QDir::isAbsolutePath(relative) || (path != root && !path.startsWith(root + '/')))
        return {};
    return path;
}
