#include "CatalogueState.h"
#include "ContentServerFixture.h"
#include "DatabaseInspection.h"
#include "EndToEnd.h"
#include "GlobalVarContainer.h"
#include "Header.h"
#include "MainInterface.h"
#include "ZuvApplication.h"
#include "platform/Stage.h"
#include "platform/Symbol.h"
#include "platform/Ticker.h"
#include "screens/DownloadsScreen.h"
#include "screens/DownloadsTile.h"
#include "screens/HomeScreen.h"
#include "screens/VideoScreen.h"
#include "utilities/ConnectionMonitor.h"
#include "utilities/DownloadQueue.h"
#include "utilities/LocalFiles.h"
#include "utilities/PhpUtility.h"
#include "utilities/PhpUtilityEvent.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
using EndToEnd::saveScreenshot;
using G = GlobalVarContainer;

namespace {
QStringList storedIds() {
    return firstColumnOf(LocalFiles::databaseFile(), "SELECT VID FROM videos");
}

QStringList filesIn(const QString& folder) {
    return QDir(LocalFiles::zuvFolder() + "/" + folder).entryList(QDir::Files);
}
} // namespace

// The whole app against the sample content server: videos stored for offline viewing, the list of them
// with the server gone, a stored video opened and one deleted, then the server back and the liked
// videos listed. Screenshots go under the build folder (e2e-screens/).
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

    // Moves on frame by frame, giving answers a moment of real time each frame, until done() holds or
    // maxMs of virtual time have passed.
    bool runUntil(const std::function<bool()>& done, double maxMs = 30000) {
        for (double spent = 0; !done() && spent < maxMs; spent += Ticker::FRAME_MS) {
            QTest::qWait(1);
            ticker.advanceFrames(1);
        }
        return done();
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
    void settle() {
        runUntil([] { return false; }, 1200);
    }

    bool likeOnServer(double id) {
        bool answered = false;
        G::PHP_UTIL->addEventListener(PhpUtilityEvent::PXML_UPDATED, this,
                                      [&answered](Event&) { answered = true; });
        G::PHP_UTIL->AddRemoveLike(id, true);
        const bool done = runUntil([&answered] { return answered; });
        G::PHP_UTIL->removeEventListener(PhpUtilityEvent::PXML_UPDATED, this);
        return done;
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
            QVERIFY(runUntil([] { return ui() != nullptr; }));
            Stage* stage = app->stage();
            settle();

            // Two videos stored, as the video screen's download button hands them to the queue.
            const VideoDataPtr first = G::VIDEOS.at(0);
            const VideoDataPtr second = G::VIDEOS.at(1);
            liked = G::VIDEOS.at(2);
            for (const VideoDataPtr& video : {first, second}) {
                ui()->ShowVideoScreen(video);
                G::DOWNLOAD_QUEUE->AddToQueue(video);
                tap(stage, ui()->header->btnBack);
            }
            QVERIFY(runUntil([] { return G::DOWNLOADS_ARRAY.size() == 2; }));
            QVERIFY(likeOnServer(liked->ID));

            tap(stage, ui()->header->btn_downloads);
            QVERIFY(list() && list()->IS_DOWNLOADS);
            QVERIFY(listLoaded());
            QCOMPARE(list()->thumbArray.size(), 2);
            settle();
            saveScreenshot(stage, "library-downloads");

            // The server goes: after the probe's next poll and 5 s more, only the stored videos are left.
            server.stop();
            QVERIFY(runUntil([] { return ui()->isOffline(); }));
            QVERIFY(ui()->CURR_SCREEN == list() && !ui()->header->btnBack->isVisible());
            QVERIFY(listLoaded());
            QCOMPARE(list()->thumbArray.size(), 2);
            settle();
            saveScreenshot(stage, "library-offline");

            // A stored video opens from its own file.
            tap(stage, list()->thumbArray.at(0));
            VideoScreen* shown = ui()->vidScreen;
            QVERIFY(shown && shown->isDownloaded);
            QVERIFY(QFile::exists(shown->VD->FILENAME));
            QCOMPARE(shown->VD->ID, first->ID);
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

            // The server comes back where it was: the home screen returns.
            QVERIFY(server.restart());
            QVERIFY(runUntil([] { return !ui()->isOffline(); }));
            QVERIFY(ui()->CURR_SCREEN == ui()->home);
        }

        // The next start reads this installation's likes from the server and the one stored video.
        auto app = startApp();
        QVERIFY(runUntil([] { return ui() != nullptr; }));
        Stage* stage = app->stage();
        settle();
        tap(stage, ui()->header->btn_likes);
        QVERIFY(list() && !list()->IS_DOWNLOADS);
        QVERIFY(listLoaded());
        QCOMPARE(list()->thumbArray.size(), 1);
        QCOMPARE(list()->thumbArray.at(0)->data->ID, liked->ID);
        settle();
        saveScreenshot(stage, "library-likes");

        tap(stage, ui()->header->btn_downloads);
        QVERIFY(listLoaded());
        QCOMPARE(list()->thumbArray.size(), 1);
    }
};

QTEST_MAIN(tst_OfflineLibrary)
#include "tst_OfflineLibrary.moc"
