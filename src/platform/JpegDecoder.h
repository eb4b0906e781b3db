#pragma once

#include "platform/PictureMemory.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <optional>

// Decodes a grey or YCbCr JPEG with libjpeg straight from its bytes into the rows of an RGB32 image, at
// the picture's own size: the very image, pixel for pixel, that Qt's reader and a conversion to RGB32
// give, in one pass and without a copy. A picture it cannot promise that for is not taken: another
// colour model (CMYK, YCCK, RGB), a comment, Exif data or a colour profile (Qt's reader turns them into
// the image's text, orientation and colour space), or one wider than maxWidth, which asks for a reduced
// decode.
class JpegDecoder {
public:
    static bool isJpeg(const QByteArray& data);
    // No answer when the picture is not taken; a null image when it is refused: larger than maxSize
    // (known from its header, before any pixel is allocated) or not decodable at all. Data damaged only
    // in part decodes as Qt's reader decodes it, with libjpeg's warning logged. The image is made by
    // memory, over a block it has ready for a large picture.
    static std::optional<QImage> decode(const QByteArray& data, int maxWidth, const QSize& maxSize,
                                        PictureMemory& memory = PictureMemory::shared());
};
