/*
 * Turns save commands into picture files in the cache folder. onMessage drops other messages
 * without an answer and unpacks a command for SaveImage, which has writeCacheFile do the work and
 * then posts the progress message. writeCacheFile reports failures only to the log, so the answer
 * does not tell whether a file was written.
 */
#include "workers/Worker1.h"

#include "AppLogging.h"
#include "platform/FileOps.h"
#include "utilities/ImageCacheFolder.h"
#include "workers/CacheImageEncoder.h"
#include "workers/SaveImageMessage.h"

#include <QDebug>

void Worker1::onMessage(const QVariantMap& message) {
    if (!SaveImageMessage::isCommand(message))
        return;
    const SaveImageMessage::Command command = SaveImageMessage::readCommand(message);
    SaveImage(command.pixels, command.width, command.height, command.key);
}

void Worker1::SaveImage(const QByteArray& bytes, int w, int h, const QString& path) {
    qCInfo(lcPictures).noquote() << "WORKER SAVING: " + path;
    writeCacheFile(bytes, w, h, path);
    postToMain(SaveImageMessage::progress(path));
}

void Worker1::writeCacheFile(const QByteArray& bytes, int w, int h, const QString& key) {
    const QString extension = extensionOf(key);
    // The comparison is case-sensitive, so "JPG" is refused.
    if (extension != "jpg" && extension != "png") {
        qCInfo(lcPictures).noquote() << "Unknow extension: " + extension;
        return;
    }
    const QString file = ImageCacheFolder::pathOf(key);
    if (file.isEmpty()) {
        qCInfo(lcPictures).noquote() << "WORKER CANNOT SAVE: " + key;
        return;
    }
    const QByteArray encoded = extension == "jpg" ? CacheImageEncoder::encodeJpeg(bytes, w, h)
                                                  : CacheImageEncoder::encodePng(bytes, w, h);
    // Stops here so that a failed encoding never leaves an empty file under the key.
    if (encoded.isEmpty()) {
        qCInfo(lcPictures).noquote() << "WORKER CANNOT ENCODE: " + key;
        return;
    }
    QString error;
    // Written under a temporary name and renamed when complete, so no view reads half a file.
    if (!FileOps::write(file, encoded, &error))
        qCInfo(lcPictures).noquote() << "WORKER WRITE FAILED: " + error;
}

// "a.b.png" gives "png" and "a." gives an empty text; a bare "jpg" gives "jpg" and so passes the
// check in writeCacheFile.
QString Worker1::extensionOf(const QString& key) {
    const qsizetype dot = key.lastIndexOf('.');
    return dot < 0 ? key : key.mid(dot + 1);
}
