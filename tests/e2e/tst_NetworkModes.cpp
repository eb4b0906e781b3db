#include "ContentServerFixture.h"
#include "EndToEnd.h"
#include "GlobalVarContainer.h"
#include "Header.h"
#include "Main.h"
#include "MainInterface.h"
#include "RunLoop.h"
#include "TestPaths.h"
#include "ZuvApplication.h"
#include "platform/Stage.h"
#include "platform/StageView.h"
#include "platform/Symbol.h"
#include "platform/Ticker.h"
#include "screens/DownloadsScreen.h"
#include "screens/HomeScreen.h"
#include "utilities/ConnectionMonitor.h"

#include <QDir>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
using EndToEnd::saveScreenshot;
using RunLoop::runFor;

// The whole app against the sample content server: the interface with its header comes up over the
// launch picture, and switching the server's probe off and on again moves it between its modes.
// Screenshots go under the build folder (e2e-screens/).
class tst_NetworkModes : public QObject {
    Q_OBJECT
    Ticker& ticker = Ticker::instance();
    ContentServerFixture server;
    QTemporaryDir root;

private slots:
    void initTestCase() {
        ticker.useVirtualTime();
        QVERIFY(server.start());
        QVERIFY(root.isValid());
    }

    void probeOffForMoreThanFiveSecondsGoesOfflineAndBack() {
        ZuvApplication app(
            Settings::load({"zuv", "--path", server.baseUrl(), "--aws", server.videoStoreUrl(), "--probe",
                            server.probeUrl(), "--root", root.path(), "--size", "540x960"},
                           QProcessEnvironment()));
        app.show();
        QTRY_VERIFY_WITH_TIMEOUT(GlobalVarContainer::MAIN_INTERFACE != nullptr, 20000);
        MainInterface* mi = GlobalVarContainer::MAIN_INTERFACE;
        Symbol* launch = app.main()->launchImage();
        QVERIFY(app.main()->childIndex(launch) < app.main()->childIndex(mi));
        QVERIFY(mi->header->isVisibleTo(mi) && mi->CURR_SCREEN == mi->home);
        runFor(500);
        QVERIFY(mi->alpha() > 0 && mi->alpha() < 1);
        QVERIFY(launch->parentNode() == app.main());
        runFor(600);
        QCOMPARE(mi->alpha(), 1.0);
        QVERIFY(launch->parentNode() == nullptr);
        HomeScreen* home = mi->home;
        saveScreenshot(app.stage(), "home-online");

        // The probe is asked every 10 s; a loss is passed on after 5 s.
        QVERIFY(server.setProbe(false));
        QVERIFY(runFor(10500, [] { return !GlobalVarContainer::NET_MONITOR->GetStatus(); }));
        runFor(4800);
        QVERIFY(!mi->isOffline());
        runFor(400);
        QVERIFY(mi->isOffline());
        QVERIFY(mi->CURR_SCREEN == mi->downloadsScreen && mi->downloadsScreen->IS_DOWNLOADS);
        QVERIFY(mi->header->wifi_icon->isVisible() && !mi->header->btn_search->isVisible());
        QVERIFY(!mi->header->btnBack->isVisible());
        saveScreenshot(app.stage(), "offline");

        // A recovery is passed on at once; with the catalogue loaded the same interface goes home.
        QVERIFY(server.setProbe(true));
        QVERIFY(runFor(10500, [mi] { return !mi->isOffline(); }));
        QCOMPARE(GlobalVarContainer::MAIN_INTERFACE, mi);
        QCOMPARE(mi->home, home);
        QVERIFY(mi->CURR_SCREEN == home && mi->header->btn_search->isVisible());
        QVERIFY(!mi->header->wifi_icon->isVisible());
        saveScreenshot(app.stage(), "online-again");
    }
};

QTEST_MAIN(tst_NetworkModes)
#include "tst_NetworkModes.moc"
