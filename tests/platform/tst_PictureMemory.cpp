#include "QueuedWork.h"
#include "platform/PictureMemory.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPainter>
#include <QPixmap>
#include <QTest>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>
#include <cerrno>
#include <climits>
#include <numeric>
#include <sys/mman.h>
#include <unistd.h>

namespace {
const qsizetype PAGE = sysconf(_SC_PAGESIZE);
constexpr QSize CAROUSEL(1000, 563);

qsizetype wholePages(qsizetype bytes) {
    return (bytes + PAGE - 1) / PAGE * PAGE;
}

// The pages from start that are in memory; -1 where any of them is not mapped at all.
qsizetype residentPages(const uchar* start, qsizetype bytes) {
    QList<unsigned char> pages(wholePages(bytes) / PAGE);
    if (mincore(const_cast<uchar*>(start), size_t(bytes), pages.data()) != 0)
        return errno == ENOMEM ? -1 : -2;
    return std::count_if(pages.begin(), pages.end(), [](unsigned char page) { return page & 1; });
}

bool isFreed(const uchar* start) {
    return residentPages(start, PAGE) == -1;
}

// What tells an image apart from the one QImage(size, format) gives, pixels aside.
void compareWithUsual(const QImage& image, QSize size, QImage::Format format) {
    const QImage usual(size, format);
    QCOMPARE(image.isNull(), usual.isNull());
    QCOMPARE(image.size(), usual.size());
    QCOMPARE(image.format(), usual.format());
    QCOMPARE(image.bytesPerLine(), usual.bytesPerLine());
    QCOMPARE(image.sizeInBytes(), usual.sizeInBytes());
    QCOMPARE(image.dotsPerMeterX(), usual.dotsPerMeterX());
    QCOMPARE(image.devicePixelRatio(), usual.devicePixelRatio());
}
} // namespace

class tst_PictureMemory : public QObject {
    Q_OBJECT

private slots:
    // A large picture is made over the ready block, whose pages are written before the picture is;
    // the pages it leaves are given back, and the next block is made at its size.
    void largePictureTakesTheReadyBlock() {
        QueuedWork work;
        PictureMemory memory(work.schedule());
        memory.prepareAhead();
        work.runAll();
        QCOMPARE(memory.readyBytes(), PictureMemory::FIRST_BYTES);

        const QImage image = memory.image(CAROUSEL, QImage::Format_RGB32);
        compareWithUsual(image, CAROUSEL, QImage::Format_RGB32);
        QCOMPARE(memory.readyBytes(), 0);
        const qsizetype used = wholePages(image.sizeInBytes());
        QCOMPARE(residentPages(image.constBits(), PictureMemory::FIRST_BYTES),
                 PictureMemory::FIRST_BYTES / PAGE);

        work.runAll();
        QCOMPARE(residentPages(image.constBits(), used), used / PAGE);
        QCOMPARE(residentPages(image.constBits() + used, PictureMemory::FIRST_BYTES - used), 0);
        QCOMPARE(memory.readyBytes(), used);
        const QImage next = memory.image(CAROUSEL, QImage::Format_RGB32);
        QCOMPARE(residentPages(next.constBits(), used), used / PAGE);
    }

    // Which pictures take the block, and the block ready after each: a smaller one is left to the
    // usual allocation, one too large too, and the next block is made at its size.
    void blockIsTakenByLargePicturesThatFit_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QImage::Format>("format");
        QTest::addColumn<bool>("inBlock");
        QTest::addColumn<qsizetype>("nextBlock");

        const qsizetype first = PictureMemory::FIRST_BYTES;
        QTest::newRow("as the carousel") << CAROUSEL << QImage::Format_RGB32 << true << wholePages(2252000);
        QTest::newRow("a megabyte") << QSize(512, 512) << QImage::Format_RGB32 << true << wholePages(1 << 20);
        QTest::newRow("all of the block")
            << QSize(1024, 1024) << QImage::Format_ARGB32_Premultiplied << true << first;
        QTest::newRow("8 bits, rows padded to whole words")
            << QSize(1021, 1100) << QImage::Format_Grayscale8 << true << wholePages(1024 * 1100);
        QTest::newRow("just under a megabyte: left alone")
            << QSize(511, 512) << QImage::Format_RGB32 << false << first;
        QTest::newRow("a thumbnail") << QSize(360, 203) << QImage::Format_RGB32 << false << first;
        QTest::newRow("no rows") << QSize(4096, 0) << QImage::Format_RGB32 << false << first;
        QTest::newRow("too large to count")
            << QSize(INT_MAX, INT_MAX) << QImage::Format_RGB32 << false << first;
        QTest::newRow("larger than the block")
            << QSize(1500, 1000) << QImage::Format_RGB32 << false << wholePages(6000000);
    }
    void blockIsTakenByLargePicturesThatFit() {
        QFETCH(QSize, size);
        QFETCH(QImage::Format, format);
        QFETCH(bool, inBlock);
        QFETCH(qsizetype, nextBlock);
        QueuedWork work;
        PictureMemory memory(work.schedule());
        memory.prepareAhead();
        work.runAll();

        const QImage image = memory.image(size, format);
        compareWithUsual(image, size, format);
        if (inBlock)
            QCOMPARE(residentPages(image.constBits(), image.sizeInBytes()),
                     wholePages(image.sizeInBytes()) / PAGE);
        work.runAll();
        QCOMPARE(memory.readyBytes(), nextBlock);
    }

    // Asked for while no block is ready, a picture is allocated as usual, and the next one finds a block.
    void noBlockReadyMeansTheUsualAllocation() {
        QueuedWork work;
        PictureMemory memory(work.schedule());
        const QImage image = memory.image(CAROUSEL, QImage::Format_RGB32);
        compareWithUsual(image, CAROUSEL, QImage::Format_RGB32);

        work.runAll();
        QCOMPARE(memory.readyBytes(), wholePages(image.sizeInBytes()));
    }

    // An image over a block is drawn on, copied, converted and shown as any other, and its block is
    // freed with its last copy.
    void imageOverABlockBehavesAsAnyOther() {
        QueuedWork work;
        PictureMemory memory(work.schedule());
        memory.prepareAhead();
        work.runAll();
        QImage image = memory.image(CAROUSEL, QImage::Format_RGB32);
        const uchar* const block = image.constBits();
        image.fill(QColor("#009cff"));

        QImage copy = image;
        {
            QPainter painter(&copy);
            painter.fillRect(0, 0, 10, 10, Qt::black);
        }
        QCOMPARE(copy.pixelColor(5, 5), QColor(Qt::black));
        QCOMPARE(image.pixelColor(5, 5), QColor("#009cff"));
        QVERIFY(copy.constBits() != block);
        QCOMPARE(QPixmap::fromImage(image).toImage(), image);
        QCOMPARE(image.convertToFormat(QImage::Format_ARGB32_Premultiplied).pixelColor(999, 562),
                 QColor("#009cff"));
        QImage converted = image;
        converted.convertTo(QImage::Format_RGB888);
        QCOMPARE(converted.pixelColor(0, 0), QColor("#009cff"));

        QImage second = image;
        image = QImage();
        QVERIFY(!isFreed(block));
        second = QImage();
        QVERIFY(isFreed(block));
        QCOMPARE(copy.pixelColor(999, 562), QColor("#009cff"));
    }

    // Pictures asked for on many threads at once each have memory of their own.
    void eachPictureHasItsOwnMemory() {
        PictureMemory memory([](std::function<void()> work) { QThreadPool::globalInstance()->start(work); });
        memory.prepareAhead();
        constexpr int THREADS = 6;
        constexpr int PICTURES = 6;
        QList<int> threads(THREADS);
        std::iota(threads.begin(), threads.end(), 0);
        QThreadPool askers;
        askers.setMaxThreadCount(THREADS);
        const QList<QList<QImage>> made =
            QtConcurrent::blockingMapped(&askers, threads, [&memory](int thread) {
                QList<QImage> images;
                for (int i = 0; i < PICTURES; ++i) {
                    images.append(memory.image(QSize(512, 512), QImage::Format_RGB32));
                    images.last().fill(QColor::fromRgb(thread, i, 7).rgb());
                }
                return images;
            });
        QThreadPool::globalInstance()->waitForDone();
        for (int thread = 0; thread < THREADS; ++thread)
            for (int i = 0; i < PICTURES; ++i) {
                const QImage& image = made[thread][i];
                QCOMPARE(image.pixel(0, 0), QColor::fromRgb(thread, i, 7).rgb());
                QCOMPARE(image.pixel(511, 511), QColor::fromRgb(thread, i, 7).rgb());
            }
    }
};

QTEST_MAIN(tst_PictureMemory)
#include "tst_PictureMemory.moc"
