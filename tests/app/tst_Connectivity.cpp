#include "ContentServerFixture.h"
#include "GlobalVarContainer.h"
#include "Main.h"
#include "MainInterface.h"
#include "StartedApp.h"
#include "platform/DisplayEvent.h"
#include "platform/Stage.h"
#include "platform/Symbol.h"
#include "screens/DownloadsScreen.h"
#include "taxonomies/Taxonomy.h"
#include "utilities/ConnectionMonitor.h"

#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// The connectivity watch and the mode changes of the start-up object, against the sample server's
// probe switched off and on, on virtual time.
class tst_Connectivity : public QObject {
    Q_OBJECT
    ContentServerFixture m_server;
    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<StartedApp> m_app;

    void startApp(const QString& runtime = "DESKTOP 6.4") {
        m_app =
            std::make_unique<StartedApp>(runtime, m_server.baseUrl(), m_server.probeUrl(), m_root->path());
    }
    static ConnectionMonitor* monitor() { return GlobalVarContainer::NET_MONITOR; }
    static MainInterface* ui() { return GlobalVarContainer::MAIN_INTERFACE; }
    // What the interface shows: "offline" in its offline mode, else the current screen's name.
    static QString shown() {
        if (ui()->isOffline())
            return "offline";
        return ui()->CURR_SCREEN ? ui()->CURR_SCREEN->name() : "none";
    }
    // Off the home screen, so that a change to the online mode shows.
    static void leaveHome() { ui()->ShowTaxonomyScreen(std::make_shared<Taxonomy>()); }
    static QPointer<DownloadsScreen> offlineList() {
        return ui()->isOffline() ? ui()->downloadsScreen : nullptr;
    }
    int requestsTo(const QString& target) const {
        const QStringList log = m_server.requestLog();
        return std::count_if(log.begin(), log.end(),
                             [&](const QString& line) { return line.contains(target); });
    }
    // Online, with the catalogue loaded and the interface faded in.
    bool startOnline(const QString& runtime = "DESKTOP 6.4") {
        startApp(runtime);
        return m_app->waitForInterface() && !GlobalVarContainer::VIDEOS.isEmpty() && m_app->advance(1100);
    }

private slots:
    void initTestCase() { QVERIFY(m_server.start()); }
    void init() {
        m_root = std::make_unique<QTemporaryDir>();
        QVERIFY(m_server.setProbe(true));
        m_server.clearFaults();
        m_server.clearLog();
    }
    void cleanup() { m_app.reset(); }

    void theProbeIsAskedEveryTenSecondsAfterTheFirstReport() {
        QVERIFY(startOnline());
        leaveHome();
        QVERIFY(monitor()->STATUS);
        QVERIFY(monitor()->GetStatus());
        const int reports = m_app->reports();
        QCOMPARE(reports, 1);
        QVERIFY(m_app->advance(8800)); // startOnline moved 1.1 s on after the report
        QCOMPARE(m_app->reports(), reports);
        QVERIFY(m_app->advance(100));
        QCOMPARE(m_app->reports(), reports + 1);
        QVERIFY(m_app->advance(10000));
        QCOMPARE(m_app->reports(), reports + 2);
        QCOMPARE(shown(), QString("TAXSCREEN"));
    }

    // The loss is seen at a regular poll; the probe is back 3 s later.
    void aThreeSecondLossChangesNoMode() {
        QVERIFY(startOnline());
        leaveHome();
        QVERIFY(m_server.setProbe(false));
        QVERIFY(m_app->advance(8900));
        QVERIFY(!monitor()->STATUS);
        QVERIFY(!monitor()->GetStatus());
        QVERIFY(monitor()->NET_TIMER.running());
        QCOMPARE(shown(), QString("TAXSCREEN"));

        QVERIFY(m_app->advance(3000));
        QVERIFY(m_server.setProbe(true));
        QVERIFY(m_app->askProbeNow());
        QCOMPARE(shown(), QString("HOMESCREEN"));
        QVERIFY(monitor()->STATUS);
        QVERIFY(!monitor()->NET_TIMER.running());
        QCOMPARE(monitor()->NET_TIMER.currentCount(), 0);

        leaveHome();
        QVERIFY(m_app->advance(5000));
        QCOMPARE(shown(), QString("TAXSCREEN"));
    }

    void aSixSecondLossGoesOfflineAfterFiveSeconds() {
        QVERIFY(startOnline());
        leaveHome();
        QVERIFY(m_server.setProbe(false));
        QVERIFY(m_app->askProbeNow());
        QVERIFY(m_app->advance(4900));
        QCOMPARE(shown(), QString("TAXSCREEN"));
        QVERIFY(m_app->advance(100));
        QCOMPARE(shown(), QString("offline"));
        QVERIFY(!monitor()->NET_TIMER.running());

        // Reports that repeat the loss change nothing: the offline list is not built again.
        const QPointer<DownloadsScreen> list = offlineList();
        QVERIFY(m_app->askProbeNow());
        QVERIFY(m_app->advance(1000));
        QVERIFY(list && offlineList() == list);
        QVERIFY(m_server.setProbe(true));
        QVERIFY(m_app->askProbeNow());
        QCOMPARE(shown(), QString("HOMESCREEN"));
        leaveHome();
        QVERIFY(m_app->advance(10000));
        QCOMPARE(shown(), QString("TAXSCREEN"));
    }

    void anOfflineStartBuildsTheOfflineListAgainFiveSecondsLater() {
        QVERIFY(m_server.setProbe(false));
        startApp();
        QVERIFY(m_app->waitForInterface());
        QPointer<MainInterface> offline = GlobalVarContainer::MAIN_INTERFACE;
        QCOMPARE(requestsTo("taxonomy-api.php"), 0);
        QVERIFY(!monitor()->GetStatus());
        const QPointer<DownloadsScreen> first = offlineList();
        QVERIFY(first);
        QVERIFY(m_app->advance(4900));
        QVERIFY(offlineList() == first);
        QVERIFY(m_app->advance(100));
        const QPointer<DownloadsScreen> second = offlineList();
        QVERIFY(second && second != first);
        QVERIFY(m_app->advance(4000));
        QCOMPARE(GlobalVarContainer::MAIN_INTERFACE, offline.data());
        QVERIFY(offlineList() == second);
        QCOMPARE(requestsTo("taxonomy-api.php"), 0);
    }

    // Back online after an offline start: the launch picture comes back, the catalogue is loaded and a
    // new interface fades in. A loss while it loads changes nothing.
    void aConnectionAfterAnOfflineStartLoadsTheCatalogue() {
        QVERIFY(m_server.setProbe(false));
        startApp();
        QVERIFY(m_app->waitForInterface());
        QPointer<MainInterface> offline = GlobalVarContainer::MAIN_INTERFACE;
        const QPointer<DownloadsScreen> first = offlineList();
        QVERIFY(m_app->advance(6000));
        QVERIFY(offlineList() && offlineList() != first);
        Symbol* launch = m_app->main()->launchImage();
        QVERIFY(launch->parentNode() == nullptr);

        // The discarded interface is gone once the event loop has run: note what it shows as it leaves.
        QString leftWith;
        offline->addEventListener(DisplayEvent::REMOVED_FROM_STAGE, this, [&](Event&) {
            leftWith = offline->isOffline() ? "offline" : offline->CURR_SCREEN ? "a screen" : "nothing";
        });
        QVERIFY(m_server.setFault("taxonomy-api.php", "stall"));
        QVERIFY(m_server.setProbe(true));
        QVERIFY(m_app->advance(4000)); // the poll 10 s after the first report finds the probe
        QCOMPARE(leftWith, QString("nothing"));
        QVERIFY(GlobalVarContainer::MAIN_INTERFACE == nullptr);
        QVERIFY(offline.isNull());
        QCOMPARE(launch->parentNode(), m_app->main());
        QCOMPARE(m_app->main()->childAt(m_app->main()->numChildren() - 1), launch);
        QCOMPARE(launch->alpha(), 1.0);

        QVERIFY(m_server.setProbe(false));
        QVERIFY(m_app->askProbeNow());
        QVERIFY(m_app->advance(5000));
        QVERIFY(GlobalVarContainer::MAIN_INTERFACE == nullptr);

        QVERIFY(m_server.setProbe(true));
        QVERIFY(m_app->askProbeNow());
        QVERIFY(m_server.clearFaults());
        QVERIFY(m_app->waitForInterface());
        QVERIFY(!GlobalVarContainer::VIDEOS.isEmpty());
        QVERIFY(GlobalVarContainer::MAIN_INTERFACE != offline.data());
        QCOMPARE(shown(), QString("HOMESCREEN"));
        QCOMPARE(double(m_app->main()->pageCnt), Main::pageCount(GlobalVarContainer::TOTAL_POSTS) + 1);
        QVERIFY(m_app->advance(1100));
        QVERIFY(launch->parentNode() == nullptr);
    }

    // Away online, back offline: on a device the loss applies at once on return, and the watch's own
    // report applies it again 5 s after that report. The first activation compares nothing.
    void activation_data() {
        QTest::addColumn<QString>("runtime");
        QTest::addColumn<bool>("activatedBefore");
        // How many times the offline list has been built.
        QTest::addColumn<int>("atReturn");
        QTest::addColumn<int>("fiveSecondsLater");
        QTest::newRow("Android") << "AND 32,0" << true << 1 << 2;
        QTest::newRow("iOS") << "IOS 16,0" << true << 1 << 2;
        QTest::newRow("first activation") << "AND 32,0" << false << 0 << 1;
        QTest::newRow("desktop") << "DESKTOP 6.4" << true << 0 << 1;
    }
    void activation() {
        QFETCH(QString, runtime);
        QFETCH(bool, activatedBefore);
        QFETCH(int, atReturn);
        QFETCH(int, fiveSecondsLater);
        QVERIFY(startOnline(runtime));
        Stage* stage = m_app->stage();
        Main* main = m_app->main();
        const bool device = !runtime.startsWith("DESKTOP");
        const Stage::Quality startQuality = stage->quality();
        if (activatedBefore) {
            stage->activate();
            main->CURR_STATUS = false;
            stage->deactivate();
            QCOMPARE(main->CURR_STATUS, device);
            DisplayNode* top = main->childAt(main->numChildren() - 1);
            if (device) {
                QCOMPARE(top->width(), 1.0);
                QCOMPARE(top->height(), 1.0);
                QCOMPARE(top->alpha(), 0.0);
            } else {
                QCOMPARE(top, static_cast<DisplayNode*>(GlobalVarContainer::MAIN_INTERFACE));
            }
            QCOMPARE(stage->quality(), runtime.startsWith("AND") ? Stage::Quality::Medium : startQuality);
        }

        QVERIFY(m_server.setProbe(false));
        QVERIFY(m_app->askProbeNow());
        stage->activate();
        QCOMPARE(main->childAt(main->numChildren() - 1),
                 static_cast<DisplayNode*>(GlobalVarContainer::MAIN_INTERFACE));
        QCOMPARE(stage->quality(), runtime.startsWith("AND") ? Stage::Quality::Low : startQuality);
        const QPointer<DownloadsScreen> builtAtReturn = offlineList();
        QCOMPARE(builtAtReturn ? 1 : 0, atReturn);
        QVERIFY(m_app->advance(5000));
        QVERIFY(offlineList());
        QCOMPARE(atReturn + (offlineList() != builtAtReturn ? 1 : 0), fiveSecondsLater);
    }

    void aChangeWithoutAnInterfaceChangesNothing() {
        startApp();
        m_app->main()->NetStatusChange();
        QVERIFY(GlobalVarContainer::MAIN_INTERFACE == nullptr);
        QVERIFY(m_app->waitForInterface());
    }
};

QTEST_MAIN(tst_Connectivity)
#include "tst_Connectivity.moc"
