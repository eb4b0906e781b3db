#include "../platform/VideoStreamDouble.h"
#include "ConnectivityFixture.h"
#include "ContentServerFixture.h"
#include "GlobalVarContainer.h"
#include "Header.h"
#include "Main.h"
#include "MainInterface.h"
#include "SearchBar.h"
#include "SideMenu.h"
#include "TestPaths.h"
#include "ZUVEvent.h"
#include "platform/DisplayEvent.h"
#include "platform/FileRoots.h"
#include "platform/InputField.h"
#include "platform/PointerEvent.h"
#include "platform/ReachabilityMonitor.h"
#include "platform/Settings.h"
#include "platform/Stage.h"
#include "platform/Symbol.h"
#include "platform/SymbolLibrary.h"
#include "platform/SystemInfo.h"
#include "platform/Ticker.h"
#include "platform/VideoConnection.h"
#include "screens/DownloadsScreen.h"
#include "screens/DownloadsTile.h"
#include "screens/HomeScreen.h"
#include "screens/TaxonomyScreen.h"
#include "screens/VideoScreen.h"
#include "utilities/CachedImage.h"
#include "utilities/ConnectionMonitor.h"
#include "utilities/DownloadQueue.h"
#include "utilities/SimpleStageVideo.h"

#include <QHash>
#include <QPointer>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using G = GlobalVarContainer;

namespace {
VideoDataPtr video(const QString& title) {
    static int nextId = 1;
    return std::make_shared<VideoData>(QJsonObject{{"id", nextId++}, {"title", title}});
}

TaxonomyPtr taxonomy(const QString& title) {
    auto t = std::make_shared<Taxonomy>();
    t->TITLE = title;
    return t;
}

QString handlerName(MainInterface::BackHandler handler) {
    if (!handler)
        return "none";
    if (handler == &MainInterface::onCloseCurrScreen)
        return "onCloseCurrScreen";
    if (handler == &MainInterface::onCloseTaxVidScreen)
        return "onCloseTaxVidScreen";
    if (handler == &MainInterface::onCloseVidScreen)
        return "onCloseVidScreen";
    if (handler == &MainInterface::onCloseDownloadedVidScreen)
        return "onCloseDownloadedVidScreen";
    return "?";
}

// How many times a screen was torn down, by its kind's teardown (a video screen's is idempotent).
int teardowns(DisplayNode* screen) {
    if (auto* v = qobject_cast<VideoScreen*>(screen))
        return v->isCleared() ? 1 : 0;
    if (auto* t = qobject_cast<TaxonomyScreen*>(screen))
        return t->isDisposed() ? 1 : 0;
    if (auto* d = qobject_cast<DownloadsScreen*>(screen))
        return d->isDisposed() ? 1 : 0;
    return 0;
}
VideoStreamDouble* streamOf(VideoScreen* screen) {
    return screen->player ? dynamic_cast<VideoStreamDouble*>(screen->player->findChild<VideoStream*>())
                          : nullptr;
}

// The page's video reports that it plays, so that pausing it does something.
void startPlaying(VideoScreen* screen) {
    QTRY_VERIFY(streamOf(screen));
    streamOf(screen)->sendStatus(VideoStatusEvent::Code::PlaybackStarted);
}

// What the page's video was asked: true for each pause, false for each resume.
QList<bool> pausesOf(VideoScreen* screen) {
    QList<bool> pauses;
    for (const QString& call : streamOf(screen)->calls)
        if (call == "pause" || call == "resume")
            pauses << (call == "pause");
    return pauses;
}
} // namespace

// Each case builds a window, the start-up object as the document object (not started) and an
// interface on it. Connectivity comes from a connectivity watch polling the sample server's probe.
class tst_MainInterface : public QObject {
    Q_OBJECT
    Ticker& ticker = Ticker::instance();
    ContentServerFixture server;
    QTemporaryDir root;
    std::unique_ptr<Stage> stage;
    Main* main = nullptr;
    MainInterface* mi = nullptr;
    // Every screen seen, numbered in order of appearance; the ones torn down so far.
    QHash<const DisplayNode*, int> numbers;
    QList<QPointer<DisplayNode>> seen;
    QSet<const DisplayNode*> gone;
    QHash<QString, VideoDataPtr> videos;

    // Replaces the connectivity watch with one whose one status report follows the probe's state.
    void useProbe(bool up) {
        replaceConnectivityWatch(server, up);
        QCOMPARE(G::NET_MONITOR->GetStatus(), up);
    }

    void build() {
        mi = new MainInterface();
        G::MAIN_INTERFACE = mi;
        mi->setParent(main);
        main->addChild(mi);
        numbers.clear();
        seen.clear();
        gone.clear();
        track();
    }

    QString label(const DisplayNode* screen) const {
        return screen ? screen->name() + "#" + QString::number(numbers.value(screen, -1)) : QString("none");
    }

    // "current | held screens | back handler | VIDEO_HISTORY[ | offline]"
    QString describe() {
        track();
        QString current = label(mi->CURR_SCREEN);
        if (mi->vidScreen && mi->CURR_SCREEN == mi->vidScreen)
            current += " " + mi->vidScreen->VD->TITLE;
        QStringList held;
        for (DisplayNode* screen :
             {static_cast<DisplayNode*>(mi->home), static_cast<DisplayNode*>(mi->taxScreen),
              static_cast<DisplayNode*>(mi->downloadsScreen), static_cast<DisplayNode*>(mi->vidScreen)})
            if (screen && screen != mi->CURR_SCREEN)
                held << label(screen);
        QStringList history;
        for (const auto& v : G::VIDEO_HISTORY)
            history << v->TITLE;
        QString text = current + " | " + held.join(' ') + " | " + handlerName(mi->backHandler()) + " | " +
                       history.join(',');
        return mi->isOffline() ? text + " | offline" : text;
    }

    void track() {
        for (DisplayNode* screen :
             {static_cast<DisplayNode*>(mi->home), static_cast<DisplayNode*>(mi->taxScreen),
              static_cast<DisplayNode*>(mi->downloadsScreen), static_cast<DisplayNode*>(mi->vidScreen)})
            if (screen && !numbers.contains(screen)) {
                numbers.insert(screen, seen.size());
                seen << screen;
                connect(screen, &QObject::destroyed, this, [this, screen] { numbers.remove(screen); });
            }
    }

    // What must hold after every operation.
    void checkBookkeeping() {
        track();
        const Header* header = mi->header;
        QVERIFY(mi->childAt(mi->numChildren() - 1) == header);
        const bool installed = mi->backHandler() != nullptr;
        QCOMPARE(header->btnBack->isVisible(), installed);
        QCOMPARE(header->hasEventListener(ZUVEvent::CLOSE_SCREEN), installed);
        for (DisplayNode* button :
             {header->btn_downloads, header->btn_likes, header->btn_sideMenu, header->btn_search})
            QCOMPARE(button->isVisible(), !mi->isOffline());
        QCOMPARE(header->wifi_icon->isVisible(), mi->isOffline());

        QList<DisplayNode*> shown;
        for (int i = 0; i < mi->numChildren() - 1; ++i)
            shown << mi->childAt(i);
        QCOMPARE(shown, mi->CURR_SCREEN ? QList<DisplayNode*>{mi->CURR_SCREEN} : QList<DisplayNode*>{});
        if (mi->CURR_SCREEN)
            QCOMPARE(mi->CURR_SCREEN->y(), G::HEADER_HEIGHT);

        QCOMPARE(!G::VIDEO_HISTORY.isEmpty(), mi->vidScreen != nullptr);
        if (mi->vidScreen)
            QVERIFY(mi->vidScreen->VD == G::VIDEO_HISTORY.last());

        // A screen is torn down once, when the switcher lets go of it; the home screen never.
        for (const auto& screen : seen) {
            if (!screen || gone.contains(screen))
                continue;
            const bool held = screen == mi->home || screen == mi->taxScreen ||
                              screen == mi->downloadsScreen || screen == mi->vidScreen;
            QCOMPARE(teardowns(screen), held ? 0 : 1);
            if (!held)
                gone.insert(screen);
        }
    }

    void press(DisplayNode* button) {
        const QPointF centre = button->mapToScene(button->boundingRect().center());
        stage->pointerPress(centre);
        stage->pointerRelease(centre);
    }

    VideoDataPtr named(const QString& title) {
        if (!videos.contains(title))
            videos.insert(title, video(title));
        return videos.value(title);
    }

    void run(const QString& step) {
        const QString verb = step.section(' ', 0, 0);
        const QString arg = step.section(' ', 1);
        if (verb == "tax") {
            mi->ShowTaxonomyScreen(taxonomy(arg));
        } else if (verb == "taxvid") {
            mi->ShowTaxonomyVideoScreen(named(arg));
        } else if (verb == "vid") {
            mi->ShowVideoScreen(named(arg));
        } else if (verb == "related") {
            G::VIDEO_HISTORY << named(arg);
            mi->vidScreen->VD = named(arg);
        } else if (verb == "listvid") {
            mi->ShowDownloadedVideoScreen(named(arg), mi->downloadsScreen->IS_DOWNLOADS);
        } else if (verb == "downloads") {
            press(mi->header->btn_downloads);
        } else if (verb == "likes") {
            press(mi->header->btn_likes);
        } else if (verb == "back") {
            press(mi->header->btnBack);
        } else if (verb == "headerback") {
            mi->header->dispatchEvent(ZUVEvent(ZUVEvent::CLOSE_SCREEN));
        } else if (verb == "search") {
            mi->ShowSearchBar();
            ticker.advance(600);
            mi->ShowSearchedVideoScreen(named(arg));
        } else if (verb == "side") {
            mi->ShowSideBar();
            ticker.advance(600);
            mi->sideBar->CurrTax = taxonomy(arg);
            mi->sideBar->dispatchEvent(ZUVEvent(ZUVEvent::TAXONOMY_SELECTED));
            ticker.advance(600);
        } else if (verb == "homebar") {
            mi->ShowSideBar();
            ticker.advance(600);
            mi->onGoHamburgerHome();
        } else if (verb == "offline") {
            mi->onNetDisabled();
        } else if (verb == "online") {
            mi->onNetEnabled();
        } else if (verb == "probe") {
            useProbe(arg == "up");
        } else {
            QFAIL(qPrintable("unknown step " + step));
        }
        checkBookkeeping();
    }

    void runAll(const QStringList& steps) {
        for (const QString& step : steps) {
            run(step);
            if (QTest::currentTestFailed())
                QFAIL(qPrintable("after step \"" + step + "\""));
        }
    }

    void addPathRows() {
        QTest::addColumn<bool>("online");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("state");
    }

private slots:
    void initTestCase() {
        ticker.useVirtualTime();
        VideoConnection::setStreamFactory([](QObject* parent) { return new VideoStreamDouble(parent); });
        SymbolLibrary::setFolder(QString(TestPaths::binDir) + "/data/art");
        QVERIFY(root.isValid());
        FileRoots::placeUnder(root.path());
        QVERIFY(server.start());
        Settings::setCurrent(Settings::load({"zuv", "--probe", server.probeUrl()}, QProcessEnvironment()));
    }

    void init() {
        G::ScreenW = 540;
        G::ScreenH = 960;
        G::VIDEO_HISTORY.clear();
        G::DOWNLOADS_ARRAY.clear();
        G::LIKED_VIDEOS.clear();
        stage = std::make_unique<Stage>(QSize(540, 960));
        main = new Main(stage.get());
        stage->root()->addChild(main);
        G::MainBase = main;
        G::MainStage = stage.get();
        useProbe(true);
    }

    void cleanup() {
        mi = nullptr;
        stage.reset();
    }

    void theDownloadQueueGoesWithItsInterface() {
        build();
        QPointer<DownloadQueue> queue = G::DOWNLOAD_QUEUE;
        QVERIFY(queue);
        delete mi;
        mi = nullptr;
        QVERIFY(queue.isNull());
        QVERIFY(G::DOWNLOAD_QUEUE.isNull());
    }

    void constructionLaysOutTheHeaderAndTheFirstScreen_data() {
        QTest::addColumn<bool>("online");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("state");
        QTest::newRow("online, design width") << true << 540 << "HOMESCREEN#0 |  | none | ";
        QTest::newRow("online, twice the design width") << true << 1080 << "HOMESCREEN#0 |  | none | ";
        QTest::newRow("offline") << false << 540 << "DOWNLOADSCREEN#0 |  | none |  | offline";
    }
    void constructionLaysOutTheHeaderAndTheFirstScreen() {
        QFETCH(bool, online);
        QFETCH(int, width);
        QFETCH(QString, state);
        G::ScreenW = width;
        useProbe(online);
        build();
        // Each interface brings a queue of its own in place of the one before.
        QPointer<DownloadQueue> previousQueue = G::DOWNLOAD_QUEUE;
        QVERIFY(previousQueue);
        build();
        QCOMPARE(describe(), state);
        checkBookkeeping();
        QCOMPARE(mi->NET_STATUS, online);
        QCOMPARE(mi->header->scaleX(), width / 540.0);
        QCOMPARE(mi->header->scaleY(), width / 540.0);
        QCOMPARE(G::HEADER_HEIGHT, 90.0 * width / 540);
        QCOMPARE(mi->header->pos(), QPointF(0, 0));
        QVERIFY(G::DOWNLOAD_QUEUE && previousQueue.isNull());
        if (!online)
            QVERIFY(mi->downloadsScreen->videos == &G::DOWNLOADS_ARRAY);

        Symbol* cover = mi->cover;
        QCOMPARE(cover->width(), double(width));
        QCOMPARE(cover->height(), 960.0);
        QCOMPARE(cover->alpha(), 0.6);
        QVERIFY(cover->parentNode() == nullptr);
        for (DisplayNode* button : {mi->header->btnBack, mi->header->btn_downloads, mi->header->btn_likes,
                                    mi->header->btn_sideMenu, mi->header->btn_search})
            QVERIFY(button->handCursor());
    }

    void notchOnIOSIsOnlyLogged() {
        G::OS_TYPE = "IOS";
        SystemInfo::setOsDescription("iOS 16.1 (iPhone10,3)");
        QTest::ignoreMessage(QtInfoMsg, "NOTCH DEVICE: iPhone X");
        QTest::ignoreMessage(QtInfoMsg, "NOTCH: THE HEADER STAYS AT THE TOP");
        build();
        G::OS_TYPE = "DESKTOP";
        SystemInfo::setOsDescription(QString());
        QCOMPARE(mi->header->pos(), QPointF(0, 0));
        QCOMPARE(G::HEADER_HEIGHT, 90.0);
        QCOMPARE(mi->home->y(), 90.0);
    }

    void pathsAndTransitions_data() {
        addPathRows();
        const QString H = "HOMESCREEN#0";
        // Taxonomy screens, from the home screen.
        QTest::newRow("taxonomy") << true << QStringList{"tax t"}
                                  << "TAXSCREEN#1 | " + H + " | onCloseCurrScreen | ";
        QTest::newRow("taxonomy, back") << true << QStringList{"tax t", "back"} << H + " |  | none | ";
        QTest::newRow("video over taxonomy")
            << true << QStringList{"tax t", "taxvid a"}
            << "VIDSCREEN#2 a | " + H + " TAXSCREEN#1 | onCloseTaxVidScreen | a";
        QTest::newRow("video over taxonomy, back") << true << QStringList{"tax t", "taxvid a", "back"}
                                                   << "TAXSCREEN#1 | " + H + " | onCloseCurrScreen | ";
        QTest::newRow("video over taxonomy, back, back")
            << true << QStringList{"tax t", "taxvid a", "back", "back"} << H + " |  | none | ";
        QTest::newRow("second video over the same taxonomy")
            << true << QStringList{"tax t", "taxvid a", "back", "taxvid b"}
            << "VIDSCREEN#3 b | " + H + " TAXSCREEN#1 | onCloseTaxVidScreen | b";
        // Videos from the home screen and from search.
        QTest::newRow("video from home")
            << true << QStringList{"vid a"} << "VIDSCREEN#1 a | " + H + " | onCloseVidScreen | a";
        QTest::newRow("video from home, back") << true << QStringList{"vid a", "back"} << H + " |  | none | ";
        QTest::newRow("search result from home")
            << true << QStringList{"search a"} << "VIDSCREEN#1 a | " + H + " | onCloseVidScreen | a";
        QTest::newRow("search result, back")
            << true << QStringList{"search a", "back"} << H + " |  | none | ";
        QTest::newRow("search result over a video over taxonomy")
            << true << QStringList{"tax t", "taxvid a", "related b", "search c"}
            << "VIDSCREEN#3 c | " + H + " | onCloseVidScreen | c";
        QTest::newRow("search result over a list video")
            << true << QStringList{"downloads", "listvid a", "search b"}
            << "VIDSCREEN#3 b | " + H + " | onCloseVidScreen | b";
        // Lists from the header.
        QTest::newRow("downloads") << true << QStringList{"downloads"}
                                   << "DOWNLOADSCREEN#1 | " + H + " | onCloseCurrScreen | ";
        QTest::newRow("downloads pressed on the downloads list")
            << true << QStringList{"downloads", "downloads"}
            << "DOWNLOADSCREEN#1 | " + H + " | onCloseCurrScreen | ";
        QTest::newRow("likes pressed on the liked list")
            << true << QStringList{"likes", "likes"} << "LIKESCREEN#1 | " + H + " | onCloseCurrScreen | ";
        QTest::newRow("likes over downloads")
            << true << QStringList{"downloads", "likes"} << "LIKESCREEN#2 | " + H + " | onCloseCurrScreen | ";
        QTest::newRow("likes over downloads, back")
            << true << QStringList{"downloads", "likes", "back"} << H + " |  | none | ";
        QTest::newRow("list over a taxonomy") << true << QStringList{"tax t", "downloads"}
                                              << "DOWNLOADSCREEN#2 | " + H + " | onCloseCurrScreen | ";
        QTest::newRow("list over a video over taxonomy") << true << QStringList{"tax t", "taxvid a", "likes"}
                                                         << "LIKESCREEN#3 | " + H + " | onCloseCurrScreen | ";
        QTest::newRow("list over a video from home") << true << QStringList{"vid a", "downloads"}
                                                     << "DOWNLOADSCREEN#2 | " + H + " | onCloseCurrScreen | ";
        // Videos from a list.
        QTest::newRow("video from downloads")
            << true << QStringList{"downloads", "listvid a"}
            << "VIDSCREEN#2 a | " + H + " DOWNLOADSCREEN#1 | onCloseDownloadedVidScreen | a";
        QTest::newRow("video from downloads, back") << true << QStringList{"downloads", "listvid a", "back"}
                                                    << "DOWNLOADSCREEN#1 | " + H + " | onCloseCurrScreen | ";
        QTest::newRow("video from downloads, back, back")
            << true << QStringList{"downloads", "listvid a", "back", "back"} << H + " |  | none | ";
        QTest::newRow("downloads pressed over a video from downloads")
            << true << QStringList{"downloads", "listvid a", "downloads"}
            << "VIDSCREEN#2 a | " + H + " DOWNLOADSCREEN#1 | onCloseDownloadedVidScreen | a";
        QTest::newRow("likes pressed over a video from likes")
            << true << QStringList{"likes", "listvid a", "likes"}
            << "VIDSCREEN#2 a | " + H + " LIKESCREEN#1 | onCloseDownloadedVidScreen | a";
        QTest::newRow("likes pressed over a video from downloads")
            << true << QStringList{"downloads", "listvid a", "likes"}
            << "LIKESCREEN#3 | " + H + " | onCloseCurrScreen | ";
        QTest::newRow("likes pressed over a video from downloads, back")
            << true << QStringList{"downloads", "listvid a", "likes", "back"} << H + " |  | none | ";
        QTest::newRow("downloads pressed over a video from likes")
            << true << QStringList{"likes", "listvid a", "downloads"}
            << "DOWNLOADSCREEN#3 | " + H + " | onCloseCurrScreen | ";
        QTest::newRow("back from a list video while the probe is already lost")
            << true << QStringList{"downloads", "listvid a", "probe down", "back"}
            << "DOWNLOADSCREEN#1 | " + H + " | none | ";
        // The side menu.
        QTest::newRow("side-menu choice from home")
            << true << QStringList{"side s"} << "TAXSCREEN#1 | " + H + " | onCloseCurrScreen | ";
        QTest::newRow("side-menu choice over a video, back")
            << true << QStringList{"vid a", "side s", "back"} << H + " |  | none | ";
        QTest::newRow("side-menu choice over a video over taxonomy")
            << true << QStringList{"tax t", "taxvid a", "side s"}
            << "TAXSCREEN#3 | " + H + " | onCloseCurrScreen | ";
        QTest::newRow("side-menu home bar on home") << true << QStringList{"homebar"} << H + " |  | none | ";
        QTest::newRow("side-menu home bar over a list video")
            << true << QStringList{"downloads", "listvid a", "homebar"} << H + " |  | none | ";
        // Offline.
        QTest::newRow("offline start: the list without back")
            << false << QStringList{} << "DOWNLOADSCREEN#0 |  | none |  | offline";
        QTest::newRow("offline start, a video from the list")
            << false << QStringList{"listvid a"}
            << "VIDSCREEN#1 a | DOWNLOADSCREEN#0 | onCloseDownloadedVidScreen | a | offline";
        QTest::newRow("offline start, video, back")
            << false << QStringList{"listvid a", "back"} << "DOWNLOADSCREEN#0 |  | none |  | offline";
        // The probe answers again, but the mode change has not come yet: the offline list stays the root.
        QTest::newRow("offline start, video, probe back, back")
            << false << QStringList{"listvid a", "probe up", "back"}
            << "DOWNLOADSCREEN#0 |  | none |  | offline";
        QTest::newRow("gone offline, video, probe back, back")
            << true << QStringList{"offline", "listvid a", "probe up", "back"}
            << "DOWNLOADSCREEN#1 | " + H + " | none |  | offline";
        QTest::newRow("offline start, online")
            << false << QStringList{"online"} << "HOMESCREEN#1 |  | none | ";
    }
    void pathsAndTransitions() {
        QFETCH(bool, online);
        QFETCH(QStringList, steps);
        QFETCH(QString, state);
        useProbe(online);
        build();
        runAll(steps);
        QCOMPARE(describe(), state);
    }

    void backStepsThroughTheVideoHistory_data() {
        addPathRows();
        QTest::newRow("from home") << true << QStringList{"vid a"} << "HOMESCREEN#0 |  | none | ";
        QTest::newRow("from a taxonomy") << true << QStringList{"tax t", "taxvid a"}
                                         << "TAXSCREEN#1 | HOMESCREEN#0 | onCloseCurrScreen | ";
        QTest::newRow("from the liked list") << true << QStringList{"likes", "listvid a"}
                                             << "LIKESCREEN#1 | HOMESCREEN#0 | onCloseCurrScreen | ";
        QTest::newRow("from the offline list")
            << false << QStringList{"listvid a"} << "DOWNLOADSCREEN#0 |  | none |  | offline";
    }
    void backStepsThroughTheVideoHistory() {
        QFETCH(bool, online);
        QFETCH(QStringList, steps);
        QFETCH(QString, state);
        useProbe(online);
        build();
        runAll(steps + QStringList{"related b", "related c"});
        VideoScreen* screen = mi->vidScreen;
        const QString handler = handlerName(mi->backHandler());
        for (const QString& shown : QStringList{"b", "a"}) {
            run("back");
            QCOMPARE(mi->vidScreen, screen);
            QCOMPARE(screen->VD->TITLE, shown);
            QCOMPARE(handlerName(mi->backHandler()), handler);
        }
        QVERIFY(G::VIDEO_HISTORY == QList<VideoDataPtr>{named("a")});
        run("back");
        QCOMPARE(describe(), state);
        QVERIFY(screen->isCleared());
    }

    // Back takes the video screen off the display before clearing it; any other teardown clears it first.
    void videoScreenTeardownOrder_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("leave");
        QTest::addColumn<int>("clearedWhenOff");
        QTest::newRow("back to home") << QStringList{"vid a"} << "back" << 0;
        QTest::newRow("back to a taxonomy") << QStringList{"tax t", "taxvid a"} << "back" << 0;
        QTest::newRow("back to a list") << QStringList{"likes", "listvid a"} << "back" << 1;
        QTest::newRow("a list button") << QStringList{"vid a"} << "downloads" << 1;
        QTest::newRow("a loss of connection") << QStringList{"vid a"} << "offline" << 1;
    }
    void videoScreenTeardownOrder() {
        QFETCH(QStringList, steps);
        QFETCH(QString, leave);
        QFETCH(int, clearedWhenOff);
        build();
        runAll(steps);
        VideoScreen* screen = mi->vidScreen;
        int cleared = -1;
        screen->addEventListener(DisplayEvent::REMOVED_FROM_STAGE, &cleared,
                                 [&cleared, screen](Event&) { cleared = screen->isCleared() ? 1 : 0; });
        run(leave);
        QCOMPARE(cleared, clearedWhenOff);
        QVERIFY(screen->isCleared());
        screen->removeEventListener(DisplayEvent::REMOVED_FROM_STAGE, &cleared);
    }

    void leavingAVideoAnyOtherWayEmptiesTheHistory_data() {
        addPathRows();
        QTest::newRow("a list button") << true << QStringList{"downloads"} << "";
        QTest::newRow("a search result") << true << QStringList{"search x"} << "x";
        QTest::newRow("a side-menu choice") << true << QStringList{"side s"} << "";
        QTest::newRow("the side-menu home bar") << true << QStringList{"homebar"} << "";
        QTest::newRow("a loss of connection") << true << QStringList{"offline"} << "";
    }
    void leavingAVideoAnyOtherWayEmptiesTheHistory() {
        QFETCH(QStringList, steps);
        QFETCH(QString, state);
        useProbe(true);
        build();
        runAll(QStringList{"vid a", "related b", "related c"} + steps);
        QStringList history;
        for (const auto& v : G::VIDEO_HISTORY)
            history << v->TITLE;
        QCOMPARE(history.join(','), state);
        // The next video screen starts with only its own entry.
        if (!mi->isOffline() && !mi->vidScreen) {
            run("back");
            run("vid d");
            QVERIFY(G::VIDEO_HISTORY == QList<VideoDataPtr>{named("d")});
        }
    }

    void modeChangesFromEveryPathKeepTheHomeScreen_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("home") << QStringList{};
        QTest::newRow("taxonomy") << QStringList{"tax t"};
        QTest::newRow("video over taxonomy") << QStringList{"tax t", "taxvid a", "related b"};
        QTest::newRow("video from home") << QStringList{"vid a"};
        QTest::newRow("video from search") << QStringList{"search a"};
        QTest::newRow("list") << QStringList{"likes"};
        QTest::newRow("video over list") << QStringList{"downloads", "listvid a"};
        QTest::newRow("offline list") << QStringList{"offline"};
        QTest::newRow("video over the offline list") << QStringList{"offline", "listvid a"};
    }
    void modeChangesFromEveryPathKeepTheHomeScreen() {
        QFETCH(QStringList, steps);
        build();
        HomeScreen* home = mi->home;
        runAll(steps);
        run("offline");
        QVERIFY(mi->CURR_SCREEN == mi->downloadsScreen);
        QVERIFY(mi->downloadsScreen->IS_DOWNLOADS);
        QVERIFY(mi->downloadsScreen->videos == &G::DOWNLOADS_ARRAY);
        QVERIFY(!mi->taxScreen && !mi->vidScreen && G::VIDEO_HISTORY.isEmpty());
        QVERIFY(mi->isOffline());
        run("online");
        QCOMPARE(mi->home, home);
        QCOMPARE(describe(), QString("HOMESCREEN#0 |  | none | "));
        // Online again while online: the path is left for the home screen the same way.
        runAll(steps.contains("offline") ? QStringList{"vid z"} : steps);
        run("online");
        QCOMPARE(describe(), QString("HOMESCREEN#0 |  | none | "));
    }

    void netNewClosesWhateverIsShown() {
        useProbe(false);
        build();
        runAll({"listvid a"});
        VideoScreen* shown = mi->vidScreen;
        DownloadsScreen* list = mi->downloadsScreen;
        mi->onNetNew();
        QVERIFY(shown->isCleared());
        QVERIFY(list->isDisposed());
        QVERIFY(!mi->CURR_SCREEN && !mi->vidScreen && !mi->downloadsScreen && G::VIDEO_HISTORY.isEmpty());
        QVERIFY(!mi->isOffline());
        QVERIFY(!mi->header->btnBack->isVisible() && mi->backHandler() == nullptr);
        QVERIFY(mi->header->btn_search->isVisible() && !mi->header->wifi_icon->isVisible());
    }

    void searchBarSlidesInAndOutOverTheCover() {
        build();
        runAll({"tax t"});
        mi->ShowSearchBar();
        SearchBar* bar = mi->searchBar;
        Symbol* cover = mi->cover;
        QVERIFY(mi->SHOWING_BAR);
        QVERIFY(stage->focus() == bar->searchText);
        QVERIFY(cover->parentNode() == main);
        QCOMPARE(main->childIndex(cover) + 1, main->childIndex(bar));
        QVERIFY(main->childIndex(mi) < main->childIndex(cover));
        QCOMPARE(bar->x(), 540.0);
        // A strong ease-out: past nine tenths of the way at half the time.
        ticker.advance(250);
        QVERIFY(bar->x() < 540 - 0.9 * (540 - 0.125 * 540) && bar->x() > 0.125 * 540);
        ticker.advance(270);
        QCOMPARE(bar->x(), 0.125 * 540);

        // Back, and the header under the cover, do nothing while it is open.
        run("headerback");
        QCOMPARE(describe(), QString("TAXSCREEN#1 | HOMESCREEN#0 | onCloseCurrScreen | "));
        stage->pointerPress({30, 45});
        QVERIFY(mi->sideBar == nullptr);

        bar->dispatchEvent(ZUVEvent(ZUVEvent::CLOSE_SCREEN));
        ticker.advance(250);
        QVERIFY(bar->x() > 0.125 * 540 && bar->x() < 540);
        QVERIFY(mi->SHOWING_BAR);
        run("headerback");
        QVERIFY(mi->CURR_SCREEN == mi->taxScreen);
        ticker.advance(270);
        QCOMPARE(bar->x(), 540.0);
        QVERIFY(!mi->SHOWING_BAR);
        QVERIFY(bar->parentNode() == nullptr && cover->parentNode() == nullptr);
        run("back");
        QCOMPARE(describe(), QString("HOMESCREEN#0 |  | none | "));

        // Built once and reused; the field has the focus again.
        stage->setFocus(nullptr);
        mi->ShowSearchBar();
        QCOMPARE(mi->searchBar, bar);
        QVERIFY(stage->focus() == bar->searchText);
        QCOMPARE(bar->x(), 540.0);
    }

    void searchPausesTheVideoAndItsCloseResumesIt() {
        build();
        runAll({"vid a"});
        VideoScreen* first = mi->vidScreen;
        startPlaying(first);
        mi->ShowSearchBar();
        QCOMPARE(pausesOf(first), QList<bool>{true});
        ticker.advance(600);
        mi->searchBar->dispatchEvent(ZUVEvent(ZUVEvent::CLOSE_SCREEN));
        QCOMPARE(pausesOf(first), (QList<bool>{true, false}));
        ticker.advance(600);

        // A result resumes nothing: the video screen is torn down.
        mi->ShowSearchBar();
        ticker.advance(600);
        QCOMPARE(pausesOf(first), (QList<bool>{true, false, true}));
        mi->ShowSearchedVideoScreen(named("b"));
        QVERIFY(first->isCleared());
        QVERIFY(!mi->SHOWING_BAR && mi->cover->parentNode() == nullptr);
        checkBookkeeping();

        // The side menu leaves a video playing.
        VideoScreen* second = mi->vidScreen;
        startPlaying(second);
        mi->ShowSideBar();
        QVERIFY(pausesOf(second).isEmpty());
    }

    void searchResultWhileTheBarSlidesOut() {
        build();
        runAll({"vid a"});
        VideoScreen* first = mi->vidScreen;
        startPlaying(first);
        mi->ShowSearchBar();
        ticker.advance(600);
        mi->searchBar->dispatchEvent(ZUVEvent(ZUVEvent::CLOSE_SCREEN));
        ticker.advance(200);
        QCOMPARE(pausesOf(first), (QList<bool>{true, false}));
        mi->ShowSearchedVideoScreen(named("b"));
        QVERIFY(first->isCleared());
        QCOMPARE(describe(), QString("VIDSCREEN#2 b | HOMESCREEN#0 | onCloseVidScreen | b"));
        QVERIFY(!mi->SHOWING_BAR);
        // The side menu opened before the old slide ends keeps its cover when it does.
        mi->ShowSideBar();
        ticker.advance(400);
        QVERIFY(mi->SHOWING_BAR && mi->cover->parentNode() == main);
        checkBookkeeping();
    }

    void sideMenuChoiceOpensTheTaxonomyAfterItsSlide() {
        build();
        runAll({"vid a"});
        mi->ShowSideBar();
        SideMenu* menu = mi->sideBar;
        QCOMPARE(menu->x(), 540.0);
        ticker.advance(250);
        QVERIFY(menu->x() < 540 && menu->x() > 0.125 * 540);
        ticker.advance(300);
        QCOMPARE(menu->x(), 0.125 * 540);
        menu->CurrTax = taxonomy("s");
        menu->dispatchEvent(ZUVEvent(ZUVEvent::TAXONOMY_SELECTED));
        ticker.advance(250);
        QVERIFY(mi->SHOWING_BAR && mi->cover->parentNode() == main);
        QVERIFY(mi->CURR_SCREEN == mi->vidScreen);
        ticker.advance(270);
        QVERIFY(!mi->SHOWING_BAR && menu->parentNode() == nullptr && mi->cover->parentNode() == nullptr);
        QVERIFY(mi->taxScreen->taxonomy == menu->CurrTax);
        QCOMPARE(describe(), QString("TAXSCREEN#2 | HOMESCREEN#0 | onCloseCurrScreen | "));
        checkBookkeeping();
        // "Screen Loaded" is heard once, only to stop hearing it.
        QVERIFY(mi->taxScreen->hasEventListener(ZUVEvent::SCREEN_LOADED));
        mi->taxScreen->dispatchEvent(ZUVEvent(ZUVEvent::SCREEN_LOADED));
        QVERIFY(!mi->taxScreen->hasEventListener(ZUVEvent::SCREEN_LOADED));

        // Closing the menu slides it out and removes it with its cover.
        mi->ShowSideBar();
        ticker.advance(600);
        QCOMPARE(mi->sideBar, menu);
        menu->dispatchEvent(ZUVEvent(ZUVEvent::CLOSE_SCREEN));
        ticker.advance(250);
        QVERIFY(mi->SHOWING_BAR && menu->parentNode() == main);
        ticker.advance(270);
        QVERIFY(!mi->SHOWING_BAR && menu->parentNode() == nullptr && mi->cover->parentNode() == nullptr);
    }

    void homeBarWhileTheMenuSlidesOutAfterAChoice() {
        build();
        runAll({"tax t"});
        mi->ShowSideBar();
        ticker.advance(600);
        mi->sideBar->CurrTax = taxonomy("s");
        mi->sideBar->dispatchEvent(ZUVEvent(ZUVEvent::TAXONOMY_SELECTED));
        ticker.advance(200);
        mi->onGoHamburgerHome();
        QCOMPARE(describe(), QString("HOMESCREEN#0 |  | none | "));
        QVERIFY(!mi->SHOWING_BAR && mi->cover->parentNode() == nullptr);
        checkBookkeeping();
        ticker.advance(400);
        QCOMPARE(describe(), QString("TAXSCREEN#2 | HOMESCREEN#0 | onCloseCurrScreen | "));
        checkBookkeeping();
        run("back");
        QCOMPARE(describe(), QString("HOMESCREEN#0 |  | none | "));
    }

    // A change of mode takes an open overlay and its cover away at once; a choice made in it before
    // does nothing when its slide would have ended.
    void modeChangeClosesAnOpenOverlay_data() {
        QTest::addColumn<QString>("overlay");
        QTest::addColumn<QString>("moment");
        QTest::addColumn<QString>("change");
        for (const char* change : {"offline", "online", "new"}) {
            for (const char* moment : {"sliding in", "open", "closing"}) {
                QTest::addRow("search %s, %s", moment, change) << "search" << moment << change;
                QTest::addRow("side menu %s, %s", moment, change) << "side" << moment << change;
            }
            QTest::addRow("side menu choice sliding out, %s", change) << "side"
                                                                      << "choice" << change;
        }
    }
    void modeChangeClosesAnOpenOverlay() {
        QFETCH(QString, overlay);
        QFETCH(QString, moment);
        QFETCH(QString, change);
        build();
        runAll({"tax t"});
        const bool search = overlay == "search";
        if (search)
            mi->ShowSearchBar();
        else
            mi->ShowSideBar();
        DisplayNode* panel = search ? static_cast<DisplayNode*>(mi->searchBar) : mi->sideBar;
        ticker.advance(moment == "sliding in" ? 200 : 600);
        if (moment == "closing") {
            panel->dispatchEvent(ZUVEvent(ZUVEvent::CLOSE_SCREEN));
            ticker.advance(200);
        } else if (moment == "choice") {
            mi->sideBar->CurrTax = taxonomy("s");
            mi->sideBar->dispatchEvent(ZUVEvent(ZUVEvent::TAXONOMY_SELECTED));
            ticker.advance(200);
        }

        const QHash<QString, void (MainInterface::*)()> changes{{"offline", &MainInterface::onNetDisabled},
                                                                {"online", &MainInterface::onNetEnabled},
                                                                {"new", &MainInterface::onNetNew}};
        (mi->*changes.value(change))();
        const auto expected = [&] {
            if (change == "offline")
                return mi->CURR_SCREEN == mi->downloadsScreen && mi->downloadsScreen && mi->isOffline();
            if (change == "online")
                return mi->CURR_SCREEN == mi->home && mi->home && !mi->isOffline();
            return mi->CURR_SCREEN == nullptr && !mi->isOffline();
        };
        QVERIFY(expected());
        QVERIFY(!mi->SHOWING_BAR && panel->parentNode() == nullptr && mi->cover->parentNode() == nullptr);
        checkBookkeeping();
        DisplayNode* shown = mi->CURR_SCREEN;
        ticker.advance(1000);
        QVERIFY(expected());
        QVERIFY(mi->CURR_SCREEN == shown && !mi->taxScreen && teardowns(shown) == 0);
        QVERIFY(panel->parentNode() == nullptr && mi->cover->parentNode() == nullptr);
        checkBookkeeping();

        // The overlay opens and closes again as before.
        if (search)
            mi->ShowSearchBar();
        else
            mi->ShowSideBar();
        ticker.advance(600);
        QCOMPARE(panel->x(), 0.125 * 540);
        QVERIFY(mi->SHOWING_BAR && mi->cover->parentNode() == main);
        panel->dispatchEvent(ZUVEvent(ZUVEvent::CLOSE_SCREEN));
        ticker.advance(600);
        QVERIFY(!mi->SHOWING_BAR && panel->parentNode() == nullptr && mi->cover->parentNode() == nullptr);
        QVERIFY(mi->CURR_SCREEN == shown);
    }

    void homeBarOnHomeOnlyClosesTheMenu() {
        build();
        HomeScreen* home = mi->home;
        mi->ShowSideBar();
        ticker.advance(600);
        int removals = 0;
        home->addEventListener(DisplayEvent::REMOVED_FROM_STAGE, &removals,
                               [&removals](Event&) { ++removals; });
        mi->onGoHamburgerHome();
        QCOMPARE(removals, 0);
        QVERIFY(mi->CURR_SCREEN == home);
        home->removeEventListener(DisplayEvent::REMOVED_FROM_STAGE, &removals);
    }

    // The video screen changes LIKED_VIDEOS before it raises "Video Unliked"; the list follows.
    void likedListHearsItsVideosLikeChanges() {
        G::PATH = server.baseUrl();
        build();
        runAll({"likes", "listvid a"});
        DownloadsScreen* list = mi->downloadsScreen;
        QVERIFY(list->videos == &G::LIKED_VIDEOS);
        auto titles = [list] {
            QStringList shown;
            for (const auto* tile : list->thumbArray)
                shown << tile->data->TITLE;
            return shown;
        };
        VideoScreen* screen = mi->vidScreen;
        G::LIKED_VIDEOS << named("a");
        screen->dispatchEvent(ZUVEvent(ZUVEvent::VIDEO_UNLIKED));
        QTRY_COMPARE(titles(), QStringList{"a"});
        run("related b");
        G::LIKED_VIDEOS << named("b");
        screen->dispatchEvent(ZUVEvent(ZUVEvent::VIDEO_UNLIKED));
        QTRY_COMPARE(titles(), (QStringList{"a", "b"}));
        run("back");
        run("back");
        G::LIKED_VIDEOS.removeFirst();
        screen->dispatchEvent(ZUVEvent(ZUVEvent::VIDEO_UNLIKED));
        QCOMPARE(titles(), (QStringList{"a", "b"}));

        // A like on a video from the downloads list leaves that list alone: the list would ask for a new
        // tile's picture as it hears of the like.
        runAll({"downloads", "listvid c"});
        G::LIKED_VIDEOS << named("c");
        mi->vidScreen->dispatchEvent(ZUVEvent(ZUVEvent::VIDEO_UNLIKED));
        QVERIFY(mi->downloadsScreen->findChildren<CachedImage*>().isEmpty());
        QVERIFY(mi->downloadsScreen->thumbArray.isEmpty());
        QVERIFY(mi->downloadsScreen->videos == &G::DOWNLOADS_ARRAY);
    }

    void headerButtonsAnswerOnPress_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("state");
        QTest::newRow("downloads") << "btn_downloads"
                                   << "DOWNLOADSCREEN#1 | HOMESCREEN#0 | onCloseCurrScreen | ";
        QTest::newRow("likes") << "btn_likes"
                               << "LIKESCREEN#1 | HOMESCREEN#0 | onCloseCurrScreen | ";
        QTest::newRow("search") << "btn_search"
                                << "HOMESCREEN#0 |  | none |  search";
        QTest::newRow("side menu") << "btn_sideMenu"
                                   << "HOMESCREEN#0 |  | none |  side menu";
    }
    void headerButtonsAnswerOnPress() {
        QFETCH(QString, button);
        QFETCH(QString, state);
        build();
        const QHash<QString, DisplayNode*> buttons = {{"btn_downloads", mi->header->btn_downloads},
                                                      {"btn_likes", mi->header->btn_likes},
                                                      {"btn_search", mi->header->btn_search},
                                                      {"btn_sideMenu", mi->header->btn_sideMenu}};
        DisplayNode* node = buttons.value(button);
        stage->pointerPress(node->mapToScene(node->boundingRect().center()));
        QString overlay;
        if (mi->searchBar && mi->searchBar->parentNode() == main)
            overlay = " search";
        if (mi->sideBar && mi->sideBar->parentNode() == main)
            overlay = " side menu";
        QCOMPARE(describe() + overlay, state);
    }

    void offLineModeSwapsTheNetworkButtonsForTheMark() {
        build();
        run("tax t");
        Header* header = mi->header;
        header->OffLineMode(true);
        QVERIFY(!header->btn_downloads->isVisible() && !header->btn_likes->isVisible() &&
                !header->btn_sideMenu->isVisible() && !header->btn_search->isVisible());
        QVERIFY(header->wifi_icon->isVisible());
        QVERIFY(header->btnBack->isVisible());
        header->OffLineMode(false);
        QVERIFY(header->btn_downloads->isVisible() && header->btn_search->isVisible());
        QVERIFY(!header->wifi_icon->isVisible());
        QVERIFY(header->btnBack->isVisible());
    }

    void hideHeaderOnlyHidesIt() {
        build();
        run("vid a");
        mi->HideHeader(false);
        QVERIFY(!mi->header->isVisible());
        QCOMPARE(describe(), QString("VIDSCREEN#1 a | HOMESCREEN#0 | onCloseVidScreen | a"));
        mi->HideHeader();
        QVERIFY(mi->header->isVisible());
    }
};

QTEST_MAIN(tst_MainInterface)
#include "tst_MainInterface.moc"
