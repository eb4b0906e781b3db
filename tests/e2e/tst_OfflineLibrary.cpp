#include "CatalogueState.h"
#include "ContentServerFixture.h"
#include "DatabaseInspection.h"
#include "EndToEnd.h"
#include "GlobalVarContainer.h"
#include "Header.h"
#include "Main.h"
#include "MainInterface.h"
#include "RunLoop.h"
#include "ZuvApplication.h"
#include "platform/Stage.h"
#include "platform/Symbol.h"
#include "platform/Ticker.h"
#include "screens/DownloadsScreen.h"
#include "screens/DownloadsTile.h"
#include "screens/HomeScreen.h"
#include "screens/VideoScreen.h"
#include "utilities/ConnectionMonitor.h"
#include "utilities/LocalFiles.h"
#include "utilities/SimpleStageVideo.h"
#include "utilities/VideoSlider.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
using EndToEnd::saveScreenshot;
using RunLoop::runFor;
using RunLoop::runUntil;
using G = GlobalVarContainer;

namespace {
QStringList storedIds() {
    return firstColumnOf(LocalFiles::databaseFile(), "SELECT VID FROM videos");
}

QStringList filesIn(const QString& folder) {
    return QDir(LocalFiles::zuvFolder() + "/" + folder).entryList(QDir::Files);
}
} // namespace

// The whole app against the sample content server: videos stored for offline viewing from their pages,
// the list of them with the server gone, a stored video played from its file and one deleted, then the
// server back and the liked videos listed. Screenshots go under the build folder (e2e-screens/).
class tst_OfflineLibrary : public QObject {
    Q_OBJECT
    Ticker& ticker = Ticker::instance();
    ContentServerFixture server;
    QTemporaryDir root;
    QString path;
    QString probe;

    std::unique_ptr<ZuvApplication> startApp() {
        resetGlobalState();
        auto app = std::make_unique<ZuvApplication>(
            Settings::load({"zuv", "--path", path, "--aws", path + "video/", "--probe", probe, "--root",
                            root.path(), "--size", "540x960"},
                           QProcessEnvironment()));
        app->show();
        return app;
    }

    static void tap(Stage* stage, DisplayNode* node) {
        const QPointF at = node->mapToScene(node->contentBounds().center());
        stage->pointerPress(at);
        stage->pointerRelease(at);
    }
    static MainInterface* ui() { return G::MAIN_INTERFACE; }
    static DownloadsScreen* list() { return ui()->downloadsScreen; }
    bool listLoaded() {
        return runUntil([] { return list() && list()->isLoaded(); });
    }
    // The slides and fades of the screen come to their end.
    static void settle() { runFor(1200); }

    // Opens a video from the home screen's trending row and waits until it has loaded.
    VideoScreen* openTrending(Stage* stage, int index) {
        tap(stage, ui()->home->trendSlider->thumbArray.at(index));
        VideoScreen* page = ui()->vidScreen;
        return page && playing(page) ? page : nullptr;
    }
    // A stored video is playable once its page has read the size of its picture.
    bool playing(VideoScreen* page) {
        return runUntil(
            [page] { return page->player && page->player->VW > 0 && !page->loadImg->parentNode(); });
    }

private slots:
    void initTestCase() {
        ticker.useVirtualTime();
        QVERIFY(server.start());
        QVERIFY(root.isValid());
        path = server.baseUrl();
        probe = server.probeUrl();
    }

    void storedVideosPlayOfflineAndLikesComeBackWithTheServer() {
        VideoDataPtr liked;
        {
            auto app = startApp();
            QVERIFY(runUntil([] { return ui() && ui()->home && !ui()->home->CONTENT_LOADING; }));
            Stage* stage = app->stage();
            settle();

            // Two videos stored through their pages' download buttons; the second is liked too.
            QList<VideoDataPtr> stored;
            for (int i = 0; i < 2; ++i) {
                VideoScreen* page = openTrending(stage, i);
                QVERIFY(page);
                stored << page->VD;
                tap(stage, page->button("btn_download"));
                QVERIFY(runUntil([i] { return G::DOWNLOADS_ARRAY.size() == i + 1; }));
                if (i == 1) {
                    Symbol* like = page->button("btn_Like");
                    tap(stage, like);
                    QVERIFY(runUntil([like] { return like->currentFrame() == 2 && like->alpha() == 1; }));
                    liked = page->VD;
                }
                // The download notice lies over the header until it has faded.
                QVERIFY(runFor(10000,
                               [&app] { return app->main()->downloadMessenger()->parentNode() == nullptr; }));
                tap(stage, ui()->header->btnBack);
            }
            const VideoDataPtr first = stored.at(0);

            tap(stage, ui()->header->btn_downloads);
            QVERIFY(list() && list()->IS_DOWNLOADS);
            QVERIFY(listLoaded());
            QCOMPARE(list()->thumbArray.size(), 2);
            settle();
            saveScreenshot(stage, "library-downloads");

            // The server goes: after the probe's next poll and 5 s more, only the stored videos are left.
            server.stop();
            QVERIFY(runFor(20000, [] { return ui()->isOffline(); }));
            QVERIFY(ui()->CURR_SCREEN == list() && !ui()->header->btnBack->isVisible());
            QVERIFY(listLoaded());
            QCOMPARE(list()->thumbArray.size(), 2);
            settle();
            saveScreenshot(stage, "library-offline");

            // A stored video plays from its own file, with no server to stream from.
            tap(stage, list()->thumbArray.at(0));
            VideoScreen* shown = ui()->vidScreen;
            QVERIFY(shown && shown->IS_DOWNLOADED);
            QCOMPARE(shown->VD->ID, first->ID);
            QVERIFY(QFile::exists(shown->VD->FILENAME));
            QVERIFY(playing(shown));
            settle();
            saveScreenshot(stage, "library-offline-video");
            tap(stage, ui()->header->btnBack);
            QVERIFY(ui()->CURR_SCREEN == list() && !ui()->header->btnBack->isVisible());

            // Deleting the second takes its row, its video and its thumbnail.
            DownloadsScreen* offline = list();
            tap(stage, offline->btnDelete);
            tap(stage, offline->thumbArray.at(1));
            settle();
            saveScreenshot(stage, "library-delete-dialog");
            tap(stage, offline->mssgBox->child("btn_Confirm"));
            QVERIFY(runUntil([offline] { return offline->mssgBox->parentNode() == nullptr; }));
            QCOMPARE(offline->thumbArray.size(), 1);
            QCOMPARE(G::DOWNLOADS_ARRAY.size(), 1);
            QCOMPARE(storedIds(), QStringList{QString::number(first->ID)});
            QCOMPARE(filesIn("Videos"), QStringList{LocalFiles::fileName(first->FILENAME)});
            QCOMPARE(filesIn("Thumbs"), QStringList{LocalFiles::fileName(first->THUMBNAIL)});
            saveScreenshot(stage, "library-deleted");

            // The server comes back where it was: the home screen returns, and the liked video is listed.
            QVERIFY(server.restart());
            QVERIFY(runFor(20000, [] { return !ui()->isOffline(); }));
            QVERIFY(ui()->CURR_SCREEN == ui()->home);
            tap(stage, ui()->header->btn_likes);
            QVERIFY(list() && !list()->IS_DOWNLOADS);
            QVERIFY(listLoaded());
            QCOMPARE(list()->thumbArray.size(), 1);
            QCOMPARE(list()->thumbArray.at(0)->data->ID, liked->ID);
            settle();
            saveScreenshot(stage, "library-likes");
        }

        // The next start lists the one stored video and reads the like back from the server.
        auto app = startApp();
        QVERIFY(runUntil([] { return ui() != nullptr; }));
        Stage* stage = app->stage();
        settle();
        tap(stage, ui()->header->btn_downloads);
        QVERIFY(listLoaded());
        QCOMPARE(list()->thumbArray.size(), 1);
        tap(stage, ui()->header->btn_likes);
        QVERIFY(listLoaded());
        QCOMPARE(list()->thumbArray.size(), 1);
        QCOMPARE(list()->thumbArray.at(0)->data->ID, liked->ID);
    }
};

QTEST_MAIN(tst_OfflineLibrary)
#include "tst_OfflineLibrary.moc"
