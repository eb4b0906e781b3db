#include "ContentServerFixture.h"
#include "GlobalVarContainer.h"
#include "Main.h"
#include "MainInterface.h"
#include "StartedApp.h"
#include "platform/DisplayEvent.h"
#include "platform/Stage.h"
#include "platform/Symbol.h"
#include "utilities/ConnectionMonitor.h"

#include <QHash>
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
    // The mode changes each interface was asked for, read from its log lines.
    struct ModeChange {
        QPointer<MainInterface> interface;
        QString mode;
    };
    static inline QList<ModeChange> s_modeChanges;
    static inline QtMessageHandler s_previousHandler = nullptr;
    static void recordModeChanges(QtMsgType type, const QMessageLogContext& context, const QString& line) {
        static const QHash<QString, QString> modes{
            {"NET DISABLED", "disabled"}, {"NET ENABLED", "enabled"}, {"NET NEW", "new"}};
        if (modes.contains(line))
            s_modeChanges.append({GlobalVarContainer::MAIN_INTERFACE, modes.value(line)});
        s_previousHandler(type, context, line);
    }
    static QStringList modeChanges(MainInterface* interface = GlobalVarContainer::MAIN_INTERFACE) {
        QStringList modes;
        for (const ModeChange& change : s_modeChanges)
            if (change.interface && change.interface == interface)
                modes << change.mode;
        return modes;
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
    void initTestCase() {
        QVERIFY(m_server.start());
        s_previousHandler = qInstallMessageHandler(recordModeChanges);
    }
    void cleanupTestCase() { qInstallMessageHandler(s_previousHandler); }
    void init() {
        m_root = std::make_unique<QTemporaryDir>();
        QVERIFY(m_server.setProbe(true));
        m_server.clearFaults();
        m_server.clearLog();
        s_modeChanges.clear();
    }
    void cleanup() { m_app.reset(); }

    void theProbeIsAskedEveryTenSecondsAfterTheFirstReport() {
        QVERIFY(startOnline());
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
        QCOMPARE(modeChanges(), QStringList());
    }

    // The loss is seen at a regular poll; the probe is back 3 s later.
    void aThreeSecondLossChangesNoMode() {
        QVERIFY(startOnline());
        QVERIFY(m_server.setProbe(false));
        QVERIFY(m_app->advance(8900));
        QVERIFY(!monitor()->STATUS);
        QVERIFY(!monitor()->GetStatus());
        QVERIFY(monitor()->NET_TIMER.running());
        QCOMPARE(modeChanges(), QStringList());

        QVERIFY(m_app->advance(3000));
        QVERIFY(m_server.setProbe(true));
        QVERIFY(m_app->askProbeNow());
        QCOMPARE(modeChanges(), QStringList{"enabled"});
        QVERIFY(monitor()->STATUS);
        QVERIFY(!monitor()->NET_TIMER.running());
        QCOMPARE(monitor()->NET_TIMER.currentCount(), 0);

        QVERIFY(m_app->advance(5000));
        QCOMPARE(modeChanges(), QStringList{"enabled"});
    }

    void aSixSecondLossGoesOfflineAfterFiveSeconds() {
        QVERIFY(startOnline());
        QVERIFY(m_server.setProbe(false));
        QVERIFY(m_app->askProbeNow());
        QVERIFY(m_app->advance(4900));
        QCOMPARE(modeChanges(), QStringList());
        QVERIFY(m_app->advance(100));
        QCOMPARE(modeChanges(), QStringList{"disabled"});
        QVERIFY(!monitor()->NET_TIMER.running());

        // Reports that repeat the loss change nothing.
        QVERIFY(m_app->askProbeNow());
        QVERIFY(m_app->advance(1000));
        QCOMPARE(modeChanges(), QStringList{"disabled"});
        QVERIFY(m_server.setProbe(true));
        QVERIFY(m_app->askProbeNow());
        QCOMPARE(modeChanges(), QStringList({"disabled", "enabled"}));
        QVERIFY(m_app->advance(10000));
        QCOMPARE(modeChanges(), QStringList({"disabled", "enabled"}));
    }

    void anOfflineStartBuildsTheOfflineListAgainFiveSecondsLater() {
        QVERIFY(m_server.setProbe(false));
        startApp();
        QVERIFY(m_app->waitForInterface());
        QPointer<MainInterface> offline = GlobalVarContainer::MAIN_INTERFACE;
        QCOMPARE(requestsTo("taxonomy-api.php"), 0);
        QVERIFY(!monitor()->GetStatus());
        QVERIFY(m_app->advance(4900));
        QCOMPARE(modeChanges(), QStringList());
        QVERIFY(m_app->advance(100));
        QCOMPARE(modeChanges(), QStringList{"disabled"});
        QVERIFY(m_app->advance(4000));
        QCOMPARE(GlobalVarContainer::MAIN_INTERFACE, offline.data());
        QCOMPARE(modeChanges(), QStringList{"disabled"});
        QCOMPARE(requestsTo("taxonomy-api.php"), 0);
    }

    // Back online after an offline start: the launch picture comes back, the catalogue is loaded and a
    // new interface fades in. A loss while it loads changes nothing.
    void aConnectionAfterAnOfflineStartLoadsTheCatalogue() {
        QVERIFY(m_server.setProbe(false));
        startApp();
        QVERIFY(m_app->waitForInterface());
        QPointer<MainInterface> offline = GlobalVarContainer::MAIN_INTERFACE;
        QVERIFY(m_app->advance(6000));
        QCOMPARE(modeChanges(offline), QStringList{"disabled"});
        Symbol* launch = m_app->main()->launchImage();
        QVERIFY(launch->parentNode() == nullptr);

        // The discarded interface is gone once the event loop has run: note what it was asked as it leaves.
        QStringList leftWith;
        offline->addEventListener(DisplayEvent::REMOVED_FROM_STAGE, this,
                                  [&](Event&) { leftWith = modeChanges(offline); });
        QVERIFY(m_server.setFault("taxonomy-api.php", "stall"));
        QVERIFY(m_server.setProbe(true));
        QVERIFY(m_app->advance(4000)); // the poll 10 s after the first report finds the probe
        QCOMPARE(leftWith, QStringList({"disabled", "new"}));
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
        QCOMPARE(modeChanges(), QStringList());
        QCOMPARE(m_app->main()->pageCnt, Main::pageCount(GlobalVarContainer::TOTAL_POSTS) + 1);
        QVERIFY(m_app->advance(1100));
        QVERIFY(launch->parentNode() == nullptr);
    }

    // Away online, back offline: on a device the loss applies at once on return, and the watch's own
    // report applies it again 5 s after that report. The first activation compares nothing.
    void activation_data() {
        QTest::addColumn<QString>("runtime");
        QTest::addColumn<bool>("activatedBefore");
        QTest::addColumn<QStringList>("atReturn");
        QTest::addColumn<QStringList>("fiveSecondsLater");
        const QStringList once{"disabled"}, twice{"disabled", "disabled"};
        QTest::newRow("Android") << "AND 32,0" << true << once << twice;
        QTest::newRow("iOS") << "IOS 16,0" << true << once << twice;
        QTest::newRow("first activation") << "AND 32,0" << false << QStringList() << once;
        QTest::newRow("desktop") << "DESKTOP 6.4" << true << QStringList() << once;
    }
    void activation() {
        QFETCH(QString, runtime);
        QFETCH(bool, activatedBefore);
        QFETCH(QStringList, atReturn);
        QFETCH(QStringList, fiveSecondsLater);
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
        QCOMPARE(modeChanges(), atReturn);
        QVERIFY(m_app->advance(5000));
        QCOMPARE(modeChanges(), fiveSecondsLater);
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
