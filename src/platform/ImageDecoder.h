#pragma once

#include <QByteArray>
#include <QImage>
#include <functional>

class QObject;

// Turns the bytes of a JPEG, PNG or other picture file into an image ready to draw. The asynchronous
// form decodes on a background thread and answers on the thread of context through its event loop,
// never during the call; once context is destroyed no answer comes. A null image means the bytes are
// not a picture.
class ImageDecoder {
public:
    using Done = std::function<void(const QImage& image)>;

    static QImage decode(const QByteArray& data);
    static void decodeAsync(const QByteArray& data, QObject* context, Done done);
};
