// A warm start: the app made and shown until its home screen is complete, with the picture cache and
// storage of a start before; against the floor of any start, an empty window shown with one paint and
// one request to the same server, measured in the same run ("x floor"). Both are timed inside one
// process that is already up, so neither holds the process's own start. Also the process's resident
// memory once the home screen is complete, and whether the video library is mapped by then.
#include "CatalogueState.h"
#include "ContentServerFixture.h"
#include "GlobalVarContainer.h"
#include "MainInterface.h"
#include "QtBenchmarkMain.h"
#include "RunLoop.h"
#include "ZuvApplication.h"
#include "screens/HomeScreen.h"

#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QWidget>
#include <benchmark/benchmark.h>

namespace {
void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

bool homeComplete() {
    const MainInterface* ui = GlobalVarContainer::MAIN_INTERFACE;
    return ui && ui->home && !ui->home->CONTENT_LOADING;
}

double startToCompleteHome(const ContentServerFixture& server, const QString& root) {
    resetGlobalState();
    QElapsedTimer clock;
    clock.start();
    ZuvApplication app(Settings::load({"zuv", "--path", server.baseUrl(), "--probe", server.probeUrl(),
                                       "--root", root, "--size", "540x960"},
                                      QProcessEnvironment()));
    app.show();
    RunLoop::runUntil(homeComplete, 60000);
    return double(clock.nsecsElapsed()) / 1e6;
}

double emptyWindowWithOneGet(const ContentServerFixture& server) {
    QElapsedTimer clock;
    clock.start();
    QWidget window;
    window.resize(540, 960);
    window.show();
    benchmark::DoNotOptimize(window.grab());
    QNetworkAccessManager network;
    QNetworkReply* reply = network.get(QNetworkRequest(QUrl(server.probeUrl())));
    RunLoop::runUntil([reply] { return reply->isFinished(); });
    delete reply;
    return double(clock.nsecsElapsed()) / 1e6;
}

// Resident memory and whether libmpv is mapped, from the kernel's view of this process.
double residentMb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    return 0;
}

bool videoLibraryMapped() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libmpv");
}
} // namespace

static void BM_WarmStartToCompleteHome(benchmark::State& state) {
    const QtMessageHandler previous = qInstallMessageHandler(quiet);
    ContentServerFixture server;
    QTemporaryDir root;
    if (!server.start() || !root.isValid()) {
        state.SkipWithError("the sample content server did not start");
        return;
    }
    startToCompleteHome(server, root.path()); // fills the picture cache
    double startMs = 0;
    double floorMs = 0;
    double resident = 0;
    for (auto _ : state) {
        // Paired: the floor and the start one after the other in each repetition.
        floorMs += emptyWindowWithOneGet(server);
        const double ms = startToCompleteHome(server, root.path());
        startMs += ms;
        resident = std::max(resident, residentMb());
        state.SetIterationTime(ms / 1e3);
    }
    const double n = double(state.iterations());
    state.counters["floor ms"] = floorMs / n;
    state.counters["x floor"] = startMs / std::max(floorMs, 1e-6);
    state.counters["resident MB"] = resident;
    state.counters["libmpv mapped"] = videoLibraryMapped() ? 1 : 0;
    qInstallMessageHandler(previous);
}
BENCHMARK(BM_WarmStartToCompleteHome)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

QT_BENCHMARK_MAIN()
