#include "ContentServerFixture.h"
#include "GlobalVarContainer.h"
#include "LogCapture.h"
#include "Main.h"
#include "MainInterface.h"
#include "StartedApp.h"
#include "platform/Ticker.h"
#include "utilities/NetworkAccess.h"
#include "utilities/ResendDelay.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <memory>
#include <tuple>

namespace {
using G = GlobalVarContainer;

constexpr double MINUTE_MS = 60000;
// Enough of the clock for the chain with one stalled request and its resend.
constexpr double CHAIN_MS = NetworkAccess::STALL_MS + 3 * ResendDelay::MAX_MS;

QList<double> idsOf(const QList<VideoDataPtr>& videos) {
    QList<double> ids;
    for (const auto& video : videos)
        ids << video->ID;
    return ids;
}
} // namespace

// The start-up chain of the started app against the sample server: taxonomies, likes, app variables,
// then the pages of records, up to the interface.
class tst_CatalogueLoad : public QObject {
    Q_OBJECT
    ContentServerFixture m_server;
    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<StartedApp> m_app;

    void startApp() {
        m_app.reset();
        m_app = std::make_unique<StartedApp>("DESKTOP 6.4", m_server.baseUrl(), m_server.probeUrl(),
                                             m_root->path());
    }
    bool startToInterface() {
        startApp();
        return m_app->advanceUntilInterface(CHAIN_MS);
    }
    // The pages asked for, in order, as the server logged them.
    QStringList pagesAsked() const {
        QStringList asked;
        for (const auto& line : m_server.requestLog())
            if (line.startsWith("POST /wp-api-js.php?ran="))
                asked << line.split(' ').value(2);
        return asked;
    }
    static QStringList pages(int last) {
        QStringList expected;
        for (int page = 1; page <= last; ++page)
            expected << "PageNum=" + QString::number(page);
        return expected;
    }
    bool like(double id) {
        return m_server.post("/likehelper.php",
                             "ui=like&UID=" + G::UID.toUtf8() + "&ID=" + QByteArray::number(qint64(id)));
    }

private slots:
    void initTestCase() { QVERIFY(m_server.start()); }
    void init() {
        m_root = std::make_unique<QTemporaryDir>();
        QVERIFY(m_server.clearFaults());
        QVERIFY(m_server.setProbe(true));
        QVERIFY(m_server.setCatalogue(""));
        QVERIFY(m_server.setAppVarsStore(""));
        m_server.clearLog();
    }
    void cleanup() { m_app.reset(); }

    void theWholeCatalogue() {
        QVERIFY(startToInterface());
        const int announced = int(G::TOTAL_POSTS);
        QVERIFY(announced > 100); // so that more than one page is asked for
        QCOMPARE(G::VIDEOS.size(), announced);
        QCOMPARE(pagesAsked(), pages(int(std::ceil(announced / 100.0))));

        QList<VideoDataPtr> featured;
        for (const auto& video : G::VIDEOS)
            if (video->FEATURED && featured.size() < 5)
                featured << video;
        QCOMPARE(G::FEATURED_VIDEOS.size(), 5);
        QCOMPARE(G::FEATURED_VIDEOS, featured);
        for (const auto& video : G::VIDEOS) {
            QCOMPARE(video->SHARE_LINK(), G::PATH + "video/?id=" + QString::number(qint64(video->ID)));
            QVERIFY(!video->SEARCH_WORDS.isEmpty());
        }
        QVERIFY(!G::CATEGORIES.isEmpty() && !G::SEGMENTS.isEmpty() && !G::TAGS.isEmpty());
        for (const auto* list : {&G::CATEGORIES, &G::SEGMENTS, &G::TAGS})
            for (const auto& entry : *list)
                QVERIFY(entry.Title.toUpper() != "NONE");
    }

    // The store's address is the app variables', not the one built in or given on the command line; one
    // that is not on the web is not taken.
    void theAppVariablesGiveTheStore_data() {
        QTest::addColumn<QString>("given");
        QTest::addColumn<bool>("taken");
        QTest::newRow("a web address") << "store-of-the-app-variables/" << true;
        QTest::newRow("a file address") << "file:///etc/" << false;
        QTest::newRow("a data address") << "data:text/plain," << false;
        QTest::newRow("a relative path") << "./" << false;
    }
    void theAppVariablesGiveTheStore() {
        QFETCH(QString, given);
        QFETCH(bool, taken);
        const QString store = given.startsWith("store") ? m_server.baseUrl() + given : given;
        const QString commandLine = "http://127.0.0.1:9/from-the-command-line/";
        QVERIFY(m_server.setAppVarsStore(store));
        startApp();
        G::AWS = commandLine;
        QVERIFY(m_app->advanceUntilInterface(CHAIN_MS));
        const QString expected = taken ? store : commandLine;
        QCOMPARE(G::AWS, expected);
        const QRegularExpression onTheStore("^" + QRegularExpression::escape(expected) + "[^/]+$");
        QVERIFY(!G::VIDEOS.isEmpty());
        for (const auto& video : G::VIDEOS)
            QVERIFY2(onTheStore.match(video->FILENAME).hasMatch(), qPrintable(video->FILENAME));
    }

    // Likes stored on the server for this installation are in LIKES at the next start, and mark their
    // records, wherever they are in the catalogue.
    void theInstallationsLikesMarkTheirRecords() {
        QVERIFY(startToInterface());
        QVERIFY(G::LIKES.isEmpty());
        QVERIFY(G::VIDEOS.size() > 150);
        const double first = G::VIDEOS[1]->ID;
        const double onPageTwo = G::VIDEOS[150]->ID;
        QVERIFY(!G::UID.isEmpty());
        QVERIFY(like(onPageTwo) && like(first));

        QVERIFY(startToInterface()); // the same installation
        QCOMPARE(G::LIKES.size(), 2);
        QVERIFY(G::LIKES.contains(first) && G::LIKES.contains(onPageTwo));
        QCOMPARE(idsOf(G::LIKED_VIDEOS), (QList<double>{first, onPageTwo}));
    }

    // One fault on any request of the chain costs a resend, not the start.
    void eachRequestOfTheChainSurvivesAFault_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("mode");
        const QList<std::tuple<const char*, QString, QString>> requests{
            {"taxonomies", "taxonomy-api.php", ""},
            {"likes", "likehelper.php", "ui=getlikes"},
            {"app variables", "likehelper.php", "ui=getappvars"},
            {"first page", "wp-api-js.php", "PageNum=1"},
            {"second page", "wp-api-js.php", "PageNum=2"}};
        for (const auto& [name, path, field] : requests)
            for (const QString mode : {"500", "drop", "stall", "malformed"})
                QTest::addRow("%s, %s", name, qPrintable(mode)) << path << field << mode;
    }
    void eachRequestOfTheChainSurvivesAFault() {
        QFETCH(QString, path);
        QFETCH(QString, field);
        QFETCH(QString, mode);
        // The network layer sends a dropped request once more by itself.
        QVERIFY(m_server.setFault(path, mode, 0, mode == "drop" ? 2 : 1, field));
        QVERIFY(startToInterface());
        QCOMPARE(G::VIDEOS.size(), int(G::TOTAL_POSTS));
        QCOMPARE(G::AWS, m_server.videoStoreUrl());
        int asked = 0;
        for (const auto& line : m_server.requestLog())
            asked += line.contains("/" + path) && line.contains(field) ? 1 : 0;
        QVERIFY2(asked >= 2, qPrintable(m_server.requestLog().join('\n')));
        QVERIFY(G::MAIN_INTERFACE->CURR_SCREEN);
    }

    // The content server away, its probe answering: after the first minute at most a request a second,
    // one log line each; the app starts once the server is back.
    void aServerAwayIsAskedAtMostOnceASecond() {
        for (const QString path : {"taxonomy-api.php", "likehelper.php", "wp-api-js.php"})
            QVERIFY(m_server.setFault(path, "refuse"));
        LogCapture log;
        startApp();
        QVERIFY(!m_app->advanceUntilInterface(MINUTE_MS));
        QVERIFY(m_server.requestCount("GET /taxonomy-api.php") >= 5);
        m_server.clearLog();
        log.clear();
        QVERIFY(!m_app->advanceUntilInterface(MINUTE_MS));
        const int asked = m_server.requestCount("GET /taxonomy-api.php");
        QVERIFY(asked >= 1);
        QVERIFY(asked <= 60);
        // By then the pauses are 30 s: two or three tries, each sent at most twice by the network layer.
        QVERIFY2(asked <= 6, qPrintable(QString::number(asked)));
        QVERIFY(log.count("RELOADING JSON ") <= 3);
        QCOMPARE(log.lines().size(), log.count("RELOADING JSON "));

        QVERIFY(m_server.clearFaults());
        QVERIFY(m_app->advanceUntilInterface(CHAIN_MS));
        QCOMPARE(G::VIDEOS.size(), int(G::TOTAL_POSTS));
    }

    // A catalogue size past the records the server has: the first page without records is the last.
    void aPageWithoutRecordsEndsTheChain_data() {
        QTest::addColumn<QString>("total");
        QTest::newRow("1e9") << "1e9";
        QTest::newRow("1e308") << "1e308";
    }
    void aPageWithoutRecordsEndsTheChain() {
        QFETCH(QString, total);
        QVERIFY(startToInterface());
        const int records = int(G::VIDEOS.size());
        const int lastPage = int(std::ceil(records / 100.0));
        m_server.clearLog();

        QVERIFY(m_server.setCatalogue(total));
        QVERIFY(startToInterface());
        QCOMPARE(G::VIDEOS.size(), records);
        QCOMPARE(pagesAsked(), pages(lastPage + 1));
    }

    // An online start that brought no records, then a way back online: the chain runs again from page 1
    // into empty lists.
    void aRunAfterAStartWithoutRecordsBeginsAfresh() {
        QVERIFY(m_server.setCatalogue("", false));
        QVERIFY(startToInterface());
        QVERIFY(G::VIDEOS.isEmpty());
        const qsizetype categories = G::CATEGORIES.size();
        const qsizetype tags = G::TAGS.size();
        QVERIFY(categories > 0 && tags > 0);

        QVERIFY(m_server.setCatalogue(""));
        QVERIFY(m_server.setProbe(false));
        QVERIFY(m_app->askProbeNow());
        QVERIFY(m_app->advance(6000));
        QVERIFY(G::MAIN_INTERFACE->isOffline());
        m_server.clearLog();
        QVERIFY(m_server.setProbe(true));
        QVERIFY(m_app->askProbeNow());
        QVERIFY(G::MAIN_INTERFACE == nullptr);
        QVERIFY(m_app->advanceUntilInterface(CHAIN_MS));

        QCOMPARE(G::VIDEOS.size(), int(G::TOTAL_POSTS));
        QCOMPARE(G::CATEGORIES.size(), categories);
        QCOMPARE(G::TAGS.size(), tags);
        QCOMPARE(pagesAsked(), pages(int(Main::pageCount(G::TOTAL_POSTS))));
        QVERIFY(!G::MAIN_INTERFACE->isOffline());
    }
};

QTEST_MAIN(tst_CatalogueLoad)
#include "tst_CatalogueLoad.moc"
