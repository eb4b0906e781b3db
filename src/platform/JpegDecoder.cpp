#include "platform/JpegDecoder.h"

#include "platform/PlatformLogging.h"

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

// libjpeg reports a fatal error by jumping back to the setjmp in decompress(); the code between that
// setjmp and the library calls holds no C++ object that a jump would skip.

namespace {
// Format_RGB32 in memory: blue, green, red and an opaque byte, which libjpeg fills with 0xFF.
constexpr J_COLOR_SPACE RGB32_LAYOUT = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;

enum class Outcome { Decoded, NotTaken, Refused };

struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// Warnings (data damaged in part) and fatal errors are logged as Qt's reader logs them.
void logMessage(j_common_ptr info) {
    char message[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, message);
    qCWarning(lcPlatform, "JPEG: %s", message);
}

void onFatalError(j_common_ptr info) {
    logMessage(info);
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

// The markers that Qt's reader turns into the image's text, orientation and colour space: kept (a byte
// of each, only their presence counts) so that a picture with any of them is left to it.
constexpr int KEPT_MARKERS[] = {JPEG_COM, JPEG_APP0 + 1, JPEG_APP0 + 2};
constexpr unsigned int KEPT_BYTES = 1;

bool isTaken(const jpeg_decompress_struct& info, int maxWidth) {
    const bool plainColour = info.jpeg_color_space == JCS_GRAYSCALE || info.jpeg_color_space == JCS_YCbCr;
    const bool naturalSize = maxWidth <= 0 || info.image_width <= JDIMENSION(maxWidth);
    return plainColour && naturalSize && info.marker_list == nullptr;
}

bool isLarger(const jpeg_decompress_struct& info, const QSize& maxSize) {
    return info.image_width > JDIMENSION(maxSize.width()) || info.image_height > JDIMENSION(maxSize.height());
}

// As Qt's reader: the JFIF density when its unit is given, per inch (1) or per centimetre (2).
void setDensity(const jpeg_decompress_struct& info, QImage& image) {
    if (info.density_unit == 1) {
        image.setDotsPerMeterX(int(100. * info.X_density / 2.54));
        image.setDotsPerMeterY(int(100. * info.Y_density / 2.54));
    } else if (info.density_unit == 2) {
        image.setDotsPerMeterX(int(100. * info.X_density));
        image.setDotsPerMeterY(int(100. * info.Y_density));
    }
}

Outcome decompress(jpeg_decompress_struct& info, JpegError& error, const QByteArray& data, int maxWidth,
                   const QSize& maxSize, PictureMemory& memory, QImage& image) {
    if (setjmp(error.jump))
        return Outcome::Refused;
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(data.constData()), (unsigned long)data.size());
    for (const int marker : KEPT_MARKERS)
        jpeg_save_markers(&info, marker, KEPT_BYTES);
    jpeg_read_header(&info, TRUE);
    if (!isTaken(info, maxWidth))
        return Outcome::NotTaken;
    if (isLarger(info, maxSize))
        return Outcome::Refused;

    info.out_color_space = RGB32_LAYOUT;
    jpeg_start_decompress(&info);
    image = memory.image(QSize(int(info.output_width), int(info.output_height)), QImage::Format_RGB32);
    if (image.isNull())
        return Outcome::Refused;
    uchar* const rows = image.bits();
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = rows + qsizetype(info.output_scanline) * image.bytesPerLine();
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    setDensity(info, image);
    return Outcome::Decoded;
}
} // namespace

bool JpegDecoder::isJpeg(const QByteArray& data) {
    return data.startsWith("\xFF\xD8");
}

std::optional<QImage> JpegDecoder::decode(const QByteArray& data, int maxWidth, const QSize& maxSize,
                                          PictureMemory& memory) {
    jpeg_decompress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = onFatalError;
    error.manager.output_message = logMessage;
    jpeg_create_decompress(&info);
    QImage image;
    const Outcome outcome = decompress(info, error, data, maxWidth, maxSize, memory, image);
    jpeg_destroy_decompress(&info);
    switch (outcome) {
    case Outcome::Decoded:
        return image;
    case Outcome::Refused:
        return QImage();
    case Outcome::NotTaken:
        break;
    }
    return std::nullopt;
}
