// The UI thread's drawing of one frame of the home screen, complete with its pictures from the sample
// content server: while its content scrolls, and while the carousel moves to its next slide, at a
// 540 x 960 and a 1080 x 1920 window. Each window size is measured in the same run, so the "x 540"
// ratios compare figures taken under the same load. Beside the wall time of each frame, the UI thread's
// own processor time ("cpu"), which a busy machine disturbs less.
//
// A scrolling frame draws the whole window. A carousel move changes only the carousel, so the view
// paints only its part: BM_CarouselMove lets the shown window paint what changed, through the view's own
// updates, as the app does; BM_CarouselMoveWholeWindow draws the whole window each frame, for reference.
#include "ContentServerFixture.h"
#include "GlobalVarContainer.h"
#include "Header.h"
#include "HomeFixture.h"
#include "MainInterface.h"
#include "QtBenchmarkMain.h"
#include "platform/Stage.h"
#include "platform/StageView.h"
#include "platform/Ticker.h"
#include "screens/DownloadsScreen.h"
#include "screens/HomeScreen.h"
#include "utilities/HeroCarousel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QJsonValue>
#include <QPixmap>
#include <QWidget>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <ctime>
#include <functional>

namespace {
using G = GlobalVarContainer;
constexpr int SCROLL_FRAMES = 120;

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

double share(QList<double> ms, double part) {
    std::sort(ms.begin(), ms.end());
    return ms.isEmpty() ? 0 : ms.at(qsizetype(part * double(ms.size() - 1)));
}

struct Frames {
    QList<double> ms;
    QList<double> cpuMs;
    double median() const { return share(ms, 0.5); }
    double p95() const { return share(ms, 0.95); }
    double cpuMedian() const { return share(cpuMs, 0.5); }
    void add(const Frames& other) {
        ms << other.ms;
        cpuMs << other.cpuMs;
    }
};

double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

void catalogue(const QString& server) {
    const QString picture = QStringLiteral("2024/05/thumb-small-0%1.jpg");
    for (int i = 0; i < 24; ++i)
        G::VIDEOS << HomeFixture::record(1000 + i, picture.arg(1 + i % 4), QList<double>{107, 2, 37}[i % 3],
                                         3 + i % 3,
                                         QStringLiteral("A featured video of the plant, number %1").arg(i));
    G::FEATURED_VIDEOS = G::VIDEOS.mid(0, 5);
    G::CATEGORIES = {
        {QJsonValue(107), "Documentaries"}, {QJsonValue(2), "Music"}, {QJsonValue(37), "Sports"}};
    for (int i = 0; i < 3; ++i)
        G::SEGMENTS << TaxonomyEntry(
            QJsonValue(3 + i), QStringLiteral("Segment %1").arg(i),
            server + QStringLiteral("wp-content/uploads/2024/04/segment-0%1.jpg").arg(i + 1));
}

void drawOneFrame(Stage* stage, Frames* frames = nullptr) {
    QElapsedTimer timer;
    timer.start();
    const double cpuStart = threadCpuMs();
    benchmark::DoNotOptimize(stage->view()->grab());
    if (frames) {
        frames->cpuMs << threadCpuMs() - cpuStart;
        frames->ms << double(timer.nsecsElapsed()) / 1e6;
    }
}

// Counts the paints the view's own updates bring.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* viewport) { viewport->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

// The event loop's passes that bring the changes of this frame to the window: the scene's changes reach
// the view in one, its update request paints them in the next. A frame that changed nothing paints
// nothing and is not counted.
void paintChanges(Stage* stage, const PaintCounter& paints, Frames* frames) {
    constexpr int PASSES = 3;
    const int before = paints.count;
    QElapsedTimer timer;
    timer.start();
    const double cpuStart = threadCpuMs();
    for (int i = 0; i < PASSES && paints.count == before; ++i)
        QCoreApplication::processEvents();
    benchmark::DoNotOptimize(stage);
    if (paints.count == before)
        return;
    frames->cpuMs << threadCpuMs() - cpuStart;
    frames->ms << double(timer.nsecsElapsed()) / 1e6;
}

// The home screen as the switcher shows it, every picture in and every fade over.
class ShownHome {
public:
    ShownHome(const ContentServerFixture& server, int width)
        : m_home(server.baseUrl(), width, width * 16 / 9) {
        catalogue(server.baseUrl());
        MainInterface* ui = m_home.ui();
        // The fixture's interface starts offline, on the downloads screen; online, the switcher shows
        // the home screen alone, with nothing drawn under it.
        if (ui->downloadsScreen)
            ui->removeChild(ui->downloadsScreen);
        screen = new HomeScreen();
        ui->home = screen;
        screen->setParent(ui);
        ui->addChild(screen);
        screen->setY(G::HEADER_HEIGHT);
        ui->addChild(ui->header);
        HomeFixture::waitFor([this] { return !screen->CONTENT_LOADING; }, 30000);
        Ticker::instance().advance(HomeScreen::FADE_SECONDS * 1000 + 100);
        drawOneFrame(stage());
    }
    Stage* stage() const { return m_home.stage(); }
    HomeScreen* screen;

private:
    HomeFixture m_home;
};

// Down the content and back up, a step each frame, as a fling moves it.
Frames scrollFrames(const ShownHome& shown) {
    DisplayNode* content = shown.screen->contentHolder;
    const double top = content->y();
    const double travel = shown.screen->contentHolder->contentBounds().height() * 0.5;
    Frames frames;
    for (int i = 0; i < SCROLL_FRAMES; ++i) {
        const double phase = double(i) / SCROLL_FRAMES;
        content->setY(top - travel * (phase < 0.5 ? 2 * phase : 2 - 2 * phase));
        Ticker::instance().advanceFrames(1);
        drawOneFrame(shown.stage(), &frames);
    }
    content->setY(top);
    return frames;
}

// The frames of the carousel's next automatic move, from the end of its dwell, each drawn by draw.
Frames carouselFrames(const ShownHome& shown, const std::function<void(Frames*)>& draw) {
    HeroCarousel* hero = shown.screen->hero;
    const int from = hero->currentSlide();
    Frames frames;
    for (int i = 0; i < 60 * 8 && hero->currentSlide() == from; ++i)
        Ticker::instance().advanceFrames(1);
    for (int i = 0; i < 60 * HeroCarousel::MOVE_SECONDS; ++i) {
        Ticker::instance().advanceFrames(1);
        draw(&frames);
    }
    return frames;
}

Frames carouselPaintedFrames(const ShownHome& shown) {
    Stage* stage = shown.stage();
    stage->show();
    const PaintCounter paints(stage->view()->viewport());
    // The first paint of the shown window draws all of it.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    return carouselFrames(shown, [&](Frames* frames) { paintChanges(stage, paints, frames); });
}

Frames carouselWholeWindowFrames(const ShownHome& shown) {
    return carouselFrames(shown, [&](Frames* frames) { drawOneFrame(shown.stage(), frames); });
}

void report(benchmark::State& state, const QString& what, const Frames& small, const Frames& large) {
    const std::string name = what.toStdString();
    state.counters[name + " 540 median ms"] = small.median();
    state.counters[name + " 1080 median ms"] = large.median();
    state.counters[name + " 1080 p95 ms"] = large.p95();
    state.counters[name + " x 540"] = large.median() / std::max(small.median(), 1e-6);
    state.counters[name + " 540 cpu ms"] = small.cpuMedian();
    state.counters[name + " 1080 cpu ms"] = large.cpuMedian();
}

void measure(benchmark::State& state, const std::function<Frames(const ShownHome&)>& frames,
             const QString& what) {
    const QtMessageHandler previous = qInstallMessageHandler(quiet);
    ContentServerFixture server;
    if (!server.start()) {
        state.SkipWithError("the sample content server did not start");
        return;
    }
    Frames small;
    Frames large;
    for (auto _ : state) {
        // Paired: the two sizes one after the other in each repetition.
        small.add(frames(ShownHome(server, 540)));
        large.add(frames(ShownHome(server, 1080)));
    }
    report(state, what, small, large);
    qInstallMessageHandler(previous);
}

void BM_HomeScroll(benchmark::State& state) {
    measure(state, scrollFrames, QStringLiteral("scroll"));
}
BENCHMARK(BM_HomeScroll)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_CarouselMove(benchmark::State& state) {
    measure(state, carouselPaintedFrames, QStringLiteral("carousel"));
}
BENCHMARK(BM_CarouselMove)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_CarouselMoveWholeWindow(benchmark::State& state) {
    measure(state, carouselWholeWindowFrames, QStringLiteral("carousel whole window"));
}
BENCHMARK(BM_CarouselMoveWholeWindow)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
} // namespace

QT_BENCHMARK_MAIN()
