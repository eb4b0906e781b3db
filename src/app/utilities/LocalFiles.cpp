/*
 * Builds the paths of the app's files on two roots, the application folder and the storage folder.
 * Stored videos and thumbnails go through fileIn, which passes on the empty result of fileName, so
 * callers must test for an empty path.
 */
#include "utilities/LocalFiles.h"

#include "platform/FileRoots.h"

namespace {
const QString ZUV = QStringLiteral("ZUV");
} // namespace

QString LocalFiles::packagedZuvFolder() {
    return FileRoots::applicationPath(ZUV);
}

QString LocalFiles::zuvFolder() {
    return FileRoots::storagePath(ZUV);
}

QString LocalFiles::uidFile() {
    return zuvFolder() + QStringLiteral("/uid.xml");
}

QString LocalFiles::databaseFile() {
    return zuvFolder() + QStringLiteral("/zuv.db");
}

QString LocalFiles::fileName(const QString& address) {
    // "Thumbs/My%20Clip.jpg" gives "My Clip.jpg". Without a slash lastIndexOf returns -1, so
    // mid(0) keeps the whole text.
    QString name = address.mid(address.lastIndexOf(u'/') + 1);
    name.replace(QStringLiteral("%20"), QStringLiteral(" "));
    if (name.isEmpty() || name == u'.' || name == QLatin1String("..") || name.contains(u'\\') ||
        name.contains(QChar(u'\0')))
        return {};
    return name;
}

QString LocalFiles::videoFile(const QString& address) {
    return fileIn(QStringLiteral("Videos"), address);
}

QString LocalFiles::thumbFile(const QString& address) {
    return fileIn(QStringLiteral("Thumbs"), address);
}

QString LocalFiles::fileIn(const QString& folder, const QString& address) {
    const QString name = fileName(address);
    if (name.isEmpty())
        return {};
    return zuvFolder() + u'/' + folder + u'/' + name;
}
