#pragma once

#include <QByteArray>

// The encodings of the picture cache, from pixels laid out as the image worker receives them: width x
// height values of 4 bytes each (alpha, red, green, blue, not premultiplied), row after row from the top.
// Each returns the file's bytes, or nothing when the pixels do not fit the size or the encoder fails.
class CacheImageEncoder {
public:
    CacheImageEncoder() = delete;

    // Baseline JPEG, JFIF 1.01, quality 50 (the standard tables), 4:4:4, 72 x 72 dpi; alpha is dropped.
    static QByteArray encodeJpeg(const QByteArray& argb, int width, int height);
    // PNG, 8 bits per channel with alpha, every row unfiltered, one IDAT chunk, pHYs of 72 dpi.
    static QByteArray encodePng(const QByteArray& argb, int width, int height);

    static constexpr int JPEG_QUALITY = 50;
    static constexpr int DOTS_PER_INCH = 72;
    // 72 dots per inch as pixels per metre, the fraction cut off.
    static constexpr unsigned PIXELS_PER_METRE = unsigned(DOTS_PER_INCH / 0.0254);
};
