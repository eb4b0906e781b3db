/*
 * Checks the encoded cache pictures byte by byte, not just that they decode. Test images are
 * turned into raw ARGB bytes by SaveImageMessage::copyPixels and passed with their size to
 * encodeJpeg or encodePng; small readers then split the result into JPEG segments or PNG chunks,
 * whose fields are compared one at a time. The readers expect well-formed input and ignore
 * checksums. Further tests cover sizes that do not match the bytes, and the pixel copy itself.
 */
#include "workers/CacheImageEncoder.h"
#include "workers/SaveImageMessage.h"

#include <QImage>
#include <QRandomGenerator>
#include <QTest>
#include <QtEndian>

namespace {
// The example tables of the JPEG standard (Annex K), which quality 50 uses unscaled, in natural order.
const quint8 LUMINANCE[64] = {16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
                              14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
                              18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
                              49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
const quint8 CHROMINANCE[64] = {17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99,
                                24, 26, 56, 99, 99, 99, 99, 99, 47, 66, 99, 99, 99, 99, 99, 99,
                                99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
                                99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};
// Position in natural order of each coefficient as a JPEG file lists them (zigzag).
const int ZIGZAG[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                        12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                        35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                        58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// Red grows to the right, green downwards and blue along the diagonal, so swapped channels or
// shifted rows change the colours. Blue jumps from 255 back to 0 where x + y reaches a multiple of
// 256.
QImage gradient(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgba(x * 255 / width, y * 255 / height, (x + y) % 256, 255));
    return image;
}

// Compresses badly, so the encoded data is far bigger than one of libpng's default output buffers.
QImage noise(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    // The fixed seed gives the same picture on each run, and the mask below makes every pixel
    // opaque whatever the generator returns.
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, random.generate() | 0xff000000u);
    return image;
}

QByteArray pixelsOf(const QImage& image) {
    QByteArray pixels;
    SaveImageMessage::copyPixels(image, pixels);
    return pixels;
}

// Works at any alignment but checks no bounds, so two bytes must exist at that offset.
quint16 be16(const QByteArray& data, qsizetype at) {
    return qFromBigEndian<quint16>(data.constData() + at);
}
quint32 be32(const QByteArray& data, qsizetype at) {
    return qFromBigEndian<quint32>(data.constData() + at);
}

struct Segment {
    quint8 marker;
    QByteArray body;
};

// The marker segments of a JPEG file up to its scan.
QList<Segment> jpegSegments(const QByteArray& jpeg) {
    QList<Segment> segments;
    // Skips the two-byte start marker, which has no length field.
    qsizetype at = 2;
    while (at + 4 <= jpeg.size() && quint8(jpeg[at]) == 0xff) {
        const quint8 marker = quint8(jpeg[at + 1]);
        const quint16 length = be16(jpeg, at + 2);
        // The length counts its own two bytes but not the marker. A segment of length 67 has 65
        // bytes of body, and the next marker lies 69 bytes further on.
        segments.append({marker, jpeg.mid(at + 4, length - 2)});
        // The compressed scan follows this header without a length of its own, so the walk from
        // segment to segment has to end here.
        if (marker == 0xda)
            break;
        at += 2 + length;
    }
    return segments;
}

struct Chunk {
    QByteArray type;
    QByteArray data;
};

QList<Chunk> pngChunks(const QByteArray& png) {
    QList<Chunk> chunks;
    // The chunks start after the eight-byte signature.
    qsizetype at = 8;
    // Twelve bytes are the least a chunk takes: length, type and checksum around no data.
    while (at + 12 <= png.size()) {
        const quint32 length = be32(png, at);
        chunks.append({png.mid(at + 4, 4), png.mid(at + 8, length)});
        // The length covers the data alone. A header chunk with 13 bytes of data takes 25, which
        // puts the next chunk at offset 33.
        at += 12 + length;
    }
    return chunks;
}

// qUncompress wants the expected size as four big-endian bytes ahead of the zlib data, which a PNG
// does not store, so they are put in front here. Data that cannot be unpacked gives an empty
// array.
QByteArray inflate(const QByteArray& zlibStream, quint32 expectedSize) {
    QByteArray sized(4, '\0');
    qToBigEndian(expectedSize, sized.data());
    return qUncompress(sized + zlibStream);
}
} // namespace

class tst_CacheImageEncoder : public QObject {
    Q_OBJECT
private slots:
    void jpegIsBaselineJfif72DpiQuality50WithoutSubsampling() {
        const QImage source = gradient(360, 203);
        const QByteArray jpeg = CacheImageEncoder::encodeJpeg(pixelsOf(source), 360, 203);
        QVERIFY(jpeg.startsWith("\xff\xd8"));
        QVERIFY(jpeg.endsWith("\xff\xd9"));

        const QList<Segment> segments = jpegSegments(jpeg);
        QVERIFY(!segments.isEmpty());
        QCOMPARE(segments.first().marker, quint8(0xe0));
        const QByteArray jfif = segments.first().body;
        // The length is given because the closing zero byte belongs to the identifier and would
        // otherwise end the literal.
        QCOMPARE(jfif.left(5), QByteArray("JFIF\0", 5));
        QCOMPARE(quint8(jfif[5]), quint8(1)); // version 1.01
        QCOMPARE(quint8(jfif[6]), quint8(1));
        QCOMPARE(quint8(jfif[7]), quint8(1)); // dots per inch
        QCOMPARE(be16(jfif, 8), quint16(72));
        QCOMPARE(be16(jfif, 10), quint16(72));

        QMap<int, QList<quint8>> tables;
        QList<quint8> markers;
        for (const Segment& segment : segments) {
            markers << segment.marker;
            // One segment may hold several tables of 65 bytes, an information byte and 64 entries,
            // so this reads two tables alike from one segment or from two. For other markers the
            // condition is false at once.
            for (qsizetype at = 0; segment.marker == 0xdb && at < segment.body.size(); at += 65) {
                QCOMPARE(quint8(segment.body[at]) >> 4, 0); // 8-bit entries
                QList<quint8> natural(64);
                // Puts the entries back in rows: the third one in the file, i = 2, goes to
                // position 8, the start of the second row.
                for (int i = 0; i < 64; ++i)
                    natural[ZIGZAG[i]] = quint8(segment.body[at + 1 + i]);
                // The low four bits number the table: here 0 is used for luminance and 1 for
                // chrominance.
                tables[quint8(segment.body[at]) & 0x0f] = natural;
            }
        }
        // Any scaling of the tables would change entries, so equality pins the quality to 50. A
        // missing table gives an empty list and fails the comparison.
        QCOMPARE(tables.value(0), QList<quint8>(LUMINANCE, LUMINANCE + 64));
        QCOMPARE(tables.value(1), QList<quint8>(CHROMINANCE, CHROMINANCE + 64));

        QVERIFY(markers.contains(0xc0)); // baseline
        for (quint8 other : {0xc1, 0xc2, 0xc3, 0xc9, 0xca})
            QVERIFY(!markers.contains(other));
        // The frame holds the sample precision, height, width and component count, then three
        // bytes for each component. Height comes before width.
        const QByteArray frame = segments[markers.indexOf(0xc0)].body;
        QCOMPARE(quint8(frame[0]), quint8(8));
        QCOMPARE(be16(frame, 1), quint16(203));
        QCOMPARE(be16(frame, 3), quint16(360));
        QCOMPARE(quint8(frame[5]), quint8(3));
        // The second of a component's three bytes holds its horizontal and vertical sampling
        // factors. 0x11 for all three means colour is kept at full resolution; halved colour would
        // show as 0x22 in the first.
        for (int component = 0; component < 3; ++component)
            QCOMPARE(quint8(frame[6 + component * 3 + 1]), quint8(0x11));

        const QImage decoded = QImage::fromData(jpeg, "JPG");
        QCOMPARE(decoded.size(), source.size());
        // JPEG is lossy, so the points are chosen away from the jumps in blue. The 8 x 8 block
        // around 350,190 has x + y from 528 to 542, well between 512 and 768, and no hard edge
        // disturbs its colours.
        for (QPoint at : {QPoint(10, 10), QPoint(180, 100), QPoint(350, 190)}) {
            const QRgb expected = source.pixel(at);
            const QRgb got = decoded.pixel(at);
            QVERIFY2(qAbs(qRed(got) - qRed(expected)) < 16 && qAbs(qGreen(got) - qGreen(expected)) < 16 &&
                         qAbs(qBlue(got) - qBlue(expected)) < 16,
                     qPrintable(QString("at %1,%2").arg(at.x()).arg(at.y())));
        }
    }

    void pngHasOneIdatOfUnfilteredRowsAndPhys2834_data() {
        QTest::addColumn<QImage>("source");
        QTest::newRow("thumbnail") << gradient(360, 203);
        QTest::newRow("noise, far more than one default buffer") << noise(360, 203);
        QTest::newRow("tall and narrow") << gradient(40, 1500);
        QTest::newRow("one pixel") << gradient(1, 1);
    }
    void pngHasOneIdatOfUnfilteredRowsAndPhys2834() {
        QFETCH(QImage, source);
        const int width = source.width();
        const int height = source.height();
        const QByteArray png = CacheImageEncoder::encodePng(pixelsOf(source), width, height);
        QVERIFY(png.startsWith("\x89PNG\r\n\x1a\n"));

        const QList<Chunk> chunks = pngChunks(png);
        QByteArrayList types;
        for (const Chunk& chunk : chunks)
            types << chunk.type;
        // Comparing the whole list also rules out a second IDAT and any extra chunk. A single IDAT
        // means that its data is the complete zlib stream, which the unpacking below relies on.
        QCOMPARE(types, QByteArrayList({"IHDR", "pHYs", "IDAT", "IEND"}));

        const QByteArray header = chunks[0].data;
        QCOMPARE(be32(header, 0), quint32(width));
        QCOMPARE(be32(header, 4), quint32(height));
        QCOMPARE(quint8(header[8]), quint8(8));  // bits per channel
        QCOMPARE(quint8(header[9]), quint8(6));  // RGB with alpha
        QCOMPARE(quint8(header[12]), quint8(0)); // not interlaced

        const QByteArray phys = chunks[1].data;
        QCOMPARE(be32(phys, 0), quint32(2834));
        QCOMPARE(be32(phys, 4), quint32(2834));
        QCOMPARE(quint8(phys[8]), quint8(1)); // per metre

        // Each row is a filter byte followed by four bytes a pixel: 1441 bytes at a width of 360,
        // and 292523 for 203 rows.
        const qsizetype rowBytes = 1 + qsizetype(width) * 4;
        const QByteArray rows = inflate(chunks[2].data, quint32(rowBytes * height));
        QCOMPARE(rows.size(), rowBytes * height);
        for (int y = 0; y < height; ++y) {
            // Filter type 0 means the row is stored as it is, so its bytes can be compared with
            // the source directly.
            QCOMPARE(quint8(rows[y * rowBytes]), quint8(0));
            const char* rgba = rows.constData() + y * rowBytes + 1;
            for (int x = 0; x < width; x += 17) {
                const QRgb expected = source.pixel(x, y);
                // PNG stores red, green, blue, alpha, while the encoder is given alpha first, so
                // this also checks the reordering.
                const QRgb stored = qRgba(quint8(rgba[x * 4]), quint8(rgba[x * 4 + 1]),
                                          quint8(rgba[x * 4 + 2]), quint8(rgba[x * 4 + 3]));
                QCOMPARE(stored, expected);
            }
        }
    }

    void pngKeepsAlphaAsGiven() {
        QImage source(3, 1, QImage::Format_ARGB32);
        // Red under zero alpha has to survive. Premultiplying anywhere on the way would turn it
        // black.
        source.setPixel(0, 0, qRgba(255, 0, 0, 0));
        source.setPixel(1, 0, qRgba(10, 200, 30, 128));
        source.setPixel(2, 0, qRgba(1, 2, 3, 255));
        const QImage decoded = QImage::fromData(CacheImageEncoder::encodePng(pixelsOf(source), 3, 1), "PNG")
                                   .convertToFormat(QImage::Format_ARGB32);
        for (int x = 0; x < 3; ++x)
            QCOMPARE(decoded.pixel(x, 0), source.pixel(x, 0));
    }

    void pixelsThatDoNotFitTheSizeGiveNothing_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("bytes");
        // 10 x 10 pixels take 400 bytes, so this row and the next miss by one byte on either side.
        QTest::newRow("too few") << 10 << 10 << 399;
        QTest::newRow("too many") << 10 << 10 << 401;
        // Zero bytes are just what this size calls for, so a check of the byte count alone would
        // let it pass.
        QTest::newRow("no width") << 0 << 10 << 0;
        // The two signs cancel: -10 x -10 x 4 is 400, which matches the bytes given. The sides
        // have to be checked themselves.
        QTest::newRow("negative") << -10 << -10 << 400;
        // The byte count is right, but a JPEG frame stores each side in 16 bits, so 65535 is the
        // most it can hold.
        QTest::newRow("beyond JPEG's limit") << 70000 << 1 << 280000;
    }
    void pixelsThatDoNotFitTheSizeGiveNothing() {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, bytes);
        const QByteArray pixels(bytes, '\x7f');
        QVERIFY(CacheImageEncoder::encodeJpeg(pixels, width, height).isEmpty());
        // PNG stores its sides in 32 bits, so the widest row says nothing about encodePng.
        if (width < 70000)
            QVERIFY(CacheImageEncoder::encodePng(pixels, width, height).isEmpty());
    }

    void pixelsAreCopiedAsArgbRowAfterRow() {
        QImage source(2, 2, QImage::Format_ARGB32_Premultiplied);
        source.setPixel(0, 0, qRgba(0x11, 0x22, 0x33, 0xff));
        source.setPixel(1, 0, qRgba(0x44, 0x55, 0x66, 0xff));
        source.setPixel(0, 1, qRgba(0x77, 0x88, 0x99, 0xff));
        // The premultiplied values are stored as given and divided out by the copy: 0x40 is 64,
        // and 64 x 255 / 128 is 127.5, which comes out as 0x7f.
        source.setPixel(1, 1, qRgba(0x40, 0x20, 0x10, 0x80)); // premultiplied in, straight out
        // Longer than the 16 bytes of the picture, so the copy has to replace and shorten the
        // buffer, not append to it.
        QByteArray pixels("left over from the last picture");
        SaveImageMessage::copyPixels(source, pixels);
        QCOMPARE(pixels.toHex(), QByteArray("ff112233ff445566ff778899807f4020"));
    }
};

QTEST_GUILESS_MAIN(tst_CacheImageEncoder)
#include "tst_CacheImageEncoder.moc"
