#include "CatalogueState.h"
#include "ContentServerFixture.h"
#include "GlobalVarContainer.h"
#include "LogCapture.h"
#include "utilities/JSON_Utility.h"
#include "utilities/JSON_UtilityEvent.h"
#include "utilities/PhpUtility.h"
#include "utilities/PhpUtilityEvent.h"
#include "utilities/XmlParser.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QTest>
#include <cmath>

namespace {
using G = GlobalVarContainer;

// The start-up chain's requests and parsing, one request after the other: taxonomies, likes, app
// variables, then the pages of records.
class LoadingChain : public QObject {
public:
    explicit LoadingChain(PhpUtility& client) : m_client(client) {}
    bool done = false;

    void start() {
        JSON_Utility::addEventListener(JSON_UtilityEvent::JSON_LOADED, this,
                                       &LoadingChain::onTaxonomiesLoaded);
        JSON_Utility::LoadJSON(G::PATH + "taxonomy-api.php");
    }

private:
    void onTaxonomiesLoaded(Event&) {
        JSON_Utility::removeEventListener(JSON_UtilityEvent::JSON_LOADED, this,
                                          &LoadingChain::onTaxonomiesLoaded);
        G::ParseTaxonomies(JSON_Utility::myJSON.toArray());
        m_client.addEventListener(PhpUtilityEvent::PXML_LOADED, this, &LoadingChain::onLikesLoaded);
        m_client.GetLikes();
    }
    void onLikesLoaded(Event&) {
        m_client.removeEventListener(PhpUtilityEvent::PXML_LOADED, this, &LoadingChain::onLikesLoaded);
        G::ParseLikes(m_client.myXML);
        m_client.addEventListener(PhpUtilityEvent::PXML_LOADED, this, &LoadingChain::onVarsLoaded);
        m_client.GetAppVars();
    }
    void onVarsLoaded(Event&) {
        m_client.removeEventListener(PhpUtilityEvent::PXML_LOADED, this, &LoadingChain::onVarsLoaded);
        G::AWS = XmlParser::data(m_client.myXML).firstChildElement("path").text();
        loadPosts();
    }
    void loadPosts() {
        m_client.addEventListener(PhpUtilityEvent::PXML_LOADED, this, &LoadingChain::onPostsLoaded);
        m_client.GetPosts(m_page);
    }
    void onPostsLoaded(Event&) {
        m_client.removeEventListener(PhpUtilityEvent::PXML_LOADED, this, &LoadingChain::onPostsLoaded);
        G::ParseVideos(m_client.myJSON);
        ++m_page;
        const double total = std::isnan(G::TOTAL_POSTS) ? 0 : G::TOTAL_POSTS;
        if (m_page > std::ceil(total / 100))
            done = true;
        else
            loadPosts();
    }

    PhpUtility& m_client;
    int m_page = 1;
};

QList<double> idsOf(const QList<VideoDataPtr>& videos) {
    QList<double> ids;
    for (const auto& video : videos)
        ids << video->ID;
    return ids;
}
} // namespace

class tst_CatalogueLoad : public QObject {
    Q_OBJECT
    ContentServerFixture m_server;
    std::unique_ptr<PhpUtility> m_client;

    void loadCatalogue() {
        clearCatalogue();
        LoadingChain chain(*m_client);
        chain.start();
        QTRY_VERIFY_WITH_TIMEOUT(chain.done, 30000);
    }

    void changeLike(double id, bool liked) {
        bool answered = false;
        m_client->addEventListener(PhpUtilityEvent::PXML_UPDATED, this,
                                   [&answered](Event&) { answered = true; });
        m_client->AddRemoveLike(id, liked);
        QTRY_VERIFY(answered);
        m_client->removeEventListener(PhpUtilityEvent::PXML_UPDATED, this);
    }

private slots:
    void initTestCase() {
        QVERIFY(m_server.start());
        G::PATH = m_server.baseUrl();
        G::UID = "1711111111111";
        m_client = std::make_unique<PhpUtility>();
    }
    void init() {
        QVERIFY(m_server.clearFaults());
        m_server.clearLog();
        G::AWS = "https://content.example.com/video/";
    }

    void theWholeCatalogue() {
        loadCatalogue();
        QVERIFY(!QTest::currentTestFailed());
        const int announced = int(G::TOTAL_POSTS);
        QVERIFY(announced > 100); // so that more than one page is asked for
        QCOMPARE(G::VIDEOS.size(), announced);

        const int pages = int(std::ceil(announced / 100.0));
        QStringList asked;
        for (const auto& line : m_server.requestLog())
            if (line.startsWith("POST /wp-api-js.php?ran="))
                asked << line.split(' ').value(2);
        QStringList expected;
        for (int page = 1; page <= pages; ++page)
            expected << "PageNum=" + QString::number(page);
        QCOMPARE(asked, expected);

        QList<VideoDataPtr> featured;
        for (const auto& video : G::VIDEOS)
            if (video->FEATURED && featured.size() < 5)
                featured << video;
        QCOMPARE(G::FEATURED_VIDEOS.size(), 5);
        QCOMPARE(G::FEATURED_VIDEOS, featured);

        QCOMPARE(G::AWS, m_server.videoStoreUrl());
        const QRegularExpression onTheStore("^" + QRegularExpression::escape(G::AWS) + "[^/]+$");
        for (const auto& video : G::VIDEOS) {
            QVERIFY2(onTheStore.match(video->FILENAME).hasMatch(), qPrintable(video->FILENAME));
            QCOMPARE(video->SHARE_LINK, G::PATH + "video/?id=" + QString::number(qint64(video->ID)));
            QVERIFY(!video->SEARCH_WORDS.isEmpty());
        }

        QVERIFY(!G::CATEGORIES.isEmpty() && !G::SEGMENTS.isEmpty() && !G::TAGS.isEmpty());
        for (const auto* list : {&G::CATEGORIES, &G::SEGMENTS, &G::TAGS})
            for (const auto& entry : *list)
                QVERIFY(entry.Title.toUpper() != "NONE");
        for (const auto& segment : G::SEGMENTS)
            QVERIFY(segment.Image.startsWith("http"));
    }

    void likedRecordsAfterALike() {
        loadCatalogue();
        QVERIFY(!QTest::currentTestFailed());
        QVERIFY(G::VIDEOS.size() > 150);
        const double first = G::VIDEOS[1]->ID;
        const double onPageTwo = G::VIDEOS[150]->ID;
        changeLike(first, true);
        changeLike(onPageTwo, true);

        loadCatalogue();
        QVERIFY(!QTest::currentTestFailed());
        QVERIFY(G::LIKES.contains(first) && G::LIKES.contains(onPageTwo));
        QList<double> expected;
        for (const auto& video : G::VIDEOS)
            if (video->ID == first || video->ID == onPageTwo)
                expected << video->ID;
        QCOMPARE(idsOf(G::LIKED_VIDEOS), expected);

        changeLike(first, false);
        changeLike(onPageTwo, false);
        loadCatalogue();
        QVERIFY(!QTest::currentTestFailed());
        QVERIFY(G::LIKED_VIDEOS.isEmpty());
    }

    void theChainGoesOnWhenTheServerComesBack() {
        QVERIFY(m_server.setFault("taxonomy-api.php", "refuse"));
        QVERIFY(m_server.setFault("wp-api-js.php", "drop", 0, 4));
        LogCapture log;
        clearCatalogue();
        LoadingChain chain(*m_client);
        chain.start();
        QTRY_VERIFY(log.count("RELOADING JSON ") >= 3);
        QVERIFY(G::VIDEOS.isEmpty());
        QVERIFY(m_server.clearFaults());
        QVERIFY(m_server.setFault("wp-api-js.php", "drop", 0, 4));
        QTRY_VERIFY_WITH_TIMEOUT(chain.done, 30000);
        QCOMPARE(G::VIDEOS.size(), int(G::TOTAL_POSTS));
        QVERIFY(log.count("Error caught: ") >= 1);
    }
};

QTEST_GUILESS_MAIN(tst_CatalogueLoad)
#include "tst_CatalogueLoad.moc"
