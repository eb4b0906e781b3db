// The image cache's costs: what the image worker does per picture (encode and write a 360 x 203
// thumbnail as JPEG and as PNG), what the user-interface thread does before handing a picture to it (copy
// the pixels into the command's buffer), how long a cached thumbnail takes to reach a view (alone, and a
// screenful asked at once), what decoding a JPEG costs (libjpeg into the image's rows against Qt's reader),
// and what decoding a very large picture costs.
#include "QtBenchmarkMain.h"
#include "TestPaths.h"
#include "platform/FileRoots.h"
#include "platform/ImageDecoder.h"
#include "utilities/CachedImage.h"
#include "utilities/ImageCacheFolder.h"
#include "utilities/LoadedImageEvent.h"
#include "workers/CacheImageEncoder.h"
#include "workers/SaveImageMessage.h"
#include "workers/Worker1.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

#include <sys/resource.h>

namespace {
constexpr int WIDTH = 360;
constexpr int HEIGHT = 203;

// A thumbnail as a view hands it over: drawn on opaque white, some detail to encode.
QImage thumbnail() {
    QImage image(WIDTH, HEIGHT, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, WIDTH, HEIGHT);
    gradient.setColorAt(0, QColor("#009cff"));
    gradient.setColorAt(1, QColor("#202830"));
    painter.fillRect(image.rect(), gradient);
    painter.setPen(Qt::white);
    for (int i = 0; i < 40; ++i)
        painter.drawEllipse(QPoint((i * 37) % WIDTH, (i * 53) % HEIGHT), 8 + i % 13, 5 + i % 7);
    return image;
}

QByteArray thumbnailPixels() {
    QByteArray pixels;
    SaveImageMessage::copyPixels(thumbnail(), pixels);
    return pixels;
}

QByteArray encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

double peakMemoryMB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024;
}

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

struct CacheFolder {
    QTemporaryDir root;
    CacheFolder() { FileRoots::setCacheFolder(root.path()); }
    ~CacheFolder() { FileRoots::setCacheFolder({}); }
};
} // namespace

static void BM_CopyPixelsToCommandBuffer(benchmark::State& state) {
    const QImage image = thumbnail();
    QByteArray buffer;
    for (auto _ : state) {
        SaveImageMessage::copyPixels(image, buffer);
        benchmark::DoNotOptimize(buffer.data());
    }
}
BENCHMARK(BM_CopyPixelsToCommandBuffer)->Unit(benchmark::kMicrosecond);

static void BM_EncodeJpeg(benchmark::State& state) {
    const QByteArray pixels = thumbnailPixels();
    for (auto _ : state)
        benchmark::DoNotOptimize(CacheImageEncoder::encodeJpeg(pixels, WIDTH, HEIGHT));
}
BENCHMARK(BM_EncodeJpeg)->Unit(benchmark::kMicrosecond);

static void BM_EncodePng(benchmark::State& state) {
    const QByteArray pixels = thumbnailPixels();
    for (auto _ : state)
        benchmark::DoNotOptimize(CacheImageEncoder::encodePng(pixels, WIDTH, HEIGHT));
}
BENCHMARK(BM_EncodePng)->Unit(benchmark::kMicrosecond);

// The worker's whole job for one command: encode, write under a temporary name, rename, answer.
static void BM_WorkerSaveImage(benchmark::State& state, const char* key) {
    CacheFolder folder;
    const QByteArray pixels = thumbnailPixels();
    Worker1 worker;
    const QtMessageHandler previous = qInstallMessageHandler(quiet);
    for (auto _ : state)
        worker.SaveImage(pixels, WIDTH, HEIGHT, key);
    qInstallMessageHandler(previous);
    state.counters["file bytes"] = double(QFileInfo(ImageCacheFolder::pathOf(key)).size());
}
BENCHMARK_CAPTURE(BM_WorkerSaveImage, jpeg, "2024_05_thumb.jpg")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_WorkerSaveImage, png, "2024_05_thumb.png")->Unit(benchmark::kMicrosecond);

// From SetImage to "Loaded_Image_Complete" for a thumbnail found in the cache; the user-interface
// thread's own share (the call, and showing the decoded picture) is counted apart.
static void BM_ShowCachedThumbnail(benchmark::State& state, const char* key) {
    CacheFolder folder;
    const QtMessageHandler previous = qInstallMessageHandler(quiet);
    Worker1().SaveImage(thumbnailPixels(), WIDTH, HEIGHT, key);
    qInstallMessageHandler(previous);
    const QString address =
        QString("http://127.0.0.1:9/wp-content/uploads/") + QString(key).replace('_', '/');
    qint64 uiThreadNs = 0;
    for (auto _ : state) {
        CachedImage view;
        QEventLoop loop;
        QElapsedTimer handler;
        view.addEventListener(LoadedImageEvent::LOADED_IMAGE_COMPLETE, &loop, [&](Event&) { loop.quit(); });
        handler.start();
        view.SetImage(address);
        uiThreadNs += handler.nsecsElapsed();
        loop.exec();
    }
    state.counters["SetImage call us"] =
        benchmark::Counter(double(uiThreadNs) / 1000, benchmark::Counter::kAvgIterations);
}
BENCHMARK_CAPTURE(BM_ShowCachedThumbnail, jpeg, "2024_05_thumb.jpg")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ShowCachedThumbnail, png, "2024_05_thumb.png")->Unit(benchmark::kMicrosecond);

// A screenful of cached thumbnails asked at once, as a home screen asks for them: from the first
// SetImage to the last "Loaded_Image_Complete", per thumbnail.
static void BM_ShowCachedScreenful(benchmark::State& state) {
    constexpr int TILES = 24;
    CacheFolder folder;
    const QtMessageHandler previous = qInstallMessageHandler(quiet);
    const QByteArray pixels = thumbnailPixels();
    QStringList addresses;
    for (int i = 0; i < TILES; ++i) {
        Worker1().SaveImage(pixels, WIDTH, HEIGHT, QString("2024_05_tile%1.jpg").arg(i));
        addresses << QString("http://127.0.0.1:9/wp-content/uploads/2024/05/tile%1.jpg").arg(i);
    }
    qInstallMessageHandler(previous);
    qint64 totalNs = 0;
    for (auto _ : state) {
        std::vector<std::unique_ptr<CachedImage>> views;
        QEventLoop loop;
        int shown = 0;
        QElapsedTimer clock;
        clock.start();
        for (const QString& address : addresses) {
            views.push_back(std::make_unique<CachedImage>());
            views.back()->addEventListener(LoadedImageEvent::LOADED_IMAGE_COMPLETE, &loop, [&](Event&) {
                if (++shown == TILES)
                    loop.quit();
            });
            views.back()->SetImage(address);
        }
        loop.exec();
        totalNs += clock.nsecsElapsed();
    }
    state.counters["per thumbnail us"] =
        benchmark::Counter(double(totalNs) / 1000 / TILES, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ShowCachedScreenful)->Unit(benchmark::kMicrosecond)->UseRealTime();

// One JPEG decoded whole, each way ImageDecoder has: a carousel picture of the sample server (1000 x 563)
// and a thumbnail as the picture cache holds it (360 x 203).
enum class JpegRoad { Direct, Reader };

QByteArray carouselPicture() {
    QFile file(QString(TestPaths::binDir) + "/content-server-media/uploads/2024/05/thumb-wide-01.jpg");
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

static void BM_DecodeJpeg(benchmark::State& state, JpegRoad road, bool carousel) {
    const QByteArray bytes =
        carousel ? carouselPicture() : CacheImageEncoder::encodeJpeg(thumbnailPixels(), WIDTH, HEIGHT);
    if (ImageDecoder::decode(bytes).isNull()) {
        state.SkipWithError("no picture to decode");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(road == JpegRoad::Direct ? ImageDecoder::decode(bytes)
                                                          : ImageDecoder::decodeWithReader(bytes, 0));
}
BENCHMARK_CAPTURE(BM_DecodeJpeg, carousel_direct, JpegRoad::Direct, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_DecodeJpeg, carousel_reader, JpegRoad::Reader, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_DecodeJpeg, thumbnail_direct, JpegRoad::Direct, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_DecodeJpeg, thumbnail_reader, JpegRoad::Reader, false)->Unit(benchmark::kMicrosecond);

// A PNG of 100 x 300,000 pixels, a few kilobytes as a server might send it, decoded for a view 360
// wide: the growth of the process's peak memory shows what the decode allocated.
static void BM_DecodeTallPng(benchmark::State& state) {
    QImage picture(100, 300000, QImage::Format_Mono);
    picture.fill(1);
    const QByteArray bytes = encoded(picture, "png");
    picture = {};
    const double before = peakMemoryMB();
    for (auto _ : state)
        benchmark::DoNotOptimize(ImageDecoder::decode(bytes, WIDTH));
    state.counters["file KB"] = double(bytes.size()) / 1024;
    state.counters["peak memory added MB"] = peakMemoryMB() - before;
}
BENCHMARK(BM_DecodeTallPng)->Unit(benchmark::kMicrosecond);

QT_BENCHMARK_MAIN()
