#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>

class QImage;

// The messages between Main and the image worker. The command "SaveImage" carries, in this order, the
// pixels (width x height values of 4 bytes each, alpha, red, green, blue, not premultiplied, row after
// row from the top), the width, the height and the cache key; the answer, a progress message of
// "SaveImage", carries the key.
class SaveImageMessage {
public:
    SaveImageMessage() = delete;

    static inline const QString METHOD = QStringLiteral("SaveImage");

    struct Command {
        QByteArray pixels;
        int width = 0;
        int height = 0;
        QString key;
    };

    static QVariantMap command(const QByteArray& pixels, int width, int height, const QString& key);
    static bool isCommand(const QVariantMap& message);
    static Command readCommand(const QVariantMap& message);

    static QVariantMap progress(const QString& key);
    static bool isProgress(const QVariantMap& message);
    static QString progressKey(const QVariantMap& message);

    // Empties pixels and fills it with every pixel of bitmap in the command's layout, reusing its memory.
    static void copyPixels(const QImage& bitmap, QByteArray& pixels);
};
