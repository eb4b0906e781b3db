#pragma once

#include "ContentServerFixture.h"
#include "platform/MpvVideoStream.h"
#include "platform/Stage.h"
#include "platform/StageView.h"
#include "platform/Ticker.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <ctime>
#include <functional>

// What the player benchmarks share: their main, waiting on the event loop, the UI thread's CPU time
// and the first frame painted.
namespace PlayerBench {

// Runs the event loop until done() or the limit; false at the limit.
inline bool runUntil(const std::function<bool()>& done, int limitMs = 20000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

// CPU time of the calling thread, in milliseconds.
inline double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Times one iteration from start() to the stream's first frame drawn and painted in the stage's window;
// false, with the iteration skipped, after 20 s without one.
inline bool timeFirstFrame(benchmark::State& state, Stage& stage, const QPointer<MpvVideoStream>& stream,
                           const std::function<void()>& start) {
    bool drawn = false;
    QMetaObject::Connection frames;
    QElapsedTimer clock;
    clock.start();
    start();
    const bool done = runUntil([&] {
        if (stream && !frames)
            frames = QObject::connect(stream, &VideoStream::frameChanged, [&] {
                stage.view()->viewport()->repaint();
                drawn = true;
            });
        return drawn;
    });
    QObject::disconnect(frames);
    if (!done) {
        state.SkipWithError("no frame within 20 s");
        return false;
    }
    state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    return true;
}

struct UiLoad {
    double busyMs = 0;
    int displayFrames = 0;
    double longestGapMs = 0;
    double perDisplayFrame() const { return displayFrames ? busyMs / displayFrames : 0; }
};

// The UI thread's CPU time over 2.5 s of the event loop, the display frames in it and the longest gap
// between two; eachFrame runs at every display frame with its number from 1.
inline UiLoad measureUiLoad(const std::function<void(int)>& eachFrame = {}) {
    UiLoad load;
    QElapsedTimer sinceFrame;
    sinceFrame.start();
    const auto frames = QObject::connect(&Ticker::instance(), &Ticker::frame, [&] {
        ++load.displayFrames;
        if (eachFrame)
            eachFrame(load.displayFrames);
        load.longestGapMs = std::max(load.longestGapMs, double(sinceFrame.nsecsElapsed()) / 1e6);
        sinceFrame.restart();
    });
    const double cpuBefore = threadCpuMs();
    QEventLoop loop;
    QTimer::singleShot(2500, &loop, &QEventLoop::quit);
    loop.exec();
    load.busyMs = threadCpuMs() - cpuBefore;
    QObject::disconnect(frames);
    return load;
}

// The benchmarks' main: offscreen unless told otherwise, with the sample content server started and
// kept in server while they run; prepare runs before them.
inline int run(int argc, char** argv, ContentServerFixture*& server,
               const std::function<void()>& prepare = {}) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ContentServerFixture contentServer;
    if (!contentServer.start()) {
        fprintf(stderr, "the sample content server did not start\n");
        return 1;
    }
    server = &contentServer;
    if (prepare)
        prepare();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace PlayerBench
