// How fast the player shows its first picture and how much of the UI thread a playing video takes.
//
//   FirstFrame/local, FirstFrame/loopback: from SimpleStageVideo::init to the first frame drawn and
//     painted in the window (desktop path, 540 x 960 window, 1280 x 720 clip, the file or the sample
//     server over loopback).
//   MpvCommandLine/local, MpvCommandLine/loopback: the mpv program on the same clip, the time of its
//     own first frame ("first video frame after restart shown" in its log, from its start).
//   UiThreadWhilePlaying/540, /1280: the UI thread's CPU time while a 720p clip plays in a window of
//     that width, per display frame (60 a second) and per video frame drawn, and the longest gap
//     between two display frames.
//   RepeatedStarts/local, RepeatedStarts/loopback: 1,000 starts one after another; the counter
//     "failures" counts those that showed no frame within 5 s.
//
// Run: build/bin/bench_VideoStart (offscreen; mpv and the sample server's media must be there).
#include "ContentServerFixture.h"
#include "PlayerBench.h"

#include "GlobalVarContainer.h"
#include "ZUVEvent.h"
#include "platform/MpvVideoStream.h"
#include "platform/Stage.h"
#include "platform/Ticker.h"
#include "platform/VideoConnection.h"
#include "utilities/SimpleStageVideo.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {
using G = GlobalVarContainer;
using PlayerBench::runUntil;
const QString CLIP = QStringLiteral("clip1_high.mp4");

QString localClip() {
    return QStringLiteral(ZUV_BIN_DIR "/content-server-media/video/") + CLIP;
}

// Started by main, before the benchmarks run.
ContentServerFixture* server = nullptr;

QString addressOf(int source) {
    return source == 0 ? localClip() : server->videoStoreUrl() + CLIP;
}

// A shown window with a desktop player, whose stream is kept for the measurement.
struct Window {
    Stage stage;
    std::unique_ptr<SimpleStageVideo> video;
    QPointer<MpvVideoStream> stream;

    explicit Window(QSize size) : stage(size) {
        G::MainStage = &stage;
        G::ScreenW = size.width();
        G::ScreenH = size.height();
        G::HEADER_HEIGHT = 0;
        G::OS_TYPE = QStringLiteral("DESKTOP");
        stage.show();
        VideoConnection::setStreamFactory([this](QObject* parent) {
            stream = new MpvVideoStream(parent);
            return stream.data();
        });
    }
    ~Window() {
        if (video)
            video->goClear();
        video.reset();
        VideoConnection::setStreamFactory({});
        G::MainStage = nullptr;
    }
    void play(const QString& address) {
        video = std::make_unique<SimpleStageVideo>(address, 0);
        video->init();
        stage.root()->addChild(video.get());
    }
};

void FirstFrame(benchmark::State& state) {
    const QString address = addressOf(int(state.range(0)));
    for (auto _ : state) {
        Window window({540, 960});
        if (!PlayerBench::timeFirstFrame(state, window.stage, window.stream, [&] { window.play(address); }))
            return;
    }
}
BENCHMARK(FirstFrame)
    ->Arg(0)
    ->Arg(1)
    ->ArgNames({"loopback"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

void MpvCommandLine(benchmark::State& state) {
    const QString address = addressOf(int(state.range(0)));
    QTemporaryDir dir;
    const QString logFile = dir.filePath("mpv.log");
    const QRegularExpression shown(
        QStringLiteral("^\\[\\s*([0-9.]+)\\].*first video frame after restart shown"));
    for (auto _ : state) {
        QFile::remove(logFile);
        QProcess mpv;
        mpv.start(QStringLiteral("mpv"),
                  {"--no-config", "--ao=null", "--vo=null", "--frames=1", "--log-file=" + logFile, address});
        if (!mpv.waitForFinished(30000)) {
            state.SkipWithError("mpv did not finish");
            return;
        }
        QFile log(logFile);
        double seconds = -1;
        if (log.open(QIODevice::ReadOnly))
            while (!log.atEnd() && seconds < 0)
                if (const auto match = shown.match(QString::fromUtf8(log.readLine())); match.hasMatch())
                    seconds = match.captured(1).toDouble();
        if (seconds < 0) {
            state.SkipWithError("mpv showed no frame");
            return;
        }
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(MpvCommandLine)
    ->Arg(0)
    ->Arg(1)
    ->ArgNames({"loopback"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

// Many starts one after another, each given 5 s to show its first frame (it takes well under 1 s): the
// count of those that showed none. Run it with other load on the machine too, e.g. several at once:
//   build/bin/bench_VideoStart --benchmark_filter=RepeatedStarts
void RepeatedStarts(benchmark::State& state) {
    const QString address = addressOf(int(state.range(0)));
    int failures = 0;
    for (auto _ : state) {
        Window window({540, 960});
        window.play(address);
        if (!runUntil([&] { return window.stream && !window.stream->frame().isNull(); }, 5000)) {
            ++failures;
            fprintf(stderr, "start %lld showed no frame (metadata %s)\n", (long long)state.iterations(),
                    window.video->VH > 0 ? "came" : "did not come");
        }
    }
    state.counters["starts"] = double(state.iterations());
    state.counters["failures"] = failures;
}
BENCHMARK(RepeatedStarts)
    ->Arg(0)
    ->Arg(1)
    ->ArgNames({"loopback"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1000);

void UiThreadWhilePlaying(benchmark::State& state) {
    const int width = int(state.range(0));
    for (auto _ : state) {
        Window window({width, 1280});
        window.play(localClip());
        if (!runUntil([&] { return window.stream && !window.stream->frame().isNull(); })) {
            state.SkipWithError("no frame");
            return;
        }
        int videoFrames = 0;
        QObject::connect(window.stream, &VideoStream::frameChanged, [&] { ++videoFrames; });
        const PlayerBench::UiLoad load = PlayerBench::measureUiLoad();
        state.SetIterationTime(load.busyMs / 1000);
        state.counters["ui_ms_per_display_frame"] = load.perDisplayFrame();
        state.counters["ui_ms_per_video_frame"] = videoFrames ? load.busyMs / videoFrames : 0;
        state.counters["longest_frame_gap_ms"] = load.longestGapMs;
        state.counters["video_frames"] = videoFrames;
        state.counters["display_frames"] = load.displayFrames;
    }
}
BENCHMARK(UiThreadWhilePlaying)
    ->Arg(540)
    ->Arg(1280)
    ->ArgNames({"width"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
} // namespace

int main(int argc, char** argv) {
    return PlayerBench::run(argc, argv, server);
}
