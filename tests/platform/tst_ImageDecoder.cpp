/*
 * Feeds the picture decoder bytes made in memory and compares the size of what comes back. The
 * helpers fill an image with white and encode it, so a row knows its result beforehand; an empty
 * QSize in a row stands for a null image. One test calls the synchronous decode, the other writes
 * the bytes to a temporary file and waits in the event loop for the answer of the asynchronous
 * form.
 */
#include "platform/ImageDecoder.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QObject>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace {
QByteArray encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QImage filled(int w, int h, QImage::Format format = QImage::Format_RGB32) {
    QImage image(w, h, format);
    image.fill(Qt::white);
    return image;
}
} // namespace

class tst_ImageDecoder : public QObject {
    Q_OBJECT

private slots:
    // What is decoded, at what size, and what is refused (a null image).
    void decodesWholePicturesAtTheirShownSize_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("maxWidth");
        QTest::addColumn<QSize>("decoded");

        const QByteArray jpeg = encoded(filled(1000, 563), "jpg");
        const QByteArray png = encoded(filled(640, 360), "png");
        QTest::newRow("jpeg, natural size") << jpeg << 0 << QSize(1000, 563);
        // The height is 563 * 360 / 1000 = 202.68, cut to 202 and not rounded up to 203.
        QTest::newRow("jpeg, reduced, height cut to whole pixels") << jpeg << 360 << QSize(360, 202);
        QTest::newRow("narrower than the width asked: as it is") << png << 800 << QSize(640, 360);
        QTest::newRow("jpeg with padding after its end")
            << jpeg + QByteArray(16, '\0') << 0 << QSize(1000, 563);
        // 100 * 360 / 8000 = 4.5, which is cut to 4.
        QTest::newRow("very wide, reduced") << encoded(filled(8000, 100), "jpg") << 360 << QSize(360, 4);
        QTest::newRow("at the bound")
            << encoded(filled(16, 4096, QImage::Format_Mono), "png") << 0 << QSize(16, 4096);

        QTest::newRow("jpeg cut short") << jpeg.left(jpeg.size() * 2 / 3) << 0 << QSize();
        // The last 12 bytes of a PNG are its IEND chunk: length, type and checksum, four bytes
        // each. The pixel data is still complete, yet the picture counts as cut short.
        QTest::newRow("png without its end") << png.left(png.size() - 12) << 0 << QSize();
        QTest::newRow("past the bound")
            << encoded(filled(16, 4097, QImage::Format_Mono), "png") << 0 << QSize();
        // The width of 100 is already under 360, so no reduction brings the height under the
        // bound. One bit per pixel keeps this image at 16 bytes a row.
        QTest::newRow("100 x 300000, not reduced by its width")
            << encoded(filled(100, 300000, QImage::Format_Mono), "png") << 360 << QSize();
        QTest::newRow("not a picture") << QByteArray("<html>") << 0 << QSize();
    }
    void decodesWholePicturesAtTheirShownSize() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, maxWidth);
        QFETCH(QSize, decoded);
        const QImage image = ImageDecoder::decode(bytes, maxWidth);
        QCOMPARE(image.isNull(), decoded.isEmpty());
        if (!image.isNull())
            QCOMPARE(image.size(), decoded);
    }

    // The stored-picture form: the same rules, with a file that cannot be read told apart from one that
    // holds no whole picture.
    void decodesAStoredPictureInOneAnswer_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("read");
        QTest::addColumn<QSize>("decoded");

        const QByteArray jpeg = encoded(filled(1000, 563), "jpg");
        QTest::newRow("jpeg, reduced") << jpeg << true << QSize(360, 202);
        QTest::newRow("cut short on disk") << jpeg.left(jpeg.size() / 2) << true << QSize();
        QTest::newRow("no such file") << QByteArray() << false << QSize();
    }
    void decodesAStoredPictureInOneAnswer() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, read);
        QFETCH(QSize, decoded);
        const QTemporaryDir folder;
        const QString path = folder.filePath("picture");
        // Without this step the path names nothing, which is the case of a file that cannot be
        // read.
        if (read) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }

        QObject context;
        int answers = 0;
        // The lambda holds references to locals of this function, so the wait below must see the
        // answer before they go. A failed QCOMPARE inside leaves only the lambda.
        ImageDecoder::decodeFileAsync(
            path, &context,
            [&](bool wasRead, const QImage& image, qint64 size, const QString& error) {
                ++answers;
                QCOMPARE(QThread::currentThread(), context.thread());
                QCOMPARE(wasRead, read);
                QCOMPARE(error.isEmpty(), read);
                QCOMPARE(size, read ? bytes.size() : 0);
                QCOMPARE(image.isNull(), decoded.isEmpty());
                if (!image.isNull())
                    QCOMPARE(image.size(), decoded);
            },
            360);
        // The answer may not come from within the call itself, only once the event loop runs.
        QCOMPARE(answers, 0);
        QTRY_COMPARE(answers, 1);
    }
};

QTEST_GUILESS_MAIN(tst_ImageDecoder)
#include "tst_ImageDecoder.moc"
