#include "CatalogueState.h"
#include "CategoriesSection.h"
#include "ContentServerFixture.h"
#include "EndToEnd.h"
#include "GlobalVarContainer.h"
#include "Header.h"
#include "Main.h"
#include "MainInterface.h"
#include "RunLoop.h"
#include "SegmentsSection.h"
#include "TestPaths.h"
#include "VideoTile.h"
#include "ZuvApplication.h"
#include "platform/FileRoots.h"
#include "platform/Stage.h"
#include "platform/StageView.h"
#include "platform/Symbol.h"
#include "platform/TextField.h"
#include "platform/Ticker.h"
#include "screens/HomeScreen.h"
#include "screens/TaxonomyScreen.h"
#include "screens/VideoScreen.h"
#include "utilities/HeroCarousel.h"
#include "utilities/VideoSlider.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
using EndToEnd::saveScreenshot;
using RunLoop::runFor;
using RunLoop::runFrames;
using RunLoop::runUntil;

// Starts the whole app against the sample content server, walks its roads and saves screenshots of
// the screens under the build folder (e2e-screens/).
class tst_EndToEnd : public QObject {
    Q_OBJECT
    Ticker& ticker = Ticker::instance();
    ContentServerFixture server;
    QTemporaryDir root;
    // The storage and cache of the home screen's starts.
    QTemporaryDir homeRoot;

    // The store given here is not the server's: the app variables replace it.
    Settings settingsForServer(const QString& rootPath) const {
        return Settings::load({"zuv", "--path", server.baseUrl(), "--aws", "http://127.0.0.1:9/video/",
                               "--probe", server.probeUrl(), "--root", rootPath, "--size", "540x960"},
                              QProcessEnvironment());
    }
    Settings settingsForServer() const { return settingsForServer(root.path()); }

    static HomeScreen* home() {
        return GlobalVarContainer::MAIN_INTERFACE ? GlobalVarContainer::MAIN_INTERFACE->home : nullptr;
    }

    int pictureRequests() const {
        const QStringList log = server.requestLog();
        return int(std::count_if(log.begin(), log.end(), [](const QString& line) {
            return line.startsWith("GET /wp-content/uploads/");
        }));
    }

    // A tap as the window delivers it, at a point of a node's own coordinates.
    static void tap(Stage* stage, DisplayNode* node, QPointF local) {
        const QPointF at = node->mapToScene(local);
        stage->pointerPress(at);
        stage->pointerRelease(at);
    }
    static QPointF centreOf(DisplayNode* node) { return node->contentBounds().center(); }

    // A vertical drag of the home screen, a step each frame, then the release.
    void drag(Stage* stage, QPointF from, double dy, int steps) {
        stage->pointerPress(from);
        for (int i = 1; i <= steps; ++i) {
            stage->pointerMove(from + QPointF(0, dy * i / steps));
            runFrames(1);
        }
        stage->pointerRelease(from + QPointF(0, dy));
    }

    // The app on the home screen's storage, its home screen complete and the launch picture gone; null
    // when that does not come.
    // rootPath: the storage and cache, by default those of the home screen's starts.
    std::unique_ptr<ZuvApplication> startAtTheCompleteHome(const QString& rootPath = QString()) {
        resetGlobalState();
        auto app = std::make_unique<ZuvApplication>(
            settingsForServer(rootPath.isNull() ? homeRoot.path() : rootPath));
        app->show();
        const bool started = runUntil([] { return home() && !home()->CONTENT_LOADING; }) &&
                             runUntil([&] { return app->main()->launchImage()->parentNode() == nullptr; });
        return started ? std::move(app) : nullptr;
    }

    // Drags the home screen up until its end shows.
    void scrollToTheEnd(Stage* stage) {
        for (int i = 0; i < 10; ++i) {
            drag(stage, QPointF(270, 800), -600, 10);
            runFrames(150);
        }
    }

    static void pressBack(Stage* stage) {
        Header* header = GlobalVarContainer::MAIN_INTERFACE->header;
        const QPointF at = header->btnBack->mapToScene(centreOf(header->btnBack));
        stage->pointerPress(at);
        stage->pointerRelease(at);
        QCoreApplication::processEvents();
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
        QCOMPARE(GlobalVarContainer::AWS, server.videoStoreUrl());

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

    // The home screen builds its sections one after another; a second start reads every thumbnail and
    // category picture from the cache, and only the hero pictures, which are never cached, are fetched.
    void showsTheCompleteHomeScreenAndReadsItsPicturesFromTheCacheNextTime() {
        QVERIFY(homeRoot.isValid());
        const QStringList caches{"an empty", "a full"};
        for (const QString& cache : caches) {
            resetGlobalState();
            server.clearLog();
            QElapsedTimer clock;
            clock.start();
            ZuvApplication app(settingsForServer(homeRoot.path()));
            app.show();
            QVERIFY(runUntil([] { return home() && !home()->CONTENT_LOADING; }));
            const qint64 ms = clock.elapsed();
            qInfo().noquote()
                << QStringLiteral("HOME SCREEN COMPLETE with %1 picture cache: %2 ms").arg(cache).arg(ms);

            HomeScreen* screen = home();
            const int featured = int(GlobalVarContainer::FEATURED_VIDEOS.size());
            QCOMPARE(screen->hero->slides().size(), featured + 1);
            QCOMPARE(screen->trendSlider->thumbArray.size(), VideoTile::SLIDER_LIMIT);
            QCOMPARE(screen->segments->blockCount(), SegmentsSection::BLOCKS);
            QVERIFY(screen->segments->slideCounter->parentNode() == nullptr);
            QCOMPARE(screen->categories->tiles.size(), GlobalVarContainer::SEGMENTS.size());
            if (cache == caches.last())
                QCOMPARE(pictureRequests(), featured);

            // Every picture is in; the launch picture goes and the fades end.
            QVERIFY(runUntil([&] { return app.main()->launchImage()->parentNode() == nullptr; }));
            ticker.advance(1100);
            QCoreApplication::processEvents();
            if (cache == caches.first()) {
                saveScreenshot(app.stage(), "home");
                QVERIFY(screen->contentHolder->drawToImage().save(QString(TestPaths::buildDir) +
                                                                  "/e2e-screens/home-content.png"));
            }
            QVERIFY(runUntil(
                [&] { return !app.main()->WORKER_WORKING && app.main()->bitmapsToEncode.isEmpty(); }));
        }
    }

    // Drag and throw move the content; taps open the stand-in screens through the switcher.
    void scrollsTheHomeScreenAndOpensScreensOnTaps() {
        const std::unique_ptr<ZuvApplication> app = startAtTheCompleteHome();
        QVERIFY(app);
        Stage* stage = app->stage();
        MainInterface* ui = GlobalVarContainer::MAIN_INTERFACE;
        HomeScreen* screen = home();

        // The carousel moves on by itself within 6.6 s.
        HeroCarousel* hero = screen->hero;
        const int shown = hero->currentSlide();
        for (int frame = 0; frame < 400 && hero->currentSlide() == shown; ++frame)
            runFrames(1);
        QCOMPARE(hero->currentSlide(), shown + 1);
        runFrames(40);
        QCOMPARE(hero->heroHolder->x(), -540.0 * (shown + 1));

        // A trending tile opens the video screen; back returns home.
        VideoTile* tile = screen->trendSlider->thumbArray.first();
        tap(stage, tile, centreOf(tile));
        QVERIFY(ui->vidScreen != nullptr);
        QCOMPARE(ui->vidScreen->VD, tile->data);
        QVERIFY(!screen->isOnStage());
        QVERIFY(ui->header->btnBack->isVisible());
        pressBack(stage);
        QVERIFY(screen->isOnStage());

        // A drag up moves the content with the pointer; the release throws it further.
        const QPointF from(270, 800);
        drag(stage, from, -400, 20);
        const double released = screen->contentHolder->y();
        QVERIFY(released < -350);
        runFrames(30);
        QVERIFY(screen->contentHolder->y() < released);
        runFrames(200);
        QVERIFY(!GlobalVarContainer::IS_DRAGGING);
        saveScreenshot(stage, "home-scrolled");

        // Down to the end: the last category tile opens its taxonomy screen.
        scrollToTheEnd(stage);
        Symbol* category = screen->categories->tiles.last();
        const QPointF at = category->mapToScene(centreOf(category));
        QVERIFY(at.y() > 0 && at.y() < stage->stageHeight());
        saveScreenshot(stage, "home-bottom");
        tap(stage, category, centreOf(category));
        QVERIFY(ui->taxScreen != nullptr);
        QCOMPARE(ui->taxScreen->taxonomy->TITLE, GlobalVarContainer::SEGMENTS.last().Title);
    }

    // The road of one video: a trending tile opens it; it plays with its counts; it is liked and downloaded
    // with its progress and notice; a related tile plays in place; back twice returns home.
    void playsLikesAndDownloadsAVideoThenARelatedOneAndBackHome() {
        QTemporaryDir videoRoot;
        const std::unique_ptr<ZuvApplication> app = startAtTheCompleteHome(videoRoot.path());
        QVERIFY(app);
        Stage* stage = app->stage();
        MainInterface* ui = GlobalVarContainer::MAIN_INTERFACE;

        VideoTile* tile = home()->trendSlider->thumbArray.first();
        QElapsedTimer toFirstFrame;
        toFirstFrame.start();
        tap(stage, tile, centreOf(tile));
        VideoScreen* page = ui->vidScreen;
        QVERIFY(page && page->VD == tile->data);
        TextField* views = page->vidTitle->textField("views_txt");
        QVERIFY(runUntil([&] { return !page->loadImg->parentNode(); }));
        qInfo().noquote() << QStringLiteral("TILE TAP TO VIDEO LOADED: %1 ms").arg(toFirstFrame.elapsed());
        QVERIFY(runUntil([&] { return views->text().endsWith(" Views") && views->text() != "0 Views"; }));
        QVERIFY(page->label("btn_Like")->text().endsWith(" Likes"));
        QVERIFY(page->label("btn_download")->text().startsWith("DOWNLOAD ("));
        QVERIFY(runUntil([&] { return !page->thumbArray.isEmpty(); }));
        runFor(500);
        saveScreenshot(stage, "video");

        Symbol* like = page->button("btn_Like");
        tap(stage, like, centreOf(like));
        QVERIFY(runUntil([&] { return like->currentFrame() == 2 && like->alpha() == 1; }));
        QVERIFY(GlobalVarContainer::LIKES.contains(page->VD->ID));

        // A throttled file shows its progress bar growing, then the notice.
        QVERIFY(server.setFault("video/*", "throttle", 400000));
        Symbol* download = page->button("btn_download");
        DisplayNode* bar = download->child("loadBar");
        tap(stage, download, centreOf(download));
        QVERIFY(runUntil([&] { return bar->width() > 0 && bar->width() < VideoScreen::LOAD_BAR_WIDTH; }));
        saveScreenshot(stage, "video-downloading");
        QVERIFY(runUntil([] { return GlobalVarContainer::DOWNLOADS_ARRAY.size() == 1; }, 60000));
        QVERIFY(server.clearFaults());
        QCOMPARE(bar->width(), VideoScreen::LOAD_BAR_WIDTH);
        QVERIFY(app->main()->downloadMessenger()->parentNode() == app->main());
        saveScreenshot(stage, "video-downloaded");
        const VideoDataPtr first = page->VD;

        // A related tile plays in place and takes the first video's place in the grid.
        VideoTile* related = page->thumbArray.first();
        const VideoDataPtr second = related->data;
        tap(stage, related, centreOf(related));
        QVERIFY(runUntil([&] { return page->player && page->VD == second && !page->loadImg->parentNode(); }));
        QCOMPARE(related->data, first);
        QVERIFY(GlobalVarContainer::VIDEO_HISTORY == (QList<VideoDataPtr>{first, second}));
        runFor(500);
        saveScreenshot(stage, "video-related");

        QVERIFY(runUntil([&] { return app->main()->downloadMessenger()->parentNode() == nullptr; }));
        const auto back = [&] {
            tap(stage, ui->header->btnBack, centreOf(ui->header->btnBack));
            QCoreApplication::processEvents();
        };
        back();
        QCOMPARE(page->VD, first);
        QVERIFY(runUntil([&] { return !page->loadImg->parentNode(); }));
        back();
        QVERIFY(runUntil([] { return home() && home()->isOnStage(); }));
        QVERIFY(!ui->vidScreen);
    }

    // A category tile opens the category's paged grid; a video opened from page 2 returns to page 2
    // where it was scrolled. A segment block's view-all opens the segment's grid.
    void pagesThroughATaxonomyAndKeepsItsPlaceUnderAVideo() {
        const std::unique_ptr<ZuvApplication> app = startAtTheCompleteHome();
        QVERIFY(app);
        Stage* stage = app->stage();
        MainInterface* ui = GlobalVarContainer::MAIN_INTERFACE;
        scrollToTheEnd(stage);
        Symbol* category = home()->categories->tiles.first();
        tap(stage, category, centreOf(category));
        TaxonomyScreen* screen = ui->taxScreen;
        QVERIFY(screen != nullptr);
        QVERIFY(screen->TOTAL_IMAGES > 30);
        runFrames(2);
        saveScreenshot(stage, "taxonomy-loading");
        QVERIFY(runUntil([&] { return !screen->isLoading(); }));
        QCOMPARE(screen->activeArray.size(), 30);
        runFrames(2);
        saveScreenshot(stage, "taxonomy");

        const auto turnTo = [&](int page) {
            tap(stage, screen->pBtnArray.at(page - 1), centreOf(screen->pBtnArray.at(page - 1)));
            return runUntil([&] { return !screen->isLoading(); });
        };
        QVERIFY(turnTo(2));
        QCOMPARE(screen->activeArray.size(), screen->TOTAL_IMAGES - 30);
        QCOMPARE(screen->activeArray.first()->data, screen->videos.at(30));
        runFrames(2);
        saveScreenshot(stage, "taxonomy-page2");
        QVERIFY(turnTo(1));
        QCOMPARE(screen->activeArray.first()->data, screen->videos.at(0));
        QVERIFY(turnTo(2));

        drag(stage, QPointF(270, 700), -150, 10);
        runFrames(200);
        const double scrolled = screen->content->y();
        QVERIFY(scrolled < -100);
        // The first tile whose middle shows below the header.
        VideoTile* tile =
            *std::find_if(screen->activeArray.begin(), screen->activeArray.end(), [](VideoTile* t) {
                return t->mapToScene(centreOf(t)).y() > GlobalVarContainer::HEADER_HEIGHT + 50;
            });
        tap(stage, tile, centreOf(tile));
        QVERIFY(ui->vidScreen != nullptr);
        QCOMPARE(ui->vidScreen->VD, tile->data);
        QVERIFY(!screen->isOnStage());
        runFrames(2);
        saveScreenshot(stage, "taxonomy-video");
        pressBack(stage);
        QVERIFY(ui->vidScreen == nullptr);
        QCOMPARE(ui->taxScreen, screen);
        QVERIFY(screen->isOnStage());
        QCOMPARE(screen->CURR_PAGE, 2);
        QCOMPARE(screen->content->y(), scrolled);
        runFrames(2);
        saveScreenshot(stage, "taxonomy-back");

        // Home, and up to a segment block: its view-all opens the segment.
        pressBack(stage);
        QVERIFY(ui->taxScreen == nullptr);
        for (int i = 0; i < 12; ++i) {
            drag(stage, QPointF(270, 300), 600, 10);
            runFrames(150);
        }
        SegmentsSection* segments = home()->segments;
        DisplayNode* viewAll = nullptr;
        for (int i = 0; i < segments->numChildren() && !viewAll; ++i)
            if (auto* symbol = qobject_cast<Symbol*>(segments->childAt(i));
                symbol && symbol->symbolName() == "BtnViewAll")
                viewAll = symbol;
        QVERIFY(viewAll != nullptr);
        drag(stage, QPointF(270, 800), 400 - viewAll->mapToScene(centreOf(viewAll)).y(), 10);
        runFrames(200);
        tap(stage, viewAll, centreOf(viewAll));
        QVERIFY(ui->taxScreen != nullptr);
        QCOMPARE(ui->taxScreen->taxonomy, segments->segmentsArray.at(1));
        QVERIFY(runUntil([&] { return !ui->taxScreen->isLoading(); }));
        runFrames(2);
        saveScreenshot(stage, "taxonomy-segment");
    }
};

QTEST_MAIN(tst_EndToEnd)
#include "tst_EndToEnd.moc"
