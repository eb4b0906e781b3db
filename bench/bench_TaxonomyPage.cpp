// A taxonomy screen's page change with every thumbnail in the picture cache: from the tap on a page
// button until the page's 30 reused tiles hold their new pictures, titles and records; the window's
// next drawing is counted apart.
#include "HomeFixture.h"
#include "QtBenchmarkMain.h"
#include "platform/Stage.h"
#include "platform/StageView.h"
#include "platform/Symbol.h"
#include "screens/TaxonomyScreen.h"
#include "taxonomies/TaxonomyType.h"
#include "workers/SaveImageMessage.h"
#include "workers/Worker1.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {
constexpr int PAGES = 2;
constexpr int WIDTH = 360;
constexpr int HEIGHT = 203;

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

// A different cached thumbnail for each record, so that every refill decodes a picture of its own.
TaxonomyPtr cachedTaxonomy() {
    auto taxonomy = std::make_shared<Taxonomy>();
    taxonomy->TYPE = TaxonomyType::CATEGORY;
    taxonomy->TITLE = QStringLiteral("Nature");
    Worker1 worker;
    for (int i = 0; i < PAGES * TaxonomyScreen::MaxPerPage; ++i) {
        QImage image(WIDTH, HEIGHT, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor::fromHsv(i * 6, 200, 220));
        QPainter(&image).drawEllipse(QPoint(i * 6, 100), 40, 30);
        QByteArray pixels;
        SaveImageMessage::copyPixels(image, pixels);
        worker.SaveImage(pixels, WIDTH, HEIGHT, QStringLiteral("2024_05_t%1.jpg").arg(i));
        taxonomy->VIDEOS << HomeFixture::record(i, QStringLiteral("2024/05/t%1.jpg").arg(i), 0, 0,
                                                QStringLiteral("Video number %1 of the page").arg(i));
    }
    return taxonomy;
}

void waitForThePage(const TaxonomyScreen& screen) {
    while (screen.isLoading())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}
} // namespace

static void BM_PageChangeFromTheCache(benchmark::State& state) {
    const QtMessageHandler previous = qInstallMessageHandler(quiet);
    HomeFixture home(QStringLiteral("http://127.0.0.1:9/"), int(state.range(0)),
                     int(state.range(0) * 16 / 9));
    TaxonomyScreen screen(cachedTaxonomy());
    home.stage()->root()->addChild(&screen);
    waitForThePage(screen);
    int page = 1;
    qint64 drawNs = 0;
    for (auto _ : state) {
        page = page % PAGES + 1;
        Symbol* button = screen.pBtnArray.at(page - 1);
        const QPointF at = button->mapToScene(button->contentBounds().center());
        home.stage()->pointerPress(at);
        home.stage()->pointerRelease(at);
        waitForThePage(screen);
        QElapsedTimer draw;
        draw.start();
        benchmark::DoNotOptimize(home.stage()->view()->grab());
        drawNs += draw.nsecsElapsed();
    }
    state.counters["then drawn ms"] =
        benchmark::Counter(double(drawNs) / 1e6, benchmark::Counter::kAvgIterations);
    home.stage()->root()->removeChild(&screen);
    qInstallMessageHandler(previous);
}
BENCHMARK(BM_PageChangeFromTheCache)->Arg(540)->Arg(1080)->Unit(benchmark::kMillisecond)->UseRealTime();

QT_BENCHMARK_MAIN()
