// A picture's bytes as a server or the picture cache hands them over: whatever libjpeg decodes directly is
// the image Qt's reader gives for the same bytes, and a refusal is a refusal on both roads.
#include "FuzzSupport.h"
#include "platform/ImageDecoder.h"

#include <QByteArray>
#include <QImage>
#include <cstring>

namespace {
void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

bool samePixels(const QImage& a, const QImage& b) {
    if (a.format() != b.format() || a.size() != b.size() || a.bytesPerLine() != b.bytesPerLine())
        return false;
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), size_t(a.bytesPerLine())) != 0)
            return false;
    return a.dotsPerMeterX() == b.dotsPerMeterX() && a.dotsPerMeterY() == b.dotsPerMeterY();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qInstallMessageHandler(quiet);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QImage image = ImageDecoder::decode(bytes);
    require(image.isNull() || image.width() <= ImageDecoder::MAX_SIZE.width());
    require(image.isNull() || image.height() <= ImageDecoder::MAX_SIZE.height());
    require(samePixels(image, ImageDecoder::decodeWithReader(bytes, 0)));
    return 0;
}
