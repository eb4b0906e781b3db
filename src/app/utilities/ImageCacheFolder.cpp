/*
 * Turns a picture address into a flat file name, and such a name into a cache path unless it holds
 * separators or is a dot name.
 */
#include "utilities/ImageCacheFolder.h"

#include "platform/FileRoots.h"

#include <QStringList>

namespace {
constexpr int KEY_PARTS = 3;
}

QString ImageCacheFolder::keyOf(const QString& address) {
    const QStringList parts = address.split('/');
    // With two parts, a/b.jpg starts at 0 and gives a_b.jpg.
    return parts.mid(std::max<qsizetype>(0, parts.size() - KEY_PARTS)).join('_');
}

QString ImageCacheFolder::pathOf(const QString& key) {
    if (key.isEmpty() || key == "." || key == ".." || key.contains('/') || key.contains('\\') ||
        key.contains(QChar(0)))
        return {};
    return FileRoots::cachePath("cache/" + key);
}
