/*
 * Loads JSON from a local sample server and checks when a failed load is sent again. Two clocks
 * are in play: replies arrive in real time, so the tests wait for them with QTRY_COMPARE, while
 * the pauses between tries run on the Ticker's virtual time and pass only when a test advances it.
 * The order is therefore to wait for the failure line first and then advance the clock. The loader
 * is static and shared by the tests, as is the server, whose faults and log are reset before each
 * one.
 */
#include "ContentServerFixture.h"
#include "LogCapture.h"
#include "OpenReplies.h"
#include "platform/Ticker.h"
#include "utilities/JSON_Utility.h"
#include "utilities/JSON_UtilityEvent.h"
#include "utilities/ResendDelay.h"

#include <QJsonArray>
#include <QTest>

namespace {
// Registers itself under its own address and removes itself in the destructor, which also runs
// when a failed check returns early. Without that, the static loader would keep a callback into a
// dead object.
struct Listener {
    int loaded = 0;
    Listener() {
        JSON_Utility::addEventListener(JSON_UtilityEvent::JSON_LOADED, this, [this](Event&) { ++loaded; });
    }
    ~Listener() { JSON_Utility::removeEventListener(JSON_UtilityEvent::JSON_LOADED, this); }
};
} // namespace

// The JSON loader against the sample server's taxonomy list, on virtual time.
class tst_JSON_Utility : public QObject {
    Q_OBJECT
    ContentServerFixture m_server;

    QString taxonomies() const { return m_server.baseUrl() + "taxonomy-api.php"; }
    int asked() const { return m_server.requestCount("GET /taxonomy-api.php"); }

private slots:
    void initTestCase() {
        Ticker::instance().useVirtualTime();
        QVERIFY(m_server.start());
    }
    void init() {
        QVERIFY(m_server.clearFaults());
        m_server.clearLog();
    }

    void loadsAndParses() {
        Listener listener;
        LogCapture log;
        JSON_Utility::LoadJSON(taxonomies());
        QCOMPARE(listener.loaded, 0); // never during the call
        QCOMPARE(log.lines(), QStringList{"LOADING: " + taxonomies()});
        QTRY_COMPARE(listener.loaded, 1);
        QCOMPARE(JSON_Utility::myJSON.toArray().size(), 4);
        QVERIFY(JSON_Utility::myJSON.toArray().at(1).isArray());
        QCOMPARE(asked(), 1);
    }

    // Each failure writes one line and sends the load again after 1 s, 2 s, 4 s... at most 30 s.
    void aFailedLoadIsSentAgainAfterAGrowingPause_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("line");
        // A malformed reply does arrive and fails in parsing, hence the different line; the pauses
        // are the same for the three modes.
        QTest::newRow("server error") << "500"
                                      << "RELOADING JSON ";
        QTest::newRow("refused") << "refuse"
                                 << "RELOADING JSON ";
        QTest::newRow("not JSON") << "malformed"
                                  << "Could not parse the JSON: ";
    }
    void aFailedLoadIsSentAgainAfterAGrowingPause() {
        QFETCH(QString, mode);
        QFETCH(QString, line);
        QVERIFY(m_server.setFault("taxonomy-api.php", mode));
        Listener listener;
        LogCapture log;
        JSON_Utility::LoadJSON(taxonomies());
        QTRY_COMPARE(log.count(line), 1);
        // Each pause doubles the one before until the cap: 16000 doubled would be 32000, so 30000
        // is used, and the repeated entry shows that it stays there.
        const QList<double> pauses{1000, 2000, 4000, 8000, 16000, 30000, 30000};
        for (int resend = 1; resend <= pauses.size(); ++resend) {
            // Stops 1 ms short of the pause, where no request may be open; the next millisecond
            // must open exactly one. For the third resend that is 3999 ms and then 4000 ms.
            Ticker::instance().advance(pauses[resend - 1] - 1);
            QCOMPARE(openRepliesOf(), 0);
            QCOMPARE(log.count(line), resend);
            Ticker::instance().advance(1);
            QCOMPARE(openRepliesOf(), 1);
            // Waits for this try to fail before the clock moves on, since the next pause starts
            // with the failure.
            QTRY_COMPARE(log.count(line), resend + 1);
        }
        QCOMPARE(listener.loaded, 0);
        // With seven pauses this is 9 lines: the loading line, the first try and seven resends.
        QCOMPARE(log.lines().size(), 1 + pauses.size() + 1); // the loading line, one line a try

        QVERIFY(m_server.clearFaults());
        Ticker::instance().advance(ResendDelay::MAX_MS);
        QTRY_COMPARE(listener.loaded, 1);
        const int sent = asked();
        // A successful load leaves no resend behind, however far the clock runs.
        Ticker::instance().advance(10 * ResendDelay::MAX_MS);
        QCOMPARE(openRepliesOf(), 0);
        QCOMPARE(asked(), sent);
    }

    void aNewLoadReplacesTheOneWaitingToBeSentAgain() {
        // The fault hits the first request alone: the second load succeeds without clearFaults().
        QVERIFY(m_server.setFault("taxonomy-api.php", "500", 0, 1));
        Listener listener;
        LogCapture log;
        JSON_Utility::LoadJSON(taxonomies());
        QTRY_COMPARE(log.count("RELOADING JSON "), 1);
        JSON_Utility::LoadJSON(taxonomies());
        QTRY_COMPARE(listener.loaded, 1);
        // Reaches the moment when the first load would have been sent again. The count of 2 covers
        // just the two explicit calls.
        Ticker::instance().advance(ResendDelay::FIRST_MS);
        QCOMPARE(openRepliesOf(), 0);
        QCOMPARE(listener.loaded, 1);
        QCOMPARE(asked(), 2);
    }

    void aStoppedLoadIsNotSentAgain() {
        QVERIFY(m_server.setFault("taxonomy-api.php", "500"));
        Listener listener;
        LogCapture log;
        JSON_Utility::LoadJSON(taxonomies());
        QTRY_COMPARE(log.count("RELOADING JSON "), 1);
        JSON_Utility::stop();
        // With the fault gone, a resend that slipped through would succeed and show up in both
        // counters.
        QVERIFY(m_server.clearFaults());
        Ticker::instance().advance(10 * ResendDelay::MAX_MS);
        QCOMPARE(openRepliesOf(), 0);
        QCOMPARE(asked(), 1);
        QCOMPARE(listener.loaded, 0);
    }
};

QTEST_GUILESS_MAIN(tst_JSON_Utility)
#include "tst_JSON_Utility.moc"
