#pragma once

#include "platform/WorkerTask.h"

#include <QByteArray>
#include <QString>

// The image worker, on its own thread: writes each picture it is sent into the disk cache and answers
// every command with its key, also one it writes nothing for, so one bad key never stops the cache.
class Worker1 : public WorkerTask {
    Q_OBJECT
public:
    void onMessage(const QVariantMap& message) override;

    // Encodes the pixels by the extension of the key, "jpg" or "png", and writes "cache/" + key.
    void SaveImage(const QByteArray& bytes, int w, int h, const QString& path);

    // The text after the key's last ".", or the whole key when it has none.
    static QString extensionOf(const QString& key);

private:
    void writeCacheFile(const QByteArray& bytes, int w, int h, const QString& key);
};
