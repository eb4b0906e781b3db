#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <functional>

class QObject;

// Turns the bytes of a JPEG, PNG or other picture file into an image ready to draw. The asynchronous
// form decodes on a background thread and answers on the thread of context through its event loop,
// never during the call; once context is destroyed no answer comes. A null image means the bytes are
// not a whole picture: not a picture at all, a JPEG or PNG cut short, or one larger than MAX_SIZE once
// reduced.
//
// A picture wider than maxWidth (when given) is decoded at that width, its height following the same
// scale and cut to whole pixels, so a large picture never costs its full size.
class ImageDecoder {
public:
    using Done = std::function<void(const QImage& image)>;

    static constexpr QSize MAX_SIZE{4096, 4096};

    static QImage decode(const QByteArray& data, int maxWidth = 0);
    static void decodeAsync(const QByteArray& data, QObject* context, Done done, int maxWidth = 0);

private:
    static bool isCutShort(const QByteArray& data, const QByteArray& format);
    static QSize decodedSize(const QSize& size, int maxWidth);
    static bool isTooLarge(const QSize& size);
};
