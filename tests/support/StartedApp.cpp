/*
 * Starts a Main on a virtual clock while the answers of the server and the probe arrive in real
 * time, and keeps the two in step. watchReports counts the connectivity reports and notes the
 * virtual time of the latest; advance uses both to stop where the next poll is due. waitForReport
 * and waitForInterface run the event loop without moving the virtual clock.
 */
#include "StartedApp.h"

#include "CatalogueState.h"
#include "GlobalVarContainer.h"
#include "Main.h"
#include "MainInterface.h"
#include "TestPaths.h"
#include "ZUVEvent.h"
#include "platform/FileRoots.h"
#include "platform/ReachabilityMonitor.h"
#include "platform/Settings.h"
#include "platform/Stage.h"
#include "platform/SymbolLibrary.h"
#include "platform/SystemInfo.h"
#include "platform/Ticker.h"
#include "utilities/ConnectionMonitor.h"
#include "utilities/DataManager.h"

#include <QProcessEnvironment>
#include <QTest>
#include <algorithm>

namespace {
// ANSWER_WAIT_MS and ANSWER_STEP_MS are real time, STEP_MS and WAIT_STEP_MS virtual time.
constexpr int ANSWER_WAIT_MS = 20000;
constexpr double STEP_MS = 100;
constexpr double WAIT_STEP_MS = 250;
constexpr int ANSWER_STEP_MS = 10;
} // namespace

StartedApp::StartedApp(const QString& runtime, const QString& path, const QString& probe,
                       const QString& root) {
    Ticker::instance().useVirtualTime();
    SymbolLibrary::setFolder(QString(TestPaths::binDir) + "/data/art");
    Settings::setCurrent(Settings::load({"zuv", "--path", path, "--probe", probe}, QProcessEnvironment()));
    resetGlobalState();
    GlobalVarContainer::PATH = path;
    FileRoots::placeUnder(root);
    SystemInfo::setRuntimeVersion(runtime);

    // Settings, base URL, file roots and runtime version are set by now, before Main is
    // constructed.
    m_stage = std::make_unique<Stage>(QSize(1, 1));
    m_main = new Main(m_stage.get());
    m_stage->root()->addChild(m_main);
    // The real size comes only once Main is on the stage, so it arrives as a change from 1 x 1.
    m_stage->resize({540, 960});
    watchReports();
}

StartedApp::~StartedApp() {
    m_stage.reset();
    resetGlobalState();
}

// Main hears "Config Loaded" first and builds the watch; the first report comes later, over the network.
void StartedApp::watchReports() {
    GlobalVarContainer::DATAMANAGER->addEventListener(ZUVEvent::CONFIG_LOADED, this, [this](Event&) {
        GlobalVarContainer::NET_MONITOR->addEventListener(ZUVEvent::NET_STATUS_CHANGED, this, [this](Event&) {
            ++m_reports;
            m_lastReportAt = Ticker::instance().now();
        });
    });
}

bool StartedApp::waitForReport() {
    // Compared with the count at the call, so an earlier report does not end the wait.
    const int before = m_reports;
    return QTest::qWaitFor([&] { return m_reports > before; }, ANSWER_WAIT_MS);
}

bool StartedApp::waitForInterface() {
    return QTest::qWaitFor([] { return GlobalVarContainer::MAIN_INTERFACE != nullptr; }, ANSWER_WAIT_MS);
}

bool StartedApp::askProbeNow() {
    ReachabilityMonitor* monitor = GlobalVarContainer::NET_MONITOR->reachabilityMonitor();
    monitor->stop();
    monitor->start();
    return waitForReport();
}

bool StartedApp::advance(double ms) {
    Ticker& ticker = Ticker::instance();
    const double end = ticker.now() + ms;
    while (ticker.now() < end) {
        // The last step is cut to fit: 250 ms pass as 100, 100 and 50.
        ticker.advance(std::min(STEP_MS, end - ticker.now()));
        // Before the first report there is no time to count from. With a report at 3000 and an
        // interval of 10000, the clock stops at the first step that reaches 13000.
        const bool pollDue =
            m_reports > 0 && ticker.now() >= m_lastReportAt + ConnectionMonitor::POLL_INTERVAL_MS;
        // The report that ends the wait also renews m_lastReportAt, so the next poll is due a full
        // interval later.
        if (pollDue && !waitForReport())
            return false;
    }
    return true;
}

bool StartedApp::advanceUntilInterface(double ms) {
    const double end = Ticker::instance().now() + ms;
    while (!GlobalVarContainer::MAIN_INTERFACE) {
        if (Ticker::instance().now() >= end)
            return false;
        // Real time for answers to come in; the interface may appear here, and then the clock is
        // not moved.
        QTest::qWait(ANSWER_STEP_MS);
        if (!GlobalVarContainer::MAIN_INTERFACE && !advance(WAIT_STEP_MS))
            return false;
    }
    return true;
}
