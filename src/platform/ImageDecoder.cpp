/*
 * Decodes picture bytes into a QImage by one of two routes: JPEG data goes to JpegDecoder first,
 * and whatever that gives no image for goes to QImageReader, as other formats do. On the reader's
 * route the size is worked out from the header, so a picture too large is refused before its
 * pixels are decoded. The asynchronous forms run the same decode through BackgroundWork, and no
 * state is shared between calls.
 */
#include "platform/ImageDecoder.h"

#include "platform/BackgroundWork.h"
#include "platform/FileOps.h"
#include "platform/JpegDecoder.h"

#include <QBuffer>
#include <QImageReader>

namespace {
// The largest picture accepted, at 4 bytes a pixel.
constexpr int ALLOCATION_LIMIT_MB =
    ImageDecoder::MAX_SIZE.width() * ImageDecoder::MAX_SIZE.height() * 4 / (1024 * 1024);

struct DecodedFile {
    bool read = false;
    QString error;
    qint64 bytes = 0;
    QImage image;
};
} // namespace

QImage ImageDecoder::decode(const QByteArray& data, int maxWidth) {
    if (JpegDecoder::isJpeg(data)) {
        // Checked here as well because an image from JpegDecoder is returned at once and never
        // reaches the check in decodeWithReader.
        if (isCutShort(data, "jpeg"))
            return {};
        if (std::optional<QImage> image = JpegDecoder::decode(data, maxWidth, MAX_SIZE))
            return *image;
    }
    return decodeWithReader(data, maxWidth);
}

QImage ImageDecoder::decodeWithReader(const QByteArray& data, int maxWidth) {
    QBuffer buffer;
    buffer.setData(data);
    QImageReader reader(&buffer);
    // Formats that decode whole before scaling are still kept from a picture of gigabytes.
    reader.setAllocationLimit(ALLOCATION_LIMIT_MB);
    // A format that can't tell its size ahead gives an invalid one here and is measured only after
    // reading.
    const QSize natural = reader.size();
    if (natural.isValid()) {
        const QSize size = decodedSize(natural, maxWidth);
        if (isTooLarge(size))
            return {};
        if (size != natural)
            reader.setScaledSize(size);
    }
    if (isCutShort(data, reader.format()))
        return {};
    const QImage image = reader.read();
    if (image.isNull() || isTooLarge(image.size()))
        return {};
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                         : QImage::Format_RGB32);
}

QSize ImageDecoder::decodedSize(const QSize& size, int maxWidth) {
    if (size.isEmpty() || maxWidth <= 0 || size.width() <= maxWidth)
        return size;
    // Widened to 64 bits so the product can't overflow. 3000x2000 at a maxWidth of 700 gives 466,
    // cut from 466.67.
    const qint64 height = qint64(size.height()) * maxWidth / size.width();
    // A flat picture keeps one row: 5000x3 at a width of 1000 would otherwise get height 0, an
    // empty size.
    return {maxWidth, int(std::max<qint64>(1, height))};
}

bool ImageDecoder::isTooLarge(const QSize& size) {
    return size.width() > MAX_SIZE.width() || size.height() > MAX_SIZE.height();
}

// Readers decode a JPEG cut short "successfully", with a grey lower part, and a PNG without its end
// chunk: a file whose closing marker is missing is refused.
bool ImageDecoder::isCutShort(const QByteArray& data, const QByteArray& format) {
    if (format == "jpeg") {
        qsizetype end = data.size();
        // Zero bytes and white space after the end marker count as padding, not as a missing end.
        while (end > 0 && (data[end - 1] == '\0' || QChar::isSpace(uchar(data[end - 1]))))
            --end;
        return end < 2 || uchar(data[end - 2]) != 0xFF || uchar(data[end - 1]) != 0xD9;
    }
    // The end chunk is a zero length in four bytes, then its name. The explicit 8 is needed
    // because a plain string would stop at the first zero.
    if (format == "png")
        return !data.contains(QByteArray("\0\0\0\0IEND", 8));
    return false;
}

void ImageDecoder::decodeAsync(const QByteArray& data, QObject* context, Done done, int maxWidth) {
    BackgroundWork::run(
        BackgroundWork::Lane::Parallel, context, [data, maxWidth] { return decode(data, maxWidth); },
        std::move(done));
}

void ImageDecoder::decodeFileAsync(const QString& path, QObject* context, FileDone done, int maxWidth,
                                   BackgroundWork::Lane lane) {
    BackgroundWork::run(
        lane, context,
        [path, maxWidth] {
            DecodedFile decoded;
            QByteArray data;
            decoded.read = FileOps::read(path, data, &decoded.error);
            decoded.bytes = data.size();
            // After a failed read the image stays null, so read is what tells an unreadable file
            // from one that is no picture.
            if (decoded.read)
                decoded.image = decode(data, maxWidth);
            return decoded;
        },
        [done = std::move(done)](const DecodedFile& decoded) {
            done(decoded.read, decoded.image, decoded.bytes, decoded.error);
        });
}
