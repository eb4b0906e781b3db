// How fast the video page shows its video, and how much of the UI thread it takes while the video plays
// and the page scrolls.
//
//   TapToFirstFrame/loopback: from the building of the page, which is what a tap on a tile starts, to its
//     video's first frame drawn and painted in a 540 x 960 window (desktop path, 1280 x 720 clip from
//     the sample server over loopback). Compare with bench_VideoStart's MpvCommandLine/loopback, the mpv
//     program's own first frame of the same file.
//   UiThreadWhileScrolling/1080: the UI thread's CPU time per display frame while the clip plays on an
//     online page with its related grid in a 1080 x 1920 window and the page is dragged up and down
//     continuously, and the longest gap between two display frames.
//
// Run: build/bin/bench_VideoScreen (offscreen; the sample server's media must be there).
#include "ContentServerFixture.h"
#include "PlayerBench.h"
#include "TestPaths.h"

#include "GlobalVarContainer.h"
#include "VideoTile.h"
#include "ZUVEvent.h"
#include "platform/FileRoots.h"
#include "platform/MpvVideoStream.h"
#include "platform/ReachabilityMonitor.h"
#include "platform/Settings.h"
#include "platform/Stage.h"
#include "platform/SymbolLibrary.h"
#include "platform/Ticker.h"
#include "platform/VideoConnection.h"
#include "screens/VideoScreen.h"
#include "utilities/ConnectionMonitor.h"
#include "utilities/PhpUtility.h"
#include "utilities/SimpleStageVideo.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonObject>
#include <QPointer>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {
using G = GlobalVarContainer;
using PlayerBench::runUntil;
const QString CLIP = QStringLiteral("clip1_high.mp4");
const QStringList THUMBS = {"2024/05/thumb-wide-01.jpg", "2024/05/thumb-small-01.jpg",
                            "2024/06/thumb-tall-01.jpg", "2024/06/thumb-clear-01.png",
                            "2024/05/thumb-hd-01.jpg"};

// Started by main, before the benchmarks run.
ContentServerFixture* server = nullptr;

VideoDataPtr record(double id, int thumb) {
    return std::make_shared<VideoData>(QJsonObject{{"id", id},
                                                   {"title", QStringLiteral("Video %1").arg(id)},
                                                   {"video_asset", server->videoStoreUrl() + CLIP},
                                                   {"_thumbnail_id", THUMBS.at(thumb % THUMBS.size())},
                                                   {"category", 2},
                                                   {"segment", 8}});
}

// A shown window under a header, with the page's streams on libmpv and the window's state set as the
// start-up sets it.
struct Window {
    Stage stage;
    DisplayNode* content = new DisplayNode;
    QPointer<MpvVideoStream> stream;
    VideoScreen* page = nullptr;

    explicit Window(QSize size) : stage(size) {
        G::MainStage = &stage;
        G::ScreenW = size.width();
        G::ScreenH = size.height();
        G::HEADER_HEIGHT = 90 * size.width() / 540.0;
        G::OS_TYPE = QStringLiteral("DESKTOP");
        G::PATH = server->baseUrl();
        stage.root()->addChild(content);
        content->setY(G::HEADER_HEIGHT);
        stage.show();
        VideoConnection::setStreamFactory([this](QObject* parent) {
            stream = new MpvVideoStream(parent);
            return stream.data();
        });
    }
    ~Window() {
        if (page) {
            page->clearVideo();
            delete page;
        }
        VideoConnection::setStreamFactory({});
        G::MainStage = nullptr;
    }
    void open(const VideoDataPtr& vd) {
        page = new VideoScreen(vd);
        content->addChild(page);
    }
};

// A connectivity watch that has heard the probe answer.
void goOnline() {
    auto* monitor = new ConnectionMonitor();
    bool reported = false;
    monitor->addEventListener(ZUVEvent::NET_STATUS_CHANGED, &reported,
                              [&reported](Event&) { reported = true; });
    monitor->init();
    runUntil([&] { return reported; });
    monitor->removeEventListener(ZUVEvent::NET_STATUS_CHANGED, &reported);
    monitor->reachabilityMonitor()->stop();
    G::NET_MONITOR = monitor;
}

void goOffline() {
    delete G::NET_MONITOR;
}

void TapToFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        Window window({540, 960});
        if (!PlayerBench::timeFirstFrame(state, window.stage, window.stream,
                                         [&] { window.open(record(9001, 0)); }))
            return;
    }
}
BENCHMARK(TapToFirstFrame)
    ->Arg(1)
    ->ArgNames({"loopback"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

void UiThreadWhileScrolling(benchmark::State& state) {
    const int width = int(state.range(0));
    const QSize size(width, width * 16 / 9);
    goOnline();
    PhpUtility client;
    G::PHP_UTIL = &client;
    G::VIDEOS.clear();
    for (int i = 0; i < 21; ++i)
        G::VIDEOS << record(9100 + i, i);
    for (auto _ : state) {
        Window window(size);
        window.open(G::VIDEOS.first());
        VideoScreen* page = window.page;
        if (!runUntil([&] {
                return page->thumbArray.size() == VideoTile::RELATED_LIMIT && window.stream &&
                       !window.stream->frame().isNull();
            })) {
            state.SkipWithError("no grid or no frame");
            break;
        }
        // The pointer goes up and down the page, a step each display frame.
        const QPointF at(width / 2.0, size.height() * 0.8);
        window.stage.pointerPress(at);
        const PlayerBench::UiLoad load = PlayerBench::measureUiLoad([&](int frame) {
            const double dy = (frame / 60 % 2 == 0 ? -1 : 1) * (frame % 60) * 10.0;
            window.stage.pointerMove(at + QPointF(0, dy));
        });
        window.stage.pointerRelease(at);
        state.SetIterationTime(load.busyMs / 1000);
        state.counters["ui_ms_per_display_frame"] = load.perDisplayFrame();
        state.counters["longest_frame_gap_ms"] = load.longestGapMs;
        state.counters["display_frames"] = load.displayFrames;
        state.counters["content_y_at_end"] = page->vidHolder->y();
    }
    G::VIDEOS.clear();
    goOffline();
}
BENCHMARK(UiThreadWhileScrolling)
    ->Arg(1080)
    ->ArgNames({"width"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
} // namespace

int main(int argc, char** argv) {
    QTemporaryDir root;
    return PlayerBench::run(argc, argv, server, [&root] {
        SymbolLibrary::setFolder(QString(TestPaths::binDir) + "/data/art");
        FileRoots::placeUnder(root.path());
        Settings::setCurrent(Settings::load({"zuv", "--probe", server->probeUrl()}, QProcessEnvironment()));
    });
}
