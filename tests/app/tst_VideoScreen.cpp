/*
 * Drives a VideoScreen through simulated taps, stream events and a virtual clock, while a local
 * content server answers its requests and records them. A typical test builds a record, puts it
 * into the global video list, opens the page, reports the stream's metadata with load(), and then
 * presses buttons and compares labels, button states and the server log. The page relies on global
 * state, so init() rebuilds it for each test and cleanup() takes it down in a fixed order. Server
 * faults such as a stall or a throttle hold a request open while the test acts in between. Time
 * that belongs to the ticker must be advanced by hand, whereas network answers are awaited with
 * the QTRY macros.
 */
#include "CatalogueState.h"
#include "ConnectivityFixture.h"
#include "ContentServerFixture.h"
#include "GlobalVarContainer.h"
#include "Header.h"
#include "ImageWorkerFixture.h"
#include "Main.h"
#include "MainInterface.h"
#include "OpenReplies.h"
#include "PlayerFixture.h"
#include "RunLoop.h"
#include "StorageStart.h"
#include "TestPaths.h"
#include "VideoTile.h"
#include "ZUVEvent.h"
#include "platform/FileRoots.h"
#include "platform/PointerEvent.h"
#include "platform/ReachabilityMonitor.h"
#include "platform/RectNode.h"
#include "platform/Settings.h"
#include "platform/SymbolLibrary.h"
#include "platform/SystemBrowser.h"
#include "platform/TextField.h"
#include "platform/Ticker.h"
#include "screens/VideoScreen.h"
#include "utilities/CachedImage.h"
#include "utilities/ConnectionMonitor.h"
#include "utilities/DataManager.h"
#include "utilities/DownloadQueue.h"
#include "utilities/KineticScroller.h"
#include "utilities/LocalFiles.h"
#include "utilities/PhpUtility.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {
using G = GlobalVarContainer;
const QStringList THUMBS = {"2024/05/thumb-wide-01.jpg", "2024/05/thumb-small-01.jpg",
                            "2024/06/thumb-tall-01.jpg", "2024/06/thumb-clear-01.png",
                            "2024/05/thumb-wide-02.jpg"};
// The rule divides by 1024 and then by 1000 and rounds up: 5,120,001 bytes is just over 5, so it
// becomes 6. Without the extra byte it would be exactly 5.
constexpr qint64 FILE_BYTES = 5 * 1024 * 1000 + 1; // 6 MB by the size rule

// Maps to scene coordinates at the time of the call, so a press still hits a node after the page
// has scrolled or been laid out again.
QPointF centreOf(DisplayNode* node) {
    return node->mapToScene(node->contentBounds().center());
}

QString text(TextField* field) {
    return field->text();
}
} // namespace

// The video page on a 540 x 960 window under a 100 px header, against the sample content server (counts,
// likes, views, pictures, downloads), with a stream double behind every player.
class tst_VideoScreen : public QObject {
    Q_OBJECT
    ContentServerFixture server;
    // On virtual time after initTestCase(); tests move it with advance() or advanceFrames().
    Ticker& ticker = Ticker::instance();
    // Holds the files a test stores. It is replaced in init(), so a download from one test is not
    // found by the next.
    std::unique_ptr<QTemporaryDir> root;
    std::unique_ptr<PlayerWindow> window;
    std::unique_ptr<ImageWorkerFixture> imageWorker;
    Main* main = nullptr;
    MainInterface* ui = nullptr;
    std::unique_ptr<DataManager> data;
    // The page under test, or null when none is open; cleanup() relies on the null to know whether
    // there is one to close.
    VideoScreen* page = nullptr;
    // Counts VIDEO_UNLIKED events from the opened pages. The page sends one after a like as well
    // as after an unlike.
    int unlikedEvents = 0;

    // Builds a record from the same kind of JSON fields the app reads. The defaults, category 2
    // and segment 8, match the names set in init(), and two records with both defaults are related
    // to each other. The thumbnail index wraps around the five pictures, so thumb 7 takes index 2.
    VideoDataPtr record(double id, int thumb = 0, double category = 2, double segment = 8,
                        const QString& clip = "clip1.mp4", const QString& link = "https://example.com/more") {
        auto vd = std::make_shared<VideoData>(QJsonObject{{"id", id},
                                                          {"title", QStringLiteral("Video %1").arg(id)},
                                                          {"video_asset", server.videoStoreUrl() + clip},
                                                          {"_thumbnail_id", THUMBS.at(thumb % THUMBS.size())},
                                                          {"category", category},
                                                          {"segment", segment},
                                                          {"learn_more_link", link}});
        return vd;
    }

    void setOnline(bool up) { replaceConnectivityWatch(server, up); }

    // Only the latest page is remembered, so an earlier one has to go through close() first.
    VideoScreen* open(const VideoDataPtr& vd, bool downloaded = false) {
        page = new VideoScreen(vd, downloaded);
        page->addEventListener(ZUVEvent::VIDEO_UNLIKED, this, [this](Event&) { ++unlikedEvents; });
        window->content->addChild(page);
        return page;
    }

    // The current player's stream reports the video's metadata: "Video Loaded".
    void load(qint64 bytes = FILE_BYTES) {
        // After a quality switch or a tile swap the window may still hold the former player's
        // stream. Waiting until the stream's parent is the current player keeps the events below
        // from going to the wrong one.
        QTRY_VERIFY(window->stream && page->player &&
                    window->stream->parent() == static_cast<QObject*>(page->player));
        // The sizes are set before the metadata is sent, because the page's download label and
        // FILESIZE are expected to be right as soon as load() returns.
        window->stream->total = bytes;
        window->stream->loaded = bytes;
        window->stream->sendStatus(VideoStatusEvent::Code::PlaybackStarted);
        window->stream->sendMetaData(30, 1280, 720);
    }

    // Press and release fall on the same spot with no move between them, which makes this a tap
    // and not a drag.
    void press(DisplayNode* node) {
        window->stage.pointerPress(centreOf(node));
        window->stage.pointerRelease(centreOf(node));
    }

    Symbol* btn(const char* name) const { return page->button(QString::fromLatin1(name)); }
    QString labelOf(const char* name) const { return text(page->label(QString::fromLatin1(name))); }
    QString views() const { return text(page->vidTitle->textField("views_txt")); }

    // Counts log lines for one operation. The "&" or blank after the name ends the match, so
    // "like" does not count an operation whose name merely begins with it, and "ui=unlike" does
    // not contain "ui=like". A line adds at most one.
    int requests(const QString& operation) const {
        int n = 0;
        for (const QString& line : server.requestLog())
            n += line.contains("ui=" + operation + "&") || line.contains("ui=" + operation + " ");
        return n;
    }
    // Lists the operations sent to likehelper.php in log order. The text after "ui=" is cut at the
    // first "&" and then at the first blank, so "ui=trackviews&id=1" yields "trackviews".
    QStringList likeHelperCalls() const {
        QStringList calls;
        for (const QString& line : server.requestLog())
            if (line.contains("likehelper.php"))
                calls << line.section("ui=", 1).section('&', 0, 0).section(' ', 0, 0);
        return calls;
    }
    // The view count has come (the drawn line and the line after a switch read otherwise).
    bool countsArrived() const {
        // Both halves matter. The request appears in the log before its answer has reached the
        // label, and on a second page in the same test the log already holds the first page's
        // request, so there the label decides.
        return requests("trackviews") > 0 && views() != "0 Views" && views() != "X views";
    }

    // clearVideo() runs while the page is still whole, and it also takes the page out of full
    // screen. Setting the pointer to null stops cleanup() from deleting the page a second time.
    void close() {
        page->clearVideo();
        delete page;
        page = nullptr;
    }

    // The related grid's records, tile by tile.
    QList<double> tileIds() const {
        // Kept in tile order, so comparing two lists compares the arrangement as well as the
        // choice of videos.
        QList<double> ids;
        for (VideoTile* tile : page->thumbArray)
            ids << tile->data->ID;
        return ids;
    }
    bool gridComplete(int tiles) const { return page->thumbArray.size() == tiles; }

private slots:
    // Runs once for the whole class. The connectivity probe is pointed at the local server, so
    // being online does not depend on an outside network.
    void initTestCase() {
        ticker.useVirtualTime();
        SymbolLibrary::setFolder(QString(TestPaths::binDir) + "/data/art");
        FileRoots::setApplicationFolder(QString(TestPaths::binDir) + "/data");
        QVERIFY(server.start());
        Settings::setCurrent(Settings::load({"zuv", "--probe", server.probeUrl()}, QProcessEnvironment()));
    }

    // Builds the surroundings from the bottom up: clean globals, file folders, window, worker,
    // data manager, then the interface and the request helper. The page reads these through G, so
    // they have to be in place before open().
    void init() {
        resetGlobalState();
        root = std::make_unique<QTemporaryDir>();
        FileRoots::placeUnder(root->path());
        window = std::make_unique<PlayerWindow>(QSize(540, 960), "DESKTOP");
        G::DEVICE_WIDTH = 540;
        G::DEVICE_HEIGHT = 960;
        G::PATH = server.baseUrl();
        G::UID = "42";
        imageWorker = std::make_unique<ImageWorkerFixture>();
        main = &imageWorker->main();
        main->sw = 540;
        main->sh = 960;
        G::MainStage = &window->stage;
        data = startDataManager();
        QVERIFY(data);
        G::DOWNLOADS_ARRAY.clear();
        // Ids 2 and 8 are the defaults of record(), which is how the page comes to show "Category:
        // Music" and "Segment: City Life".
        G::CATEGORIES = {{QJsonValue(2), "Music"}};
        G::SEGMENTS = {{QJsonValue(8), "City Life"}};
        // Offline, as no connectivity watch runs yet; it makes the download queue.
        ui = new MainInterface();
        G::MAIN_INTERFACE = ui;
        G::PHP_UTIL = new PhpUtility();
        // Comes before the log is cleared, so requests logged while going online do not count in a
        // test.
        setOnline(true);
        server.clearFaults();
        server.clearLog();
        unlikedEvents = 0;
    }

    // Runs after a failed test too, so the page may still be open. It goes first because its
    // teardown shows the interface's header again, and the window goes after the objects that were
    // shown in it.
    void cleanup() {
        if (page)
            close();
        delete ui;
        delete G::PHP_UTIL;
        delete G::NET_MONITOR;
        data.reset();
        imageWorker.reset();
        resetGlobalState();
        window.reset();
        // An opener set by a test captures that test's local list by reference, so it must not
        // stay installed once the test has returned.
        SystemBrowser::setOpener({});
    }

    // Follows a normal opening online: which buttons answer before and after the metadata, the two
    // requests and their order, and the final layout.
    void onlineAsksTheLikeCountThenCountsOneView() {
        const auto vd = record(7001);
        G::VIDEOS << vd;
        open(vd);
        // Before "Video Loaded" only the quality buttons answer.
        for (const char* name : {"btn_Low", "btn_SD", "btn_HD"})
            QVERIFY2(VideoScreen::answers(btn(name)), name);
        for (const char* name : {"btn_Like", "btn_download", "btn_Info"})
            QVERIFY2(!VideoScreen::answers(btn(name)), name);
        // Frame 2 marks the quality that is playing, and a page starts with the standard one.
        QCOMPARE(btn("btn_SD")->currentFrame(), 2);
        QCOMPARE(btn("btn_Share")->alpha(), VideoScreen::UNAVAILABLE); // no share sheet on the desktop
        QCOMPARE(text(page->vid_buttons->textField("segTxt")), QString("Segment: City Life"));
        QCOMPARE(text(page->vid_buttons->textField("catTxt")), QString("Category: Music"));
        QTRY_VERIFY(countsArrived());
        // Comparing the whole list also proves that nothing was sent twice: the like count is
        // asked once and one view is counted.
        QCOMPARE(likeHelperCalls(), QStringList({"getalllikes", "trackviews"}));
        QCOMPARE(labelOf("btn_Like"), QString("0 Likes"));
        QCOMPARE(views(), QString("1 Views"));
        // The title's bottom sits on the views line.
        TextField* title = page->vidTitle->textField("title_txt");
        QCOMPARE(title->y() + title->height(), page->vidTitle->textField("views_txt")->y());

        load();
        QVERIFY(!page->loadImg->parentNode());
        QCOMPARE(vd->FILESIZE, 6.0);
        QCOMPARE(labelOf("btn_download"), QString("DOWNLOAD (6MB)"));
        for (const char* name : {"btn_Like", "btn_download", "btn_Info"})
            QVERIFY2(VideoScreen::answers(btn(name)) && btn(name)->alpha() == 1, name);
        QVERIFY(!VideoScreen::answers(btn("btn_Share")));
        // The buttons start one pixel above the bottom of the video, so the two overlap by a
        // pixel.
        QCOMPARE(page->vid_buttons->y(), page->vidTitle->height() + page->player->VH - 1);
        // The full-screen button stays hidden on the desktop; fullScreenOnADevice() sets another
        // OS_TYPE to get it.
        QVERIFY(!page->btn_fullScreen->isVisible());
    }

    void offlineRequestsNothingAndDimsTheNetworkButtons() {
        setOnline(false);
        // Cleared after going offline, so the empty list checked below speaks for the page alone.
        server.clearLog();
        const auto vd = record(7002);
        G::VIDEOS << vd;
        open(vd);
        load();
        // Gives the page a virtual second and a turn of the event loop, in which a delayed request
        // would start and show up in the log.
        ticker.advance(1000);
        QCoreApplication::processEvents();
        QVERIFY(likeHelperCalls().isEmpty());
        QCOMPARE(text(page->vid_buttons->textField("segTxt")), QString("Segment:"));
        QCOMPARE(text(page->vid_buttons->textField("catTxt")), QString("Category:"));
        for (const char* name : {"btn_Share", "btn_Like", "btn_Info", "btn_Low", "btn_HD"}) {
            QCOMPARE(btn(name)->alpha(), VideoScreen::UNAVAILABLE);
            QVERIFY2(!VideoScreen::answers(btn(name)), name);
        }
        // The standard button keeps its full alpha offline, but its frame is 1, so no quality is
        // marked as the one playing.
        QCOMPARE(btn("btn_SD")->alpha(), 1.0);
        QCOMPARE(btn("btn_SD")->currentFrame(), 1);
        QVERIFY(!page->relatedTitle);
    }

    // A page opened from the downloads still asks for likes and counts a view, but offers no other
    // quality and builds no related grid, although a related record, 7004, is in the list.
    void aDownloadedVideoOnlineCountsButHasNoQualitiesAndNoGrid() {
        const auto vd = record(7003);
        G::VIDEOS << vd << record(7004);
        open(vd, true);
        QTRY_VERIFY(countsArrived());
        QCOMPARE(likeHelperCalls(), QStringList({"getalllikes", "trackviews"}));
        load();
        QCOMPARE(btn("btn_download")->alpha(), VideoScreen::BUSY);
        QVERIFY(!VideoScreen::answers(btn("btn_download")));
        QCOMPARE(btn("btn_Low")->alpha(), VideoScreen::UNAVAILABLE);
        QCOMPARE(btn("btn_HD")->alpha(), VideoScreen::UNAVAILABLE);
        QVERIFY(!page->relatedTitle && !page->scroller);
        // With no grid below it, the background is as high as the 960 px window.
        QCOMPARE(page->back->boundingRect().height(), 960.0);
    }

    // Takes one video through like, unlike and like again. The button is dimmed to BUSY until the
    // answer comes, so an alpha of 1 is the sign that the counts and lists are up to date.
    void likeAndUnlikeChangeTheCountsAndTheLists() {
        const auto vd = record(7005);
        G::VIDEOS << vd;
        open(vd);
        QTRY_VERIFY(countsArrived());
        load();
        Symbol* like = btn("btn_Like");
        press(like);
        QCOMPARE(like->alpha(), VideoScreen::BUSY);
        press(like); // before the answer: nothing
        QTRY_COMPARE(like->alpha(), 1.0);
        // Two presses but one request: the second press fell while the first was still unanswered.
        QCOMPARE(requests("like"), 1);
        QCOMPARE(labelOf("btn_Like"), QString("1 Likes"));
        QCOMPARE(like->currentFrame(), 2);
        QCOMPARE(G::LIKES, QList<double>{7005});
        QCOMPARE(G::LIKED_VIDEOS, QList<VideoDataPtr>{vd});
        QCOMPARE(unlikedEvents, 1);

        press(like);
        QTRY_COMPARE(like->alpha(), 1.0);
        QCOMPARE(requests("unlike"), 1);
        QCOMPARE(labelOf("btn_Like"), QString("0 Likes"));
        QCOMPARE(like->currentFrame(), 1);
        QVERIFY(G::LIKES.isEmpty() && G::LIKED_VIDEOS.isEmpty());
        QCOMPARE(unlikedEvents, 2);

        // A second page of the same video reads the server's count: one like still reads "Likes".
        press(like);
        QTRY_COMPARE(like->alpha(), 1.0);
        close();
        open(vd);
        QTRY_VERIFY(countsArrived());
        QCOMPARE(labelOf("btn_Like"), QString("1 Likes"));
    }

    void theLearnMoreButtonOpensOnlyWebAddresses_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << "https://example.com/more" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("own scheme") << "zuv://x" << false;
    }
    // A link with another scheme must not reach the opener, and its button stays dimmed and dead
    // even after the video has loaded. The web address leaves the button usable after the press.
    void theLearnMoreButtonOpensOnlyWebAddresses() {
        QFETCH(QString, link);
        QFETCH(bool, opened);
        QStringList asked;
        // Stands in for the system browser: it notes the address and reports success, so nothing
        // is really opened.
        SystemBrowser::setOpener([&asked](const QUrl& url) {
            asked << url.toString();
            return true;
        });
        const auto vd = record(7006, 0, 2, 8, "clip1.mp4", link);
        open(vd);
        load();
        press(btn("btn_Info"));
        QCOMPARE(asked, opened ? QStringList{link} : QStringList{});
        QCOMPARE(btn("btn_Info")->alpha(), opened ? 1.0 : VideoScreen::UNAVAILABLE);
        QCOMPARE(VideoScreen::answers(btn("btn_Info")), opened);
    }

    // Follows a real transfer from the press to the stored file, then opens the same video twice
    // more: once with its record in the downloads list, and once with only the file left.
    void downloadShowsProgressAndStoresTheVideo() {
        const auto vd = record(7007, 0, 2, 8, "clip2.mp4");
        open(vd);
        load();
        Symbol* download = btn("btn_download");
        DisplayNode* bar = download->child("loadBar");
        QList<double> widths;
        // Attached before the press so that the early progress steps are noted too. The widths are
        // read from the bar itself, which shows that the page follows the queue.
        G::DOWNLOAD_QUEUE->addEventListener(ZUVEvent::DATA_UPDATE, this,
                                            [&](Event&) { widths << bar->width(); });
        press(download);
        QVERIFY(bar->isVisible() && !VideoScreen::answers(download));
        QTRY_COMPARE_WITH_TIMEOUT(G::DOWNLOADS_ARRAY.size(), 1, 20000);
        QVERIFY(!widths.isEmpty());
        QCOMPARE(bar->width(), VideoScreen::LOAD_BAR_WIDTH);
        QCOMPARE(download->alpha(), 1.0);
        const QString stored = LocalFiles::videoFile(vd->FILENAME);
        QVERIFY(QFileInfo::exists(stored));
        // The stored record's size comes from the file on disk by the same rounding rule, not from
        // the byte count that load() reported.
        QCOMPARE(G::DOWNLOADS_ARRAY.first()->FILESIZE, std::ceil(QFileInfo(stored).size() / 1024.0 / 1000.0));
        QCOMPARE(text(main->downloadMessenger()->textField("title_txt")).contains(vd->TITLE), true);

        // Opened again: the stored video's button is done, and a press on a file that exists queues nothing.
        close();
        open(vd);
        load();
        QCOMPARE(btn("btn_download")->alpha(), VideoScreen::BUSY);
        // Removes the record but leaves the file. The new page then finds no stored record, and
        // the press has to notice the file by itself.
        G::DOWNLOADS_ARRAY.clear();
        close();
        open(vd);
        load();
        server.clearLog();
        press(btn("btn_download"));
        QVERIFY(!VideoScreen::answers(btn("btn_download")));
        QCOMPARE(G::DOWNLOAD_QUEUE->GetQueue(), 0);
    }

    // Slows the first download so that it still holds the queue when the page adds its own. The
    // queue length of 2 counts the running download along with the waiting one.
    void aDownloadBehindAnotherShowsThatItIsQueued() {
        QVERIFY(server.setFault("video/clip3.mp4", "throttle", 200000));
        // Added straight to the queue without a page, so the page's own video is certain to be
        // second.
        G::DOWNLOAD_QUEUE->AddToQueue(record(7100, 0, 2, 8, "clip3.mp4"));
        open(record(7008, 0, 2, 8, "clip4.mp4"));
        load();
        press(btn("btn_download"));
        QCOMPARE(labelOf("btn_download"), QString("IN DOWNLOAD QUEUE"));
        QCOMPARE(btn("btn_download")->alpha(), VideoScreen::BUSY);
        QCOMPARE(G::DOWNLOAD_QUEUE->GetQueue(), 2);
        // Torn down with the download open: nothing acts on the page afterwards.
        close();
        server.clearFaults();
        // Both downloads have to finish after the page is gone, now at full speed. The queue's
        // events during this time must not reach the deleted page.
        QTRY_COMPARE_WITH_TIMEOUT(G::DOWNLOAD_QUEUE->GetQueue(), 0, 20000);
    }

    void aFailedDownloadGivesTheButtonBack() {
        // The clip answers 404 for the download, while the stream double still loads, so the page
        // itself behaves normally.
        QVERIFY(server.setFault("video/clip5.mp4", "404"));
        const auto vd = record(7009, 0, 2, 8, "clip5.mp4");
        open(vd);
        load();
        Symbol* download = btn("btn_download");
        press(download);
        QTRY_VERIFY_WITH_TIMEOUT(VideoScreen::answers(download), 20000);
        QVERIFY(!download->child("loadBar")->isVisible());
        QCOMPARE(download->alpha(), 1.0);
        // The size from load() returns to the label, so the button reads as it did before the
        // press and can be tried again.
        QCOMPARE(labelOf("btn_download"), QString("DOWNLOAD (6MB)"));
        QVERIFY(G::DOWNLOADS_ARRAY.isEmpty());
    }

    void qualityAddressPutsTheSuffixBeforeTheExtension_data() {
        QTest::addColumn<QString>("filename");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("address");
        QTest::newRow("standard") << "http://h/v/a.mp4"
                                  << ""
                                  << "http://h/v/a.mp4";
        QTest::newRow("low") << "http://h/v/a.mp4"
                             << "_low"
                             << "http://h/v/a_low.mp4";
        // The suffix goes before the last dot of the file name; the dots in the host, in "v1.2"
        // and in "a.b" are left alone.
        QTest::newRow("a dot in a folder") << "http://127.0.0.1:80/v1.2/a.b.mp4"
                                           << "_high"
                                           << "http://127.0.0.1:80/v1.2/a.b_high.mp4";
        // The only dot here is in the host. The last part of the path has none, so the suffix goes
        // at the very end.
        QTest::newRow("no extension") << "http://h.example/v/clip"
                                      << "_low"
                                      << "http://h.example/v/clip_low";
    }
    void qualityAddressPutsTheSuffixBeforeTheExtension() {
        QFETCH(QString, filename);
        QFETCH(QString, suffix);
        QFETCH(QString, address);
        QCOMPARE(VideoScreen::qualityAddress(filename, suffix), address);
    }

    // Switches quality twice, first while the video is loading and then after it has loaded. Each
    // switch brings a new player, and the page's counts are kept throughout.
    void aQualitySwitchPlaysTheVariantAndKeepsTheCounts() {
        const auto vd = record(7010);
        G::VIDEOS << vd;
        open(vd);
        // Low while the first video still loads: the loading player is replaced.
        press(btn("btn_Low"));
        QTRY_VERIFY(window->stream && window->stream->parent() == static_cast<QObject*>(page->player));
        // The new stream must have been asked for one address only, "clip1" with "_low" before
        // ".mp4".
        QTRY_COMPARE(window->stream->callsOf("play"),
                     QStringList{"play " + server.videoStoreUrl() + "clip1_low.mp4"});
        QCOMPARE(page->CURRENT_QUALITY, QString("_low"));
        QCOMPARE(btn("btn_Low")->currentFrame(), 2);
        QCOMPARE(btn("btn_SD")->currentFrame(), 1);
        QTRY_VERIFY(countsArrived());
        // Exactly 2 x 1,024,000 bytes, so rounding up leaves 2. The different size shows that the
        // label follows the variant being played.
        load(2 * 1024 * 1000);
        QCOMPARE(labelOf("btn_download"), QString("DOWNLOAD (2MB)"));
        const QString counts = labelOf("btn_Like") + views();

        // Tapping the quality playing does nothing; HD replaces the player, content back at the top.
        press(btn("btn_Low"));
        QCOMPARE(page->CURRENT_QUALITY, QString("_low"));
        // Moves the content up as a scroll would, so that the return to 0 after the switch can be
        // seen.
        page->vidHolder->setY(-50);
        press(btn("btn_HD"));
        QCOMPARE(page->vidHolder->y(), 0.0);
        QVERIFY(page->loadImg->parentNode());
        load(FILE_BYTES);
        QCOMPARE(window->stream->callsOf("play"),
                 QStringList{"play " + server.videoStoreUrl() + "clip1_high.mp4"});
        QCOMPARE(labelOf("btn_download"), QString("DOWNLOAD (6MB)"));
        QCOMPARE(labelOf("btn_Like") + views(), counts);
        // Three addresses were opened in this test but one view was counted: a quality switch is
        // not a new view.
        QCOMPARE(likeHelperCalls(), QStringList({"getalllikes", "trackviews"}));
    }

    // Enters full screen, turns the device, leaves, and finally tears the page down while in full
    // screen again. The page's width sw shows which layout is in force: 960 across the long side,
    // 540 across the short one.
    void fullScreenOnADevice() {
        G::OS_TYPE = "AND";
        const auto vd = record(7011);
        G::VIDEOS << vd;
        open(vd);
        load();
        Symbol* button = page->btn_fullScreen;
        QVERIFY(button->isVisible());
        press(button);
        QVERIFY(page->IS_FULLSCREEN);
        QCOMPARE(button->currentFrame(), 2);
        QVERIFY(!ui->header->isVisible());
        QCOMPARE(window->stage.aspectRatio(), Stage::AspectRatio::Landscape);
        QVERIFY(!page->vidTitle->isVisible() && !page->vid_buttons->isVisible());
        // The new layout comes only after a delay on the ticker, so the width and the button's
        // place are checked after advancing by it.
        ticker.advance(VideoScreen::FULL_SCREEN_LAYOUT_DELAY_MS);
        QCOMPARE(page->sw, 960.0);
        // The title's height is taken off the y position even though the title is hidden in full
        // screen.
        QCOMPARE(button->pos(), QPointF(48, 96 - page->vidTitle->height()));

        window->stage.changeOrientation(Stage::Orientation::Default);
        QCOMPARE(page->sw, 540.0);
        // An unknown orientation is no reason to lay the page out again; the width stays as the
        // previous turn left it.
        window->stage.changeOrientation(Stage::Orientation::Unknown);
        QCOMPARE(page->sw, 540.0);
        window->stage.changeOrientation(Stage::Orientation::RotatedRight);
        QCOMPARE(page->sw, 960.0);

        press(button);
        QVERIFY(!page->IS_FULLSCREEN && ui->header->isVisible());
        QCOMPARE(window->stage.aspectRatio(), Stage::AspectRatio::Portrait);
        QVERIFY(page->vidTitle->isVisible() && page->vid_buttons->isVisible());
        QCOMPARE(button->currentFrame(), 1);
        // Outside full screen, turning the device must leave the portrait layout alone.
        window->stage.changeOrientation(Stage::Orientation::RotatedLeft);
        QCOMPARE(page->sw, 540.0);

        // A loss of the network tears the page down in full screen: it leaves full screen first.
        press(button);
        close();
        QVERIFY(ui->header->isVisible());
        QCOMPARE(window->stage.aspectRatio(), Stage::AspectRatio::Portrait);
        // A turn and some ticker time after the teardown would reach the deleted page if it were
        // still listening.
        window->stage.changeOrientation(Stage::Orientation::RotatedLeft);
        ticker.advance(100);
    }

    void withoutRelatedVideosOnlyTheHeadingShows() {
        const auto vd = record(7012, 0, 2, 8);
        // Both values have to match: 7013 shares the category but not the segment, and 7014 the
        // segment but not the category, so neither is related.
        G::VIDEOS << vd << record(7013, 1, 2, 14) << record(7014, 2, 37, 8);
        open(vd);
        load();
        QVERIFY(page->relatedTitle);
        QCOMPARE(text(page->relatedTitle->textField("title_txt")), QString("Related Videos"));
        QCOMPARE(page->relatedTitle->y(), page->vid_buttons->y() + page->vid_buttons->height() + 20);
        QVERIFY(page->relatedVideos.isEmpty() && !page->scroller);
        // The playing video is the one taken out of its own related list, and it is remembered
        // here.
        QCOMPARE(page->REMOVED_VIDEO, vd);
    }

    void aRecordWithoutAValidSegmentHasNoRelatedVideos() {
        auto vd =
            std::make_shared<VideoData>(QJsonObject{{"id", 7015},
                                                    {"title", "No segment"},
                                                    {"video_asset", server.videoStoreUrl() + "clip1.mp4"},
                                                    {"category", 2}});
        // The copy equals the record in every field, so it would count as related if two missing
        // segments were treated as a match.
        G::VIDEOS << vd << std::make_shared<VideoData>(*vd);
        open(vd);
        load();
        // Nothing was collected, so there was also no playing video to take out, and REMOVED_VIDEO
        // stays null.
        QVERIFY(page->relatedVideos.isEmpty() && !page->REMOVED_VIDEO);
        QCOMPARE(text(page->vid_buttons->textField("segTxt")), QString("Segment: "));
    }

    // Opens the same page twice with 30 related records. All 30 are collected, but the grid stops
    // at 20 tiles, which take the first 20 of the list in order.
    void moreThanTwentyRelatedVideosGiveTwentyTilesDrawnAfresh() {
        const auto vd = record(7020);
        G::VIDEOS << vd;
        for (int i = 0; i < 30; ++i)
            G::VIDEOS << record(7100 + i, i);
        QList<QList<double>> draws;
        for (int opening = 0; opening < 2; ++opening) {
            open(vd);
            load();
            QCOMPARE(page->relatedVideos.size(), 30);
            QTRY_VERIFY_WITH_TIMEOUT(gridComplete(20), 20000);
            QVERIFY(!tileIds().contains(7020));
            for (int i = 0; i < 20; ++i) {
                QCOMPARE(page->thumbArray.at(i)->data, page->relatedVideos.at(i));
                QCOMPARE(page->thumbArray.at(i)->pos(), VideoTile::gridPosition(i, 540));
            }
            QVERIFY(page->scroller);
            // The background has to reach exactly to the bottom of the content, otherwise the
            // lower tiles would stand without it or the page would end in empty space.
            QCOMPARE(page->back->y() + page->back->boundingRect().height(),
                     page->vidHolder->contentBounds().bottom());
            draws << tileIds();
            close();
        }
        // Lists compare place by place, so the same twenty videos in another arrangement count as
        // a different draw too.
        QVERIFY(draws.first() != draws.last());
    }

    // A tap on a tile exchanges its video with the playing one: the page plays B and the tile
    // shows A. The steps between cover a drag that must not count as a tap, input during the
    // exchange, and the way back through the history.
    void aTileTapPlaysItsVideoAndBackPlaysThePreviousOne() {
        const auto a = record(7030);
        const auto b = record(7031, 1);
        G::VIDEOS << a << b;
        G::VIDEO_HISTORY << a;
        open(a);
        load();
        QTRY_VERIFY_WITH_TIMEOUT(gridComplete(1), 20000);
        VideoTile* tile = page->thumbArray.first();
        QCOMPARE(tile->data, b);

        // A tap that ends a drag opens nothing.
        const QPointF on = centreOf(tile);
        window->stage.pointerPress(on);
        // Moves up by 2 px a frame, 10 px in all, so the scroller sees a steady drag. The negative
        // y below proves that the content followed it.
        for (int i = 1; i <= 5; ++i) {
            window->stage.pointerMove(on - QPointF(0, 2 * i));
            ticker.advanceFrames(1);
        }
        window->stage.pointerRelease(on - QPointF(0, 10));
        QCOMPARE(page->VD, a);
        QVERIFY(page->vidHolder->y() < 0);
        // Lets the scroller's motion run out, so the tile is at rest when the next press works out
        // its centre.
        ticker.advance(3000);

        // Leaves the standard quality on purpose, so that the exchange has something to reset;
        // afterwards the suffix must be empty and the SD button marked.
        press(btn("btn_Low"));
        load();
        // Holds back the counts of the next video, so that the placeholder "X views" can still be
        // read after the exchange. They come once the fault is cleared.
        QVERIFY(server.setFault("likehelper.php", "stall"));
        press(tile);
        // The old player goes at once, but the new one is made only when the exchange has
        // finished, hence the longer wait further down.
        QVERIFY(!page->player);
        QCOMPARE(labelOf("btn_download"), QString("DOWNLOAD (?MB)"));
        // Input while the swap waits for its picture must not fail.
        press(tile);
        page->PauseVideo(true);
        press(btn("btn_HD"));
        QVERIFY(!page->player);
        QTRY_VERIFY_WITH_TIMEOUT(page->player, 20000);
        QCOMPARE(page->VD, b);
        QCOMPARE(tile->data, a);
        QCOMPARE(text(tile->title->textField("title_txt")), a->TITLE);
        QCOMPARE(page->REMOVED_VIDEO, b);
        // The page itself adds the new video to the history, behind the A that the test put there.
        QVERIFY(G::VIDEO_HISTORY == (QList<VideoDataPtr>{a, b}));
        QCOMPARE(page->CURRENT_QUALITY, QString());
        QCOMPARE(btn("btn_SD")->currentFrame(), 2);
        QCOMPARE(views(), QString("X views"));
        QVERIFY(server.clearFaults());
        QTRY_VERIFY(countsArrived());
        QTRY_COMPARE(window->stream->callsOf("play"), QStringList{"play " + b->FILENAME});
        load();

        // Back: A plays again, and the tile still shows A.
        G::VIDEO_HISTORY.removeLast();
        page->onShowHistoryVideo(a);
        QCOMPARE(page->VD, a);
        QCOMPARE(tile->data, a);
        load();
        QCOMPARE(text(page->vidTitle->textField("title_txt")), a->TITLE);
    }

    // A history step during an unfinished exchange cancels it: A plays at once, the tile keeps B,
    // and no tile stays selected.
    void aBackStepDuringASwapWins() {
        const auto a = record(7040);
        const auto b = record(7041, 1);
        G::VIDEOS << a << b;
        open(a);
        load();
        QTRY_VERIFY_WITH_TIMEOUT(gridComplete(1), 20000);
        VideoTile* tile = page->thumbArray.first();
        // The tile is about to show A's thumbnail, so stalling that picture keeps the exchange
        // open until the back step comes.
        QVERIFY(server.setFault("wp-content/uploads/" + a->THUMBNAIL, "stall"));
        press(tile);
        page->onShowHistoryVideo(a);
        QVERIFY(page->player);
        QCOMPARE(tile->data, b);
        QVERIFY(!page->SELECTED_BTN);
        server.clearFaults();
        load();
        // Once the fault is cleared the tile must end up with a picture and not remain empty from
        // the broken-off exchange.
        QTRY_VERIFY(static_cast<CachedImage*>(tile->thumb)->picture());
        QCOMPARE(page->REMOVED_VIDEO, a);
    }

    // Teardown at each stage, with its requests and pictures still open, then the answers come.
    void teardownAtAnyMoment_data() {
        QTest::addColumn<QString>("stage");
        for (const char* stage : {"loading", "loaded", "filling", "swapping", "liking", "downloading"})
            QTest::newRow(stage) << stage;
    }
    // Brings the page to the named stage, removes it there, and then lets the outstanding
    // requests, pictures and downloads finish without it. An answer that still used the page would
    // touch a deleted object.
    void teardownAtAnyMoment() {
        QFETCH(QString, stage);
        const auto a = record(7050);
        G::VIDEOS << a;
        for (int i = 0; i < 4; ++i)
            G::VIDEOS << record(7051 + i, i + 1);
        open(a);
        if (stage != "loading")
            load();
        if (stage == "swapping") {
            QTRY_VERIFY_WITH_TIMEOUT(gridComplete(4), 20000);
            // Slows the pictures only after the grid is complete, so the tap starts an exchange
            // that is still waiting for its picture at teardown.
            QVERIFY(server.setFault("wp-content/uploads/*", "throttle", 2000));
            press(page->thumbArray.first());
        }
        if (stage == "liking")
            press(btn("btn_Like"));
        if (stage == "downloading")
            press(btn("btn_download"));
        // Becomes null when the page is destroyed, which is how the wait below knows that the
        // deferred deletion has happened.
        QPointer<VideoScreen> gone = page;
        // The same order as in close(), except that deletion is left to the event loop, so events
        // can still arrive between clearing and deletion. The pointer is set to null so that
        // cleanup() leaves the page alone.
        page->clearVideo();
        page->deleteLater();
        page = nullptr;
        QTRY_VERIFY(!gone);
        server.clearFaults();
        // Waits for the open replies, those of the request helper and the download queue to run
        // out, so the late answers really do come while the page is gone.
        QVERIFY(RunLoop::runUntil([] {
            return openRepliesOf() == 0 && openRepliesOf(*G::PHP_UTIL) == 0 &&
                   G::DOWNLOAD_QUEUE->GetQueue() == 0;
        }));
        // Keeps the loop turning a while longer for work that the last answers may have started.
        RunLoop::runFor(2000);
    }
};

QTEST_MAIN(tst_VideoScreen)
#include "tst_VideoScreen.moc"
