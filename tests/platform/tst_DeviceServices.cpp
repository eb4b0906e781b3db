/*
 * Checks the desktop behaviour of the system browser, the share sheet and the device volume. The
 * share sheet and the volume are single instances that outlive each test, so listeners are keyed
 * by the test object and taken off again. Results of sharing and volume changes arrive later
 * through the event loop, so the tests first check that nothing came during the call and then
 * wait.
 */
#include "platform/DeviceVolume.h"
#include "platform/ShareEvent.h"
#include "platform/ShareSheet.h"
#include "platform/SystemBrowser.h"
#include "platform/VolumeEvent.h"

#include <QTest>

class tst_DeviceServices : public QObject {
    Q_OBJECT
private slots:
    // The scheme decides: http, https and tel are passed on, file and javascript are refused.
    void systemBrowserOpensOnlyWebPhoneAndMailAddresses_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("opened");
        QTest::newRow("web page") << "https://content.zuv.example/video/?id=7" << true;
        QTest::newRow("plain http") << "http://127.0.0.1:8080/" << true;
        QTest::newRow("phone") << "tel:+4930123456" << true;
        QTest::newRow("local file") << "file:///etc/passwd" << false;
        QTest::newRow("other scheme") << "javascript:alert(1)" << false;
        QTest::newRow("empty") << "" << false;
    }
    void systemBrowserOpensOnlyWebPhoneAndMailAddresses() {
        QFETCH(QString, address);
        QFETCH(bool, opened);
        QList<QUrl> asked;
        // Replaces the real opening, so no browser starts and the test sees which addresses got
        // through.
        SystemBrowser::setOpener([&](const QUrl& url) {
            asked << url;
            return true;
        });
        // Also an expectation: Qt Test fails the test if no message matching the pattern is
        // logged.
        QTest::ignoreMessage(QtInfoMsg,
                             QRegularExpression(opened ? "^Opening with the system: " : "^Not opened"));
        QCOMPARE(SystemBrowser::open(QUrl(address)), opened);
        QCOMPARE(asked, opened ? QList<QUrl>{QUrl(address)} : QList<QUrl>{});
        // The opener refers to a list local to this test, so it is taken out before the list goes.
        SystemBrowser::setOpener({});
    }

    void shareSheetIsNotAvailableOnTheDesktop() {
        ShareSheet& sheet = ShareSheet::instance();
        QVERIFY(!sheet.isSupported());
        QStringList results;
        sheet.addEventListener(ShareEvent::RESULT, this, [&](Event& e) {
            auto& share = static_cast<ShareEvent&>(e);
            results << share.result() + ": " + share.message();
        });
        QTest::ignoreMessage(
            QtInfoMsg, "Share sheet not available: \"A title\" https://content.zuv.example/video/?id=7");
        sheet.share("A title", "https://content.zuv.example/video/?id=7");
        // A listener is not called from within share(), even though the failure is certain from
        // the start.
        QVERIFY(results.isEmpty());
        QTRY_COMPARE(results, QStringList{ShareSheet::FAILED + ": not available"});
        sheet.removeEventListener(ShareEvent::RESULT, this);
    }

    void deviceVolumeIsHeldBetweenZeroAndOne_data() {
        QTest::addColumn<double>("asked");
        QTest::addColumn<double>("kept");
        QTest::newRow("inside") << 0.25 << 0.25;
        QTest::newRow("below") << -0.5 << 0.0;
        QTest::newRow("above") << 3.0 << 1.0;
        QTest::newRow("not a number") << qQNaN() << 0.6;
    }
    void deviceVolumeIsHeldBetweenZeroAndOne() {
        QFETCH(double, asked);
        QFETCH(double, kept);
        DeviceVolume& device = DeviceVolume::instance();
        QVERIFY(!device.isSupported());
        // A known starting value, which also shows what a value that is not a number does: it is
        // ignored and 0.6 stays. Numbers out of range are moved to the nearer end, 3.0 to 1 and
        // -0.5 to 0.
        device.setVolume(0.6);
        device.setVolume(asked);
        QCOMPARE(device.volume(), kept);
    }

    void volumeChangesAreReportedOnceRegistered() {
        DeviceVolume& device = DeviceVolume::instance();
        QList<double> reports;
        device.addEventListener(VolumeEvent::VOLUME_CHANGED, this,
                                [&](Event& e) { reports << static_cast<VolumeEvent&>(e).volume(); });
        device.setVolume(0.5);
        device.setVolume(0.4);
        // Gives a report that was wrongly posted the chance to arrive before the list is checked.
        QCoreApplication::processEvents();
        QVERIFY(reports.isEmpty());

        // From here on changes are reported, so the silent half of the test has to come first.
        device.registerForChanges();
        device.setVolume(0);
        device.setVolume(0); // no change, no report
        device.setVolume(1);
        QVERIFY(reports.isEmpty());
        // Three calls give two reports, and each carries the volume of its own change, not the
        // latest one.
        QTRY_COMPARE(reports, QList<double>({0.0, 1.0}));
        device.removeEventListener(VolumeEvent::VOLUME_CHANGED, this);
    }
};

// A core application without a display is enough, and it supplies the event loop that the delayed
// reports need.
QTEST_GUILESS_MAIN(tst_DeviceServices)
#include "tst_DeviceServices.moc"
