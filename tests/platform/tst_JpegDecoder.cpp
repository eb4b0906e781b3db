/*
 * Holds the direct libjpeg decoding to the image that Qt's own reader gives, byte for byte. The
 * helpers draw a detailed picture, write it through Qt or through libjpeg, and then alter the
 * bytes to make headers, damage or metadata that a writer would not produce. For each row the main
 * test runs the direct decoder, the reader and the public decode that chooses between them. A last
 * test does the same with the pictures of the sample server.
 */
#include "QueuedWork.h"
#include "TestPaths.h"
#include "platform/ImageDecoder.h"
#include "platform/JpegDecoder.h"
#include "platform/PictureMemory.h"

#include <QBuffer>
#include <QColorSpace>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QObject>
#include <QPainter>
#include <QTest>
#include <cstdio>
#include <jpeglib.h>

namespace {
// Gradients, circles and sharp edges in many hues: enough detail that a change in the decoding shows.
QImage picture(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, w, h);
    gradient.setColorAt(0, QColor("#009cff"));
    gradient.setColorAt(1, QColor("#c03020"));
    painter.fillRect(image.rect(), gradient);
    // The steps keep the values in range: hue ends at 351 and brightness at 138. The remainders
    // keep the centres inside the picture whatever its size, down to 1 x 1.
    for (int i = 0; i < 40; ++i) {
        painter.setPen(QColor::fromHsv(i * 9, 255, 255 - i * 3));
        painter.drawEllipse(QPoint((i * 37) % w, (i * 53) % h), 3 + i % 13, 2 + i % 7);
    }
    return image;
}

struct Writing {
    int quality = 75;
    bool progressive = false;
    bool optimized = false;
    QString text;
    QColorSpace colourSpace;
};

// The image is taken by value, so the text and colour space set here do not reach the caller's
// picture.
QByteArray written(QImage image, const Writing& writing = {}) {
    if (!writing.text.isEmpty())
        image.setText("Description", writing.text);
    image.setColorSpace(writing.colourSpace);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(writing.quality);
    writer.setProgressiveScanWrite(writing.progressive);
    writer.setOptimizedWrite(writing.optimized);
    writer.write(image);
    return bytes;
}

// What Qt's writer cannot be told: the luma's sampling, restart markers, arithmetic coding, the colour model.
struct Encoding {
    J_COLOR_SPACE colourModel = JCS_YCbCr;
    // Only the luma's factors are set; the chroma's stay at 1. So 2 by 2 is 4:2:0, 2 by 1 is
    // 4:2:2, 1 by 2 is 4:4:0 and 1 by 1 is 4:4:4.
    int lumaColumns = 2;
    int lumaRows = 2;
    // Counted in rows of coded blocks, not of pixels; zero writes no restart markers.
    int restartRows = 0;
    bool arithmetic = false;
};

QByteArray encoded(const QImage& image, const Encoding& encoding) {
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    // libjpeg's standard handler ends the process on a fatal error, so settings it cannot encode
    // stop the whole test program and not just one row.
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    // Given a null pointer, libjpeg allocates the output itself and may move it as it grows. The
    // pointer and size are final only after the compression is finished.
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = JDIMENSION(image.width());
    info.image_height = JDIMENSION(image.height());
    info.input_components = 4;
    const bool inks = encoding.colourModel == JCS_CMYK || encoding.colourModel == JCS_YCCK;
    // The four bytes of each pixel stand for inks as well as for colours.
    info.in_color_space = inks ? JCS_CMYK : JCS_EXT_BGRX;
    // The order matters: the defaults depend on the input colour space set above, and setting the
    // colour model resets the sampling factors, so those are changed only afterwards.
    jpeg_set_defaults(&info);
    jpeg_set_colorspace(&info, encoding.colourModel);
    info.comp_info[0].h_samp_factor = encoding.lumaColumns;
    info.comp_info[0].v_samp_factor = encoding.lumaRows;
    info.restart_in_rows = encoding.restartRows;
    info.arith_code = encoding.arithmetic;
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // libjpeg's row type is not const, though compressing only reads the row. Each write moves
        // next_scanline on, which ends the loop.
        JSAMPROW row = const_cast<uchar*>(image.constScanLine(int(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // The bytes are copied before the buffer is freed. Destroying the compressor does not free it;
    // that is left to the caller.
    const QByteArray bytes(reinterpret_cast<const char*>(out), qsizetype(size));
    std::free(out);
    return bytes;
}

// The size in the frame header (SOF0, as both writers write it) made another.
QByteArray withHeaderSize(QByteArray bytes, int w, int h) {
    // After the marker come two bytes of length and one of precision, then the height and the
    // width, high byte first: 60000 is written as EA 60. The bytes must be a baseline JPEG, since
    // a progressive one has another frame marker.
    const qsizetype frame = bytes.indexOf("\xFF\xC0");
    bytes[frame + 5] = char(h >> 8);
    bytes[frame + 6] = char(h);
    bytes[frame + 7] = char(w >> 8);
    bytes[frame + 8] = char(w);
    return bytes;
}

// Bytes in the middle of the entropy-coded data overwritten, the end marker kept.
QByteArray damagedInTheMiddle(QByteArray bytes, const QByteArray& with) {
    qsizetype middle = bytes.size() / 2;
    while (uchar(bytes[middle - 1]) == 0xFF) // not to make a marker of a byte before
        ++middle;
    // As many bytes go out as come in, so the file keeps its length.
    return bytes.replace(middle, with.size(), with);
}

// An Exif block saying the picture is to be turned a quarter, put in after the start marker.
QByteArray withExifOrientation(QByteArray bytes) {
    const QByteArray tiff = QByteArray::fromHex("4d4d002a00000008"         // big-endian, first directory at 8
                                                "0001"                     // one entry:
                                                "011200030000000100060000" // orientation 6
                                                "00000000");
    // The size is given because the text holds zero bytes, at which a plain C string would end.
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    // The length of a segment counts its own two bytes but not the marker: 6 + 26 bytes of payload
    // give 34, written as 00 22.
    const qsizetype length = payload.size() + 2;
    return bytes.insert(2, QByteArray("\xFF\xE1") + char(length >> 8) + char(length) + payload);
}

// Everything a reader of the image could tell apart, pixel bytes included (RGB32's operator== passes over
// the unused byte).
void compareImages(const QImage& actual, const QImage& expected) {
    // A failed check returns from this helper only, and the caller runs on. Two null images have
    // no rows and pass.
    QCOMPARE(actual.isNull(), expected.isNull());
    QCOMPARE(actual.format(), expected.format());
    QCOMPARE(actual.size(), expected.size());
    // Compared before the rows, so that memcmp reads the same length from both images.
    QCOMPARE(actual.bytesPerLine(), expected.bytesPerLine());
    for (int y = 0; y < actual.height(); ++y)
        QVERIFY2(memcmp(actual.constScanLine(y), expected.constScanLine(y), size_t(actual.bytesPerLine())) ==
                     0,
                 qPrintable(QString("row %1 differs").arg(y)));
    QCOMPARE(actual.dotsPerMeterX(), expected.dotsPerMeterX());
    QCOMPARE(actual.dotsPerMeterY(), expected.dotsPerMeterY());
    QCOMPARE(actual.colorSpace(), expected.colorSpace());
    QCOMPARE(actual.textKeys(), expected.textKeys());
}
} // namespace

class tst_JpegDecoder : public QObject {
    Q_OBJECT

private slots:
    // Every JPEG decodes to the image Qt's reader gives, whether libjpeg decodes it directly (taken) or
    // leaves it to the reader; refused ones are null on both roads.
    void decodesAsQtsReader_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("maxWidth");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<bool>("refused");

        const QImage wide = picture(1000, 563);
        QTest::newRow("1000 x 563, as the carousel") << written(wide) << 0 << true << false;
        // As wide as the width asked, not wider, so there is nothing to reduce and libjpeg still
        // takes it.
        QTest::newRow("360 x 203, as the picture cache")
            << written(picture(360, 203)) << 360 << true << false;
        QTest::newRow("1 x 1") << written(picture(1, 1)) << 0 << true << false;
        QTest::newRow("17 x 9") << written(picture(17, 9)) << 0 << true << false;
        QTest::newRow("grey") << written(picture(33, 21).convertToFormat(QImage::Format_Grayscale8)) << 0
                              << true << false;
        QTest::newRow("progressive") << written(wide, {.progressive = true}) << 0 << true << false;
        QTest::newRow("optimised tables, quality 95")
            << written(wide, {.quality = 95, .optimized = true}) << 0 << true << false;
        QTest::newRow("quality 10") << written(wide, {.quality = 10}) << 0 << true << false;
        QTest::newRow("4:4:4, odd size")
            << encoded(picture(101, 57), {.lumaColumns = 1, .lumaRows = 1}) << 0 << true << false;
        // An odd width leaves the last chroma sample covering a single column: 101 columns share
        // 51 samples.
        QTest::newRow("4:2:2, odd size")
            << encoded(picture(101, 57), {.lumaColumns = 2, .lumaRows = 1}) << 0 << true << false;
        QTest::newRow("4:4:0") << encoded(picture(64, 48), {.lumaColumns = 1, .lumaRows = 2}) << 0 << true
                               << false;
        QTest::newRow("restart markers") << encoded(wide, {.restartRows = 1}) << 0 << true << false;
        QTest::newRow("arithmetic coding") << encoded(wide, {.arithmetic = true}) << 0 << true << false;
        QImage dense = picture(20, 20);
        // The two densities differ, so swapping the axes would show.
        dense.setDotsPerMeterX(3000);
        dense.setDotsPerMeterY(5000);
        QTest::newRow("density per inch, unequal") << written(dense) << 0 << true << false;
        QTest::newRow("no density unit") << encoded(picture(20, 20), {}) << 0 << true << false;
        QTest::newRow("padding after the end") << written(wide) + QByteArray(16, '\0') << 0 << true << false;
        // The bytes written in hold no 0xFF and so form no marker: the decoder reads wrong picture
        // data but carries on to the end.
        QTest::newRow("damaged in the middle: decoded, as by the reader")
            << damagedInTheMiddle(written(wide), QByteArray(40, 0x55)) << 0 << true << false;

        // From here on the direct decoder gives no value, and the reader's image is the result.
        QTest::newRow("wider than asked: reduced by the reader") << written(wide) << 360 << false << false;
        QTest::newRow("CMYK") << encoded(picture(40, 30), {.colourModel = JCS_CMYK}) << 0 << false << false;
        QTest::newRow("YCCK") << encoded(picture(40, 30), {.colourModel = JCS_YCCK}) << 0 << false << false;
        QTest::newRow("RGB") << encoded(picture(40, 30), {.colourModel = JCS_RGB}) << 0 << false << false;
        QTest::newRow("comment") << written(picture(40, 30), {.text = "taken at noon"}) << 0 << false
                                 << false;
        QTest::newRow("Exif orientation")
            << withExifOrientation(written(picture(40, 30))) << 0 << false << false;
        QTest::newRow("colour profile")
            << written(picture(40, 30), {.colourSpace = QColorSpace::DisplayP3}) << 0 << false << false;

        // Taken and refused together mean that the direct decoder gives an answer instead of
        // passing the bytes on, and that the public decode ends in a null image.
        QTest::newRow("past the bound") << written(picture(16, 4097)) << 0 << true << true;
        // Only the header claims the huge size; the data behind it is that of a 16 x 16 picture.
        QTest::newRow("header of 60000 x 60000 over a small picture")
            << withHeaderSize(written(picture(16, 16)), 60000, 60000) << 0 << true << true;
        QTest::newRow("header of no rows")
            << withHeaderSize(written(picture(16, 16)), 16, 0) << 0 << true << true;
        QTest::newRow("cut short, refused before decoding")
            << written(wide).left(written(wide).size() * 2 / 3) << 0 << true << true;
        // The markers at both ends are in place, so it is what lies between them that fails.
        QTest::newRow("garbage after the start marker")
            << QByteArray("\xFF\xD8") + QByteArray(500, 'x') + QByteArray("\xFF\xD9") << 0 << true << true;
        QTest::newRow("damaged with an unknown marker")
            << damagedInTheMiddle(written(wide), "\xFF\x24") << 0 << true << true;
        QTest::newRow("the start marker alone") << QByteArray("\xFF\xD8\xFF\xD9") << 0 << true << true;
    }
    void decodesAsQtsReader() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, maxWidth);
        QFETCH(bool, taken);
        QFETCH(bool, refused);
        QVERIFY(JpegDecoder::isJpeg(bytes));
        const QImage expected = ImageDecoder::decodeWithReader(bytes, maxWidth);
        // The same whether the rows are allocated at the decode or were made ready for a large picture.
        QueuedWork work;
        // Declared after the work it schedules on, so it is destroyed first.
        PictureMemory memory(work.schedule());
        // Both rounds share one memory, so the unprepared one must come first. In the second, the
        // queued preparation is run to its end before the decode.
        for (const bool ready : {false, true}) {
            if (ready) {
                memory.prepareAhead();
                work.runAll();
            }
            // No value means the bytes are left to the reader, which is different from a value
            // holding a null image.
            const std::optional<QImage> direct =
                JpegDecoder::decode(bytes, maxWidth, ImageDecoder::MAX_SIZE, memory);
            QCOMPARE(direct.has_value(), taken);
            // Pictures cut short are refused before they come here.
            if (direct && !refused)
                compareImages(*direct, expected);
        }

        // The public road must give the reader's image whichever decoder it chose, and a null one
        // for refused rows.
        const QImage image = ImageDecoder::decode(bytes, maxWidth);
        QCOMPARE(image.isNull(), refused);
        compareImages(image, expected);
    }

    // The sample server's pictures, as the home screen shows them.
    void decodesTheSampleServersPictures() {
        QDirIterator pictures(QString(TestPaths::binDir) + "/content-server-media/uploads", {"*.jpg"},
                              QDir::Files, QDirIterator::Subdirectories);
        int decoded = 0;
        while (pictures.hasNext()) {
            QFile file(pictures.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            // These must all be taken directly: falling back to the reader would give an equal
            // image and go unnoticed in the comparison below.
            QVERIFY2(JpegDecoder::decode(bytes, 0, ImageDecoder::MAX_SIZE).has_value(),
                     qPrintable(file.fileName()));
            compareImages(ImageDecoder::decode(bytes), ImageDecoder::decodeWithReader(bytes, 0));
            ++decoded;
        }
        // A missing or empty folder would otherwise pass without a single picture compared.
        QVERIFY(decoded > 0);
    }
};

QTEST_GUILESS_MAIN(tst_JpegDecoder)
#include "tst_JpegDecoder.moc"
