// One large video through the download queue: its speed, and how far the process's resident memory rises
// above its idle figure while it runs. Needs a sample server serving a large file; scripts/
// measure-download.sh makes one and runs this (the normal build never makes the file).
#include "GlobalVarContainer.h"
#include "Main.h"
#include "TestPaths.h"
#include "ZUVEvent.h"
#include "platform/FileRoots.h"
#include "platform/Stage.h"
#include "platform/SymbolLibrary.h"
#include "utilities/DataManager.h"
#include "utilities/DownloadQueue.h"
#include "utilities/DownloadQueueEvent.h"
#include "utilities/LocalFiles.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {
using G = GlobalVarContainer;

// Both constants hold the names of environment variables, not addresses. BM_DownloadLargeVideo
// skips itself when the video's address is empty or the server's variable is unset.
const char* VIDEO_URL = "ZUV_BENCH_VIDEO_URL";
const char* SERVER_URL = "ZUV_BENCH_SERVER_URL";

// A figure of /proc/self/status in kB ("VmRSS", "VmHWM").
double statusKb(const QByteArray& name) {
    // Answers -1 when the file can't be opened or has no such figure.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The colon is part of the match, so a name that only begins another name finds nothing. From
    // "VmRSS:   81920 kB" the cut leaves "81920 kB", and its first word gives 81920.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(name + ':'))
            return line.mid(name.size() + 1).trimmed().split(' ').first().toDouble();
    return -1;
}

// The peak resident size starts again from the present one.
void resetPeakMemory() {
    // On Linux, writing 5 here sets VmHWM back to the current resident size. Without it, the peak
    // of one iteration would carry over into the next.
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (clearRefs.open(QIODevice::WriteOnly))
        clearRefs.write("5");
}

// Blocks until CONFIG_LOADED arrives. The event has to come while the loop runs, because a quit()
// before exec() has no effect.
void setUpStorage(DataManager& data) {
    QEventLoop loop;
    data.addEventListener(ZUVEvent::CONFIG_LOADED, &loop, [&loop](Event&) { loop.quit(); });
    data.CheckBaseStorage();
    loop.exec();
    // The listener is tied to the local loop, while data lives on in the caller, so it is taken
    // off before the loop goes.
    data.removeEventListener(ZUVEvent::CONFIG_LOADED, &loop);
}

// Downloads the video once into a fresh storage folder; answers the bytes stored, 0 when it failed.
qint64 downloadOnce(const VideoDataPtr& vd) {
    // Declared first and so destroyed last: the folder is deleted only after the queue and the
    // data manager are gone.
    QTemporaryDir root;
    FileRoots::placeUnder(root.path());
    DataManager data;
    G::DATAMANAGER = &data;
    setUpStorage(data);

    DownloadQueue queue;
    QEventLoop loop;
    // Success and failure both end the same loop; this flag tells them apart afterwards.
    bool stored = false;
    queue.addEventListener(ZUVEvent::DOWNLOAD_COMPLETE, &loop, [&](Event&) {
        stored = true;
        loop.quit();
    });
    queue.addEventListener(DownloadQueueEvent::DOWNLOAD_FAILED, &loop, [&](Event&) { loop.quit(); });
    queue.AddToQueue(vd, LocalFiles::videoFile(vd->FILENAME));
    loop.exec();
    // The size is read before the locals are destroyed, while the temporary folder still holds the
    // file.
    return stored ? QFileInfo(LocalFiles::videoFile(vd->FILENAME)).size() : 0;
}

void BM_DownloadLargeVideo(benchmark::State& state) {
    const QString address = qEnvironmentVariable(VIDEO_URL);
    if (address.isEmpty() || !qEnvironmentVariableIsSet(SERVER_URL)) {
        state.SkipWithError("needs a server with a large file: run scripts/measure-download.sh");
        return;
    }
    G::PATH = qEnvironmentVariable(SERVER_URL);
    const auto vd = std::make_shared<VideoData>(QJsonObject{{"id", 1},
                                                            {"title", "Large"},
                                                            {"video_asset", address},
                                                            {"_thumbnail_id", "2024/05/thumb-wide-01.jpg"}});

    // idleKb is taken anew in each iteration, so the last one is reported, while peakKb keeps the
    // largest rise, each measured from its own idle figure. An idle 81920 kB and a peak of 94208
    // kB give a rise of 12288 kB, reported as 12 MB.
    double idleKb = 0;
    double peakKb = 0;
    qint64 bytes = 0;
    for (auto _ : state) {
        // Reading /proc stays outside the timing; the storage set-up inside downloadOnce is part
        // of it.
        state.PauseTiming();
        idleKb = statusKb("VmRSS");
        resetPeakMemory();
        state.ResumeTiming();
        const qint64 stored = downloadOnce(vd);
        if (stored == 0) {
            state.SkipWithError("the download failed");
            return;
        }
        bytes += stored;
        state.PauseTiming();
        peakKb = std::max(peakKb, statusKb("VmHWM") - idleKb);
        state.ResumeTiming();
    }
    state.counters["idle_rss_MB"] = idleKb / 1024;
    state.counters["peak_rise_MB"] = peakKb / 1024;
    state.SetBytesProcessed(bytes);
}
// Wall time is the measure because the thread mostly waits in the event loop; the bytes per second
// follow from it too.
BENCHMARK(BM_DownloadLargeVideo)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
} // namespace

int main(int argc, char** argv) {
    // Must come before QApplication, which picks its platform plugin when it is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SymbolLibrary::setFolder(QString(TestPaths::binDir) + "/data/art");
    FileRoots::setApplicationFolder(QString(TestPaths::binDir) + "/data");
    Stage stage(QSize(540, 960));
    auto* main = new Main(&stage);
    stage.root()->addChild(main);
    G::MainBase = main;

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
