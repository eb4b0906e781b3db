#include "ContentServerFixture.h"
#include "GlobalVarContainer.h"
#include "Main.h"
#include "TestPaths.h"
#include "ZuvApplication.h"
#include "platform/FileRoots.h"
#include "platform/Stage.h"
#include "platform/StageView.h"
#include "platform/Symbol.h"
#include "platform/Ticker.h"

#include <QDir>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

// Starts the whole app against the sample content server, walks its roads and saves screenshots of
// the screens under the build folder (e2e-screens/).
class tst_EndToEnd : public QObject {
    Q_OBJECT
    Ticker& ticker = Ticker::instance();
    ContentServerFixture server;
    QTemporaryDir root;

    Settings settingsForServer() const {
        return Settings::load({"zuv", "--path", server.baseUrl(), "--aws", server.videoStoreUrl(), "--probe",
                               server.probeUrl(), "--root", root.path(), "--size", "540x960"},
                              QProcessEnvironment());
    }

    static void saveScreenshot(Stage* stage, const QString& name) {
        const QString folder = QString(TestPaths::buildDir) + "/e2e-screens";
        QDir().mkpath(folder);
        QVERIFY(stage->view()->grab().save(folder + "/" + name + ".png"));
    }

    // Lets network answers in while virtual time moves on frame by frame.
    void runFor(double ms) {
        for (double done = 0; done < ms; done += Ticker::FRAME_MS) {
            QCoreApplication::processEvents();
            ticker.advanceFrames(1);
        }
    }

private slots:
    void initTestCase() {
        ticker.useVirtualTime();
        QVERIFY(server.start());
        QVERIFY(root.isValid());
    }

    void startsWithTheLaunchPictureAndLoadsTheCatalogueInOrder() {
        // The catalogue waits behind the launch picture until its first request is answered.
        QVERIFY(server.setFault("taxonomy-api.php", "stall"));
        ZuvApplication app(settingsForServer());
        app.show();
        QTRY_VERIFY(app.main()->STAGE_SIZE_SET);
        runFor(700);
        Symbol* launch = app.main()->launchImage();
        QCOMPARE(launch->alpha(), 1.0);
        saveScreenshot(app.stage(), "launch");
        QVERIFY(GlobalVarContainer::MAIN_INTERFACE == nullptr);
        QVERIFY(server.clearFaults());

        QTRY_VERIFY_WITH_TIMEOUT(GlobalVarContainer::MAIN_INTERFACE != nullptr, 20000);
        QCOMPARE(GlobalVarContainer::VIDEOS.size(), 321);
        QVERIFY(GlobalVarContainer::AWS.startsWith(server.baseUrl()));

        QStringList requests;
        for (const QString& line : server.requestLog()) {
            const QStringList fields = line.split(' ');
            const QString target = fields.value(1).section('?', 0, 0);
            const QString form = fields.value(2);
            const bool answered = fields.value(3) != "0";
            if (answered &&
                (target == "/taxonomy-api.php" || target == "/wp-api-js.php" || target == "/likehelper.php"))
                requests << target.mid(1) + " " + form.section('&', 0, 0);
        }
        QCOMPARE(requests, QStringList({"taxonomy-api.php -", "likehelper.php ui=getlikes",
                                        "likehelper.php ui=getappvars", "wp-api-js.php PageNum=1",
                                        "wp-api-js.php PageNum=2", "wp-api-js.php PageNum=3",
                                        "wp-api-js.php PageNum=4"}));

        // The interface fades in over the launch picture, which goes 1 s later.
        runFor(500);
        QCOMPARE(launch->parentNode(), app.main());
        runFor(600);
        QVERIFY(launch->parentNode() == nullptr);
        saveScreenshot(app.stage(), "interface");
    }
};

QTEST_MAIN(tst_EndToEnd)
#include "tst_EndToEnd.moc"
