// A warm start: the app's own executable started as a fresh process, with the picture cache and
// storage of a start before, until its home screen has every section in; against the floor of any
// start, a fresh process that shows an empty window, paints it once and makes one request to the same
// server (zuv-start-floor), measured in the same repetitions ("x floor"). Both are timed from the
// process's start to the line it writes when done. Also the resident memory of each at that line, the
// processor time its user-interface thread has had by then, and whether the video library is mapped.
#include "ContentServerFixture.h"
#include "QtBenchmarkMain.h"
#include "TestPaths.h"
#include "utilities/StartReport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>

namespace {
constexpr int DONE_TIMEOUT_MS = 60000;
constexpr int WARM_UP_LINGER_MS = 2000;

struct StartFigures {
    double ms = 0;
    double residentMb = 0;
    double uiThreadMs = 0;
    bool videoLibraryMapped = false;
};

QByteArray procFile(qint64 pid, const char* name) {
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The main thread's time on a processor, from the scheduler's figures in nanoseconds.
double uiThreadMsOf(qint64 pid) {
    const QByteArray name = "task/" + QByteArray::number(pid) + "/schedstat";
    return procFile(pid, name.constData()).split(' ').first().toDouble() / 1e6;
}

double residentMbOf(qint64 pid) {
    for (const QByteArray& line : procFile(pid, "status").split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    return 0;
}

// Starts program and waits for its line doneLine; the process is ended once measured, or lingerMs later.
StartFigures timeToLine(const QString& program, const QStringList& arguments, const QByteArray& doneLine,
                        int lingerMs = 0) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QString::fromLatin1(StartReport::VARIABLE), QStringLiteral("1"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setStandardErrorFile(QProcess::nullDevice());
    StartFigures figures;
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    bool done = false;
    while (!done && process.waitForReadyRead(DONE_TIMEOUT_MS))
        while (!done && process.canReadLine())
            done = process.readLine().trimmed() == doneLine;
    figures.ms = double(clock.nsecsElapsed()) / 1e6;
    if (done) {
        figures.residentMb = residentMbOf(process.processId());
        figures.uiThreadMs = uiThreadMsOf(process.processId());
        figures.videoLibraryMapped = procFile(process.processId(), "maps").contains("libmpv");
    } else {
        figures.ms = -1;
    }
    if (lingerMs > 0)
        process.waitForFinished(lingerMs);
    process.kill();
    process.waitForFinished();
    return figures;
}

QString binary(const char* name) {
    return QString::fromUtf8(TestPaths::binDir) + "/" + QLatin1String(name);
}

StartFigures appStart(const ContentServerFixture& server, const QString& root, int lingerMs = 0) {
    return timeToLine(
        binary("zuv"),
        {"--path", server.baseUrl(), "--probe", server.probeUrl(), "--root", root, "--size", "540x960"},
        StartReport::HOME_COMPLETE, lingerMs);
}

StartFigures floorStart(const ContentServerFixture& server) {
    return timeToLine(binary("zuv-start-floor"), {server.probeUrl()}, "floor complete");
}
} // namespace

static void BM_WarmStartToCompleteHome(benchmark::State& state) {
    ContentServerFixture server;
    QTemporaryDir root;
    if (!server.start() || !root.isValid()) {
        state.SkipWithError("the sample content server did not start");
        return;
    }
    // The first start fills the picture cache, the second finds it full. Each stays on a while after its
    // report, as a user's would, so its image worker writes the last pictures it was given.
    for (int warm = 0; warm < 2; ++warm)
        if (appStart(server, root.path(), WARM_UP_LINGER_MS).ms < 0) {
            state.SkipWithError("the app did not report its home screen complete");
            return;
        }
    double startMs = 0;
    double uiThreadMs = 0;
    double floorMs = 0;
    double resident = 0;
    double floorResident = 0;
    bool videoLibraryMapped = false;
    for (auto _ : state) {
        // Paired: the floor and the start one after the other in each repetition.
        const StartFigures floor = floorStart(server);
        const StartFigures start = appStart(server, root.path());
        if (floor.ms < 0 || start.ms < 0) {
            state.SkipWithError("a process did not report that it was done");
            return;
        }
        floorMs += floor.ms;
        startMs += start.ms;
        uiThreadMs += start.uiThreadMs;
        resident = std::max(resident, start.residentMb);
        floorResident = std::max(floorResident, floor.residentMb);
        videoLibraryMapped = videoLibraryMapped || start.videoLibraryMapped;
        state.SetIterationTime(start.ms / 1e3);
    }
    const double n = double(state.iterations());
    state.counters["floor ms"] = floorMs / n;
    state.counters["x floor"] = startMs / std::max(floorMs, 1e-6);
    state.counters["UI thread ms"] = uiThreadMs / n;
    state.counters["resident MB"] = resident;
    state.counters["floor resident MB"] = floorResident;
    state.counters["libmpv mapped"] = videoLibraryMapped ? 1 : 0;
}
BENCHMARK(BM_WarmStartToCompleteHome)->Unit(benchmark::kMillisecond)->Iterations(10)->UseManualTime();

QT_BENCHMARK_MAIN()
