#pragma once

#include <QString>

// The disk cache of pictures: the folder "cache/" in the platform's cache folder, one file per key.
class ImageCacheFolder {
public:
    ImageCacheFolder() = delete;

    // The last three "/" parts of a picture address joined by "_": .../x/y/name.jpg gives x_y_name.jpg.
    static QString keyOf(const QString& address);
    // The file of a key; empty for a key that cannot name a file inside the folder ("", "..").
    static QString pathOf(const QString& key);
};
