/*
 * Drives the downloads and likes list with taps, drags and waits, and compares the tiles, labels,
 * database rows and files that result. init() gives each case a new temporary storage folder and
 * home fixture; store() fills that folder and loads it into DOWNLOADS_ARRAY, open() has the
 * switcher build the list, and loaded() waits for its tiles. The list works on the global arrays
 * themselves, so a case fills them before it opens the list. Slides and notices move when a case
 * advances the ticker, while files, database and pictures need the event loop, so the wait for a
 * deletion drives both.
 */
#include "ContentServerFixture.h"
#include "DatabaseInspection.h"
#include "EndToEnd.h"
#include "GlobalVarContainer.h"
#include "HomeFixture.h"
#include "LogCapture.h"
#include "MainInterface.h"
#include "TestFiles.h"
#include "TestPaths.h"
#include "ZUVEvent.h"
#include "platform/FileOps.h"
#include "platform/FileRoots.h"
#include "platform/Stage.h"
#include "platform/Symbol.h"
#include "platform/TextField.h"
#include "platform/Ticker.h"
#include "screens/DownloadsScreen.h"
#include "screens/DownloadsTile.h"
#include "screens/VideoScreen.h"
#include "utilities/CachedImage.h"
#include "utilities/DataManager.h"
#include "utilities/LoadedImage.h"
#include "utilities/KineticScroller.h"
#include "utilities/LocalFiles.h"
#include "utilities/VideoDeletion.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <unistd.h>

using G = GlobalVarContainer;

namespace {
// A 64-bit type, since a product such as 2500 * MB (2,621,440,000) is beyond a 32-bit int.
constexpr qint64 MB = 1024 * 1024;
// store() puts a digit from 1 to 6 in place of %1 and the test binaries' folder in front.
const QString THUMB_SOURCE = QStringLiteral("/content-server-media/uploads/2024/05/thumb-wide-0%1.jpg");

// The megabytes go into the record's FILESIZE alone; the file written to disk is 1000 bytes
// whatever they say.
struct Stored {
    double id;
    double megabytes;
};

// Reads the database by its file path and not through the data manager, so it shows what was
// really written. Any statement will do: one that yields no rows, such as CREATE TRIGGER, gives an
// empty list.
QStringList column(const QString& sql) {
    return firstColumnOf(LocalFiles::databaseFile(), sql);
}

QString labelText(Symbol* label) {
    return label->textField("title_txt")->text();
}

// Goes in thumbArray order, so a comparison covers the order of the tiles as well as their texts,
// which gain a size in front in delete mode.
QStringList titlesOf(const DownloadsScreen* screen) {
    QStringList titles;
    for (const DownloadsTile* tile : screen->thumbArray)
        titles << tile->titleTxt->text();
    return titles;
}

// Keeps the order of the list, so a comparison also notices records that changed places.
QList<double> idsOf(const QList<VideoDataPtr>& list) {
    QList<double> ids;
    for (const auto& record : list)
        ids << record->ID;
    return ids;
}

// Keeps a file from being deleted: a folder that cannot be written to, or, for root, an immutable file.
bool makeUndeletable(const QString& file, bool on) {
    // Deleting a file needs write permission on its folder, not on the file, hence the path of the
    // parent. Root is not held back by these permission bits, so for root the file itself gets the
    // immutable flag.
    if (geteuid() != 0)
        return QFile::setPermissions(QFileInfo(file).path(),
                                     on ? QFile::ReadOwner | QFile::ExeOwner
                                        : QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // A file system without this flag, or a missing chattr, gives a result other than 0; the
    // caller then skips its case.
    return QProcess::execute("chattr", {on ? "+i" : "-i", file}) == 0;
}
// A tile's picture is asked for first and put in its tile once it has come, one after another: a picture
// that no tile holds is on its way, and a tile will follow it.
bool pictureOnItsWay(const DownloadsScreen* list) {
    // Searches by QObject ownership, which reaches pictures that are not yet in the display tree;
    // a walk through the display tree would miss just the ones wanted here.
    const auto pictures = list->findChildren<DisplayNode*>();
    return std::any_of(pictures.begin(), pictures.end(), [](const DisplayNode* picture) {
        return (qobject_cast<const CachedImage*>(picture) || qobject_cast<const LoadedImage*>(picture)) &&
               picture->parentNode() == nullptr;
    });
}
} // namespace

// The list screen on a 540 x 960 window, opened by the screen switcher over the downloads of a real
// storage folder and database, and over liked videos whose pictures come from the sample server. The
// free space is set by each case.
class tst_DownloadsScreen : public QObject {
    Q_OBJECT
    Ticker& ticker = Ticker::instance();
    // Started once and shared by all cases, unlike the members below, which init() and cleanup()
    // replace around each case.
    ContentServerFixture server;
    std::unique_ptr<QTemporaryDir> root;
    std::unique_ptr<HomeFixture> home;
    // G::DATAMANAGER holds a bare pointer to this object, so nothing may go through that global
    // between a reset here and the next startData().
    std::unique_ptr<DataManager> data;
    std::unique_ptr<LogCapture> log;
    qint64 freeBytes = 1800 * MB;

    // Both pointers are looked up on each call, because the switcher replaces the list screen when
    // it builds a new one.
    MainInterface* ui() const { return home->ui(); }
    DownloadsScreen* screen() const { return ui()->downloadsScreen; }

    // Starts the data manager on the storage folder and waits for "Config Loaded".
    bool startData() {
        // The new manager is constructed before the assignment destroys the old one. store()
        // resets the member first, so there the two never overlap.
        data = std::make_unique<DataManager>();
        G::DATAMANAGER = data.get();
        bool loaded = false;
        // Listens before CheckBaseStorage() runs, so the event counts even if it is sent during
        // that call.
        data->addEventListener(ZUVEvent::CONFIG_LOADED, this, [&loaded](Event&) { loaded = true; });
        data->CheckBaseStorage();
        const bool done = QTest::qWaitFor([&loaded] { return loaded; });
        // The listener refers to a local variable and has to go before this method returns, also
        // after a timeout.
        data->removeEventListener(ZUVEvent::CONFIG_LOADED, this);
        return done;
    }

    // Stores downloaded videos as the download queue leaves them: the video file, the thumbnail and the
    // row; then reads them back into DOWNLOADS_ARRAY as a start-up does.
    bool store(const QList<Stored>& videos) {
        // The first start prepares the storage and the database that the rows below go into.
        if (!startData())
            return false;
        for (const Stored& video : videos) {
            // One number ties the title, the video file and the thumbnail of a record together: id
            // 2 gives "Video 2", clip2.mp4 and thumb2.jpg.
            const QString n = QString::number(int(video.id));
            VideoData vd(QJsonObject{{"id", video.id},
                                     {"title", "Video " + n},
                                     {"video_asset", server.videoStoreUrl() + "clip" + n + ".mp4"},
                                     {"_thumbnail_id", "2024/05/thumb" + n + ".jpg"}});
            vd.FILESIZE = video.megabytes;
            put(LocalFiles::videoFile(vd.FILENAME), QByteArray(1000, 'v'));
            // The six sample pictures are used in turn: id 1 takes number 2, id 5 takes 6, id 6
            // takes 1, and id 8 takes 3 (8 % 6 + 1).
            put(LocalFiles::thumbFile(vd.THUMBNAIL),
                contentOf(TestPaths::binDir + THUMB_SOURCE.arg(int(video.id) % 6 + 1)));
            // Each row is awaited before the next is asked for, because saved() cannot tell whose
            // "Video Saved" it hears.
            if (!saved([&] { data->SaveNewVideo(vd); }))
                return false;
        }
        // The old manager goes before the new one starts, so that DOWNLOADS_ARRAY is filled from
        // the database rows and not from what this run still held in memory.
        data.reset();
        return startData();
    }

    // Runs one insert or delete and waits for its "Video Saved".
    bool saved(const std::function<void()>& request) {
        // Any "Video Saved" ends the wait, so no other insert or delete may be running at the same
        // time.
        bool heard = false;
        data->addEventListener(ZUVEvent::VIDEO_SAVED, this, [&heard](Event&) { heard = true; });
        request();
        const bool done = QTest::qWaitFor([&heard] { return heard; });
        data->removeEventListener(ZUVEvent::VIDEO_SAVED, this);
        return done;
    }

    // The switcher's own list: the offline list built anew, or the liked list.
    DownloadsScreen* open(bool downloads) {
        // Must run after the arrays are filled. The screen is read after the switcher's call, as
        // that call may have put a new one in place.
        if (downloads)
            ui()->onNetDisabled();
        else
            ui()->ShowDownloadsScreen(G::LIKED_VIDEOS, false);
        return screen();
    }
    // Gives false when the tiles do not arrive in time, so callers wrap it in QVERIFY.
    bool loaded(DownloadsScreen* list) {
        return HomeFixture::waitFor([list] { return list->isLoaded(); });
    }

    // The point is worked out from where the node stands now, so it follows scrolling, relaying
    // and a dialog that is still sliding.
    QPointF centreOf(DisplayNode* node) const { return node->mapToScene(node->contentBounds().center()); }
    void tap(DisplayNode* node) {
        home->stage()->pointerPress(centreOf(node));
        home->stage()->pointerRelease(centreOf(node));
    }
    // A press on the node, a drag of 10 px up over a few frames and the release there.
    void dragFrom(DisplayNode* node) { dragFrom(centreOf(node)); }
    // The start is a fixed scene point: the node moves along with the list during the drag, and
    // its centre would move too.
    void dragFrom(QPointF start) {
        home->stage()->pointerPress(start);
        for (int step = 1; step <= 5; ++step) {
            // The moves reach 2, 4, 6, 8 and 10 px above the start, with a frame after each, and
            // the release falls on the last of these points.
            home->stage()->pointerMove(start - QPointF(0, 2 * step));
            ticker.advanceFrames(1);
        }
        home->stage()->pointerRelease(start - QPointF(0, 10));
    }
    DisplayNode* dialogButton(const QString& name) const { return screen()->mssgBox->child(name); }
    // The dialog object lives on while hidden; being attached to the screen is what makes it
    // shown.
    bool dialogShown() const { return screen()->mssgBox->parentNode() == screen(); }

    // Delete mode on, a tile chosen and the deletion confirmed; waits until the dialog has gone.
    bool deleteTile(int index) {
        // The list is kept for the whole wait. The toggle is tapped just when delete mode is off,
        // since a second tap would switch it off, and the mode stays on after a deletion.
        DownloadsScreen* list = screen();
        if (!list->inDeleteMode())
            tap(list->btnDelete);
        tap(list->thumbArray.at(index));
        // The slide-in takes 600 ms; after it the dialog rests in its place with the button on
        // screen.
        ticker.advance(600);
        tap(dialogButton("btn_Confirm"));
        // The deletion proceeds in the event loop and the slide-out by ticker frames, so each poll
        // adds a frame. True means that the dialog has gone, not that the deletion succeeded;
        // callers check the rows and files themselves.
        return HomeFixture::waitFor([this, list] {
            ticker.advanceFrames(1);
            return list->mssgBox->parentNode() == nullptr;
        });
    }

private slots:
    void initTestCase() { QVERIFY(server.start()); }
    // The storage folder is set before the home fixture is built. "storage" is just a name inside
    // the temporary folder at this point, as filePath() creates nothing.
    void init() {
        root = std::make_unique<QTemporaryDir>();
        FileRoots::setStorageFolder(root->filePath("storage"));
        home = std::make_unique<HomeFixture>(server.baseUrl(), 540, 960);
        log = std::make_unique<LogCapture>();
        freeBytes = 1800 * MB;
        // The function reads freeBytes when it is called, so a case can still change the value up
        // to the moment it opens the list.
        DownloadsScreen::freeSpace = [this] { return freeBytes; };
    }
    // Qt Test runs this after a failed case too. The screens go before the data manager, and the
    // folder is removed once the manager is gone. The free space function is put back because the
    // lambda refers to this object.
    void cleanup() {
        home.reset();
        data.reset();
        log.reset();
        DownloadsScreen::freeSpace = &FileOps::storageFreeSpace;
        root.reset();
        FileRoots::setStorageFolder({});
    }

    void emptyListsSayTheyAreEmpty_data() {
        QTest::addColumn<bool>("downloads");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("empty");
        QTest::newRow("downloads") << true << "DOWNLOADED FILES"
                                   << "You have no downloaded videos";
        QTest::newRow("likes") << false << "LIKED VIDEOS"
                               << "You have no liked videos";
    }
    void emptyListsSayTheyAreEmpty() {
        QFETCH(bool, downloads);
        QFETCH(QString, title);
        QFETCH(QString, empty);
        // 1000 MB is the largest amount still written in megabytes.
        freeBytes = 1000 * MB;
        DownloadsScreen* list = open(downloads);
        // With nothing to load the list counts as loaded at once, so there is no wait here.
        QVERIFY(list->isLoaded());
        QCOMPARE(list->titleText->textField("title_txt")->text(), title);
        QCOMPARE(labelText(list->vText), empty);
        QCOMPARE(list->vText->y(), list->Start);
        // The downloads list starts 40 px lower than the likes, and it alone has the line of
        // sizes.
        QCOMPARE(list->Start, downloads ? 140.0 : 100.0);
        QCOMPARE(list->sizeText != nullptr, downloads);
        if (downloads) {
            QCOMPARE(labelText(list->sizeText), QString("Total File Size: 0MB / 1000MB Remaining"));
            QVERIFY(!list->btnDelete->isVisible());
        }
        EndToEnd::saveScreenshot(home->stage(), QString("list-empty-") + (downloads ? "downloads" : "likes"));
    }

    void freeSpaceReadsInMegabytesUpToAThousand_data() {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("1,000 MB") << 1000 * MB << "1000MB";
        // Megabytes are cut, not rounded: one byte less than 1,001 MB still reads as 1000.
        QTest::newRow("just under 1,001 MB") << 1001 * MB - 1 << "1000MB";
        QTest::newRow("1,001 MB") << 1001 * MB << "1.00GB";
        QTest::newRow("1,024 MB") << 1024 * MB << "1.00GB";
        QTest::newRow("1,800 MB") << 1800 * MB << "2.00GB";
        // Gigabytes here are 1000 MB each and rounded to a whole number: 2500 / 1000 is 2.5 and
        // gives 3.00, while dividing by 1024 would give 2.44 and so 2.00.
        QTest::newRow("2,500 MB, a half goes up") << 2500 * MB << "3.00GB";
        QTest::newRow("nothing") << qint64(0) << "0MB";
    }
    void freeSpaceReadsInMegabytesUpToAThousand() {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(DownloadsScreen::freeText(bytes), text);
        QCOMPARE(DownloadsScreen::storageText(57, bytes), "Total File Size: 57MB / " + text + " Remaining");
    }

    // A negative amount means unknown; the slash and the remaining part are then dropped, whereas
    // 0 bytes is a real value and reads as "0MB".
    void anUnknownFreeSpaceIsLeftOut() {
        freeBytes = -1;
        QCOMPARE(labelText(open(true)->sizeText), QString("Total File Size: 0MB"));
    }

    void storedVideosLoadOneAfterAnotherIntoTheGrid() {
        QVERIFY(store({{1, 12}, {2, 45}, {3, 0}}));
        DownloadsScreen* list = open(true);
        QVERIFY(list->videos == &G::DOWNLOADS_ARRAY);
        // 12 + 45 + 0 makes 57, and 1800 MB rounds up to 2.00GB.
        QCOMPARE(labelText(list->sizeText), QString("Total File Size: 57MB / 2.00GB Remaining"));
        // The downloads list shows this same wording while it loads. The number is the tile being
        // worked on, so it reads 2 once the first tile is in.
        QCOMPARE(labelText(list->vText), QString("Loading 1 of 3 liked videos"));
        QCOMPARE(list->btnDelete->alpha(), DownloadsScreen::TOGGLE_LOADING_ALPHA);
        // The toggle waits for the last tile.
        tap(list->btnDelete);
        QVERIFY(!list->inDeleteMode());
        QVERIFY(HomeFixture::waitFor([list] { return list->thumbArray.size() == 1; }));
        QCOMPARE(labelText(list->vText), QString("Loading 2 of 3 liked videos"));
        QVERIFY(loaded(list));
        QCOMPARE(labelText(list->vText), QString());
        QCOMPARE(list->btnDelete->alpha(), 1.0);

        // A tile is 264.6 px wide; its picture is 264.6 * 9 / 16 = 148.8375 px high, and 60 px
        // more make a row pitch of 208.8375. The right column starts at 540 - 264.6 = 275.4.
        const double t = 0.49 * 540;
        const double pitch = t * 9 / 16 + 60;
        QCOMPARE(list->thumbArray.at(0)->pos(), QPointF(0, 140));
        QCOMPARE(list->thumbArray.at(1)->pos(), QPointF(540 - t, 140));
        QCOMPARE(list->thumbArray.at(2)->pos(), QPointF(0, 140 + pitch));
        QVERIFY(list->back->height() >= 960);
        QCOMPARE(titlesOf(list), (QStringList{"Video 1", "Video 2", "Video 3"}));
        EndToEnd::saveScreenshot(home->stage(), "list-downloads");

        tap(list->btnDelete);
        QVERIFY(list->inDeleteMode());
        QCOMPARE(list->btnDelete->currentFrame(), 2);
        // The sizes come from FILESIZE, and a size of 0 is written out as well.
        QCOMPARE(titlesOf(list), (QStringList{"12MB - Video 1", "45MB - Video 2", "0MB - Video 3"}));
        QVERIFY(list->thumbArray.at(0)->DeleteButton->isVisible());
        EndToEnd::saveScreenshot(home->stage(), "list-delete-mode");
        tap(list->btnDelete);
        QVERIFY(!list->inDeleteMode());
        QCOMPARE(titlesOf(list), (QStringList{"Video 1", "Video 2", "Video 3"}));
        QVERIFY(!list->thumbArray.at(0)->DeleteButton->isVisible());

        // Outside delete mode a tap opens the video, and the video screen is handed the record
        // that stands in DOWNLOADS_ARRAY.
        tap(list->thumbArray.at(1));
        QVERIFY(ui()->vidScreen && ui()->vidScreen->VD == G::DOWNLOADS_ARRAY.at(1));
        QVERIFY(ui()->vidScreen->IS_DOWNLOADED);
    }

    // The layout follows the window: on 1080 px every length doubles.
    void aWideWindowScalesTheLayout() {
        QVERIFY(store({{1, 12}, {2, 45}, {3, 7}}));
        // The narrow fixture goes before the wide one is built. The data manager is then started
        // again, which reads the stored rows anew for the new screens.
        home.reset();
        home = std::make_unique<HomeFixture>(server.baseUrl(), 1080, 1920);
        QVERIFY(startData());
        DownloadsScreen* list = open(true);
        QVERIFY(loaded(list));
        QCOMPARE(list->Start, 280.0);
        QCOMPARE(list->FONT_SIZE, 30);
        // 1080 - 0.49 * 1080 is 550.8, and the pitch is 529.2 * 9 / 16 + 120 = 417.675.
        QCOMPARE(list->thumbArray.at(1)->pos(), QPointF(550.8, 280));
        QCOMPARE(list->thumbArray.at(2)->pos(), QPointF(0, 280 + 417.675));
        QCOMPARE(list->btnDelete->height(), 64.0);
        EndToEnd::saveScreenshot(home->stage(), "list-downloads-1080");
    }

    void theDialogSlidesInAndCancelLeavesDeleteModeOn() {
        QVERIFY(store({{1, 12}, {2, 45}}));
        DownloadsScreen* list = open(true);
        QVERIFY(loaded(list));
        tap(list->btnDelete);
        tap(list->thumbArray.at(1));
        QVERIFY(dialogShown());
        QCOMPARE(list->SELECTED_DATA, G::DOWNLOADS_ARRAY.at(1));
        QCOMPARE(list->mssgBox->textField("desc_Txt")->text(), QString("Video 2"));
        // The slide begins with the dialog's top at the lower edge of the window and ends with its
        // bottom at the middle, 480. Halfway through the 600 ms it must be strictly between the
        // two.
        QCOMPARE(list->mssgBox->y(), 960.0);
        ticker.advance(300);
        QVERIFY(list->mssgBox->y() < 960 && list->mssgBox->y() > 480 - list->mssgBox->height());
        ticker.advance(300);
        QCOMPARE(list->mssgBox->y(), 480 - list->mssgBox->height());
        // A tenth of the window is left free on each side: 54 px, with 432 px for the dialog.
        QCOMPARE(list->mssgBox->x(), 54.0);
        QCOMPARE(list->mssgBox->width(), 432.0);
        EndToEnd::saveScreenshot(home->stage(), "list-delete-dialog");

        // The second tap comes while the dialog is already leaving; it must neither restart the
        // slide nor remove the dialog early.
        tap(dialogButton("btn_Cancel"));
        tap(dialogButton("btn_Cancel"));
        QVERIFY(dialogShown());
        ticker.advance(300);
        QVERIFY(list->mssgBox->y() > 480 - list->mssgBox->height());
        // One frame beyond the 600 ms lets the end of the slide take the dialog and its cover off
        // the screen.
        ticker.advance(300 + Ticker::FRAME_MS);
        QVERIFY(!dialogShown() && list->cover->parentNode() == nullptr);
        QVERIFY(list->inDeleteMode());
        QCOMPARE(G::DOWNLOADS_ARRAY.size(), 2);
        QCOMPARE(column("SELECT VID FROM videos"), (QStringList{"1", "2"}));
    }

    void deletingATileTakesItsRowAndFilesAndRelaysTheRest() {
        QVERIFY(store({{1, 12}, {2, 45}, {3, 7}}));
        DownloadsScreen* list = open(true);
        QVERIFY(loaded(list));
        // Both records are held here, because the second leaves DOWNLOADS_ARRAY and its file names
        // are needed afterwards.
        const VideoDataPtr second = G::DOWNLOADS_ARRAY.at(1);
        const VideoDataPtr third = G::DOWNLOADS_ARRAY.at(2);
        QVERIFY(deleteTile(1));
        QCOMPARE(idsOf(G::DOWNLOADS_ARRAY), (QList<double>{1, 3}));
        QCOMPARE(list->thumbArray.size(), 2);
        QCOMPARE(list->thumbArray.at(1)->data, third);
        // The third video moves up into the right-hand place of the first row.
        QCOMPARE(list->thumbArray.at(1)->pos(), QPointF(540 - 0.49 * 540, 140));
        // 12 + 7 is left. After a deletion the label gives the total alone, without the remaining
        // space it had on opening.
        QCOMPARE(labelText(list->sizeText), QString("Total File Size: 19MB"));
        QCOMPARE(column("SELECT VID FROM videos"), (QStringList{"1", "3"}));
        QVERIFY(!QFile::exists(LocalFiles::videoFile(second->FILENAME)));
        QVERIFY(!QFile::exists(LocalFiles::thumbFile(second->THUMBNAIL)));
        QVERIFY(QFile::exists(LocalFiles::videoFile(third->FILENAME)));
        QVERIFY(list->inDeleteMode());
        QCOMPARE(list->back->height(), 960 - G::HEADER_HEIGHT);

        // Places count anew after each deletion: video 3 is now at 1, and video 1 stays at 0.
        QVERIFY(deleteTile(1));
        QVERIFY(deleteTile(0));
        QVERIFY(list->thumbArray.isEmpty() && G::DOWNLOADS_ARRAY.isEmpty());
        QCOMPARE(column("SELECT VID FROM videos"), QStringList{});
        QCOMPARE(QDir(LocalFiles::zuvFolder() + "/Videos").entryList(QDir::Files), QStringList{});
        QCOMPARE(QDir(LocalFiles::zuvFolder() + "/Thumbs").entryList(QDir::Files), QStringList{});
        // A list emptied by deleting keeps its toggle and shows no message, unlike one that was
        // empty when opened.
        QVERIFY(list->inDeleteMode() && list->btnDelete->isVisible());
        QCOMPARE(labelText(list->vText), QString());
        QCOMPARE(labelText(list->sizeText), QString("Total File Size: 0MB"));
    }

    // What is stored and what is listed end in step, and the user hears of what could not be done.
    void aDeletionThatCannotBeCompletedSaysSo_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QList<double>>("listed");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<bool>("videoKept");
        QTest::addColumn<bool>("thumbKept");
        QTest::addColumn<bool>("told");
        // A missing file counts as deleted: row, tile and thumbnail go and no notice appears.
        QTest::newRow("video file already gone")
            << "missing video" << QList<double>{1} << QStringList{"1"} << false << false << false;
        // With the row refused, neither file is touched, so the video stays whole and listed.
        QTest::newRow("rows cannot be deleted")
            << "locked rows" << QList<double>{1, 2} << QStringList{"1", "2"} << true << true << true;
        // The row is already gone when the video file resists, so the tile goes as well. The
        // thumbnail stays although it is not locked itself, and the user is told.
        QTest::newRow("video file cannot be deleted")
            << "locked video" << QList<double>{1} << QStringList{"1"} << true << true << true;
    }
    void aDeletionThatCannotBeCompletedSaysSo() {
        QFETCH(QString, damage);
        QFETCH(QList<double>, listed);
        QFETCH(QStringList, rows);
        QFETCH(bool, videoKept);
        QFETCH(bool, thumbKept);
        QFETCH(bool, told);
        QVERIFY(store({{1, 12}, {2, 45}}));
        const VideoDataPtr second = G::DOWNLOADS_ARRAY.at(1);
        const QString video = LocalFiles::videoFile(second->FILENAME);
        if (damage == "missing video")
            QVERIFY(QFile::remove(video));
        // RAISE(ABORT) makes SQLite refuse each delete on the table and undo that statement. The
        // trigger comes after store(), so the rows themselves went in normally.
        if (damage == "locked rows")
            QCOMPARE(
                column("CREATE TRIGGER keep BEFORE DELETE ON videos BEGIN SELECT RAISE(ABORT, 'read only'); "
                       "END"),
                QStringList{});
        if (damage == "locked video" && !makeUndeletable(video, true))
            QSKIP("no way to make a file undeletable here");
        DownloadsScreen* list = open(true);
        QVERIFY(loaded(list));
        const bool ended = deleteTile(1);
        // The lock is lifted before the result is checked: a failing QVERIFY returns at once, and
        // the temporary folder could then not be removed.
        if (damage == "locked video")
            makeUndeletable(video, false);
        QVERIFY(ended);

        QCOMPARE(idsOf(G::DOWNLOADS_ARRAY), listed);
        QList<double> tiles;
        for (const DownloadsTile* tile : list->thumbArray)
            tiles << tile->data->ID;
        QCOMPARE(tiles, listed);
        QCOMPARE(column("SELECT VID FROM videos"), rows);
        QCOMPARE(QFile::exists(video), videoKept);
        QCOMPARE(QFile::exists(LocalFiles::thumbFile(second->THUMBNAIL)), thumbKept);
        QCOMPARE(list->failNotice->parentNode() == list, told);
        if (told) {
            QCOMPARE(labelText(list->failNotice), QString("The video could not be deleted"));
            EndToEnd::saveScreenshot(home->stage(), "list-delete-failed");
            // By 5.1 seconds after the check above the notice has taken itself away.
            ticker.advance(5100);
            QVERIFY(list->failNotice->parentNode() == nullptr);
        }
        // The screen answers again.
        QVERIFY(list->inDeleteMode());
        tap(list->thumbArray.at(0));
        QVERIFY(dialogShown());
    }

    void aDeletionOutlivesItsScreen() {
        QVERIFY(store({{1, 12}, {2, 45}}));
        DownloadsScreen* list = open(true);
        QVERIFY(loaded(list));
        const VideoDataPtr second = G::DOWNLOADS_ARRAY.at(1);
        tap(list->btnDelete);
        tap(list->thumbArray.at(1));
        // No ticker time has passed since the tile was tapped, so Confirm is pressed with the
        // dialog still at the start of its slide.
        tap(dialogButton("btn_Confirm"));
        // The new list is built at once, while the deletion goes on.
        ui()->onNetDisabled();
        QVERIFY(list->isDisposed());
        DownloadsScreen* next = screen();
        // The running deletions are listed apart from any screen, so this wait works although the
        // list that began this one is disposed.
        QVERIFY(HomeFixture::waitFor([] { return VideoDeletion::underWay().isEmpty(); }));
        QVERIFY(loaded(next));
        QCOMPARE(next->thumbArray.size(), 1);
        QCOMPARE(next->thumbArray.at(0)->data, G::DOWNLOADS_ARRAY.at(0));
        QCOMPARE(idsOf(G::DOWNLOADS_ARRAY), QList<double>{1});
        QCOMPARE(column("SELECT VID FROM videos"), QStringList{"1"});
        QVERIFY(!QFile::exists(LocalFiles::videoFile(second->FILENAME)));
        QVERIFY(!QFile::exists(LocalFiles::thumbFile(second->THUMBNAIL)));
    }

    // The download queue appends to DOWNLOADS_ARRAY once its row is in.
    void aDownloadFinishingWhileTheTilesLoadGetsATile() {
        QVERIFY(store({{1, 12}, {2, 45}}));
        // Takes video 2 out of the array while its row and files stay, which is how a download
        // looks just before the queue lists it.
        const VideoDataPtr later = G::DOWNLOADS_ARRAY.takeLast();
        DownloadsScreen* list = open(true);
        QCOMPARE(labelText(list->vText), QString("Loading 1 of 1 liked videos"));
        // The loader has already announced 1 of 1, so it must look at the array again after each
        // tile to find this record.
        G::DOWNLOADS_ARRAY << later;
        QVERIFY(loaded(list));
        QCOMPARE(list->thumbArray.size(), 2);
        QCOMPARE(list->thumbArray.at(1)->data, later);
    }

    void aDownloadSavedDuringADeletionDoesNotEndIt() {
        QVERIFY(store({{1, 12}, {2, 45}}));
        DownloadsScreen* list = open(true);
        QVERIFY(loaded(list));
        tap(list->btnDelete);
        tap(list->thumbArray.at(0));
        ticker.advance(600);
        // A listener owner of its own, so that removing the queue's listener leaves the one the
        // screen uses in place.
        QObject queue;
        int queueHeard = 0;
        VideoData download(QJsonObject{{"id", 9}, {"title", "Video 9"}});
        tap(dialogButton("btn_Confirm"));
        // Inserts and deletions both end in "Video Saved". This listener leaves at the first one
        // it hears, whichever that is, so the count can never pass 1.
        data->addEventListener(ZUVEvent::VIDEO_SAVED, &queue, [&](Event&) {
            data->removeEventListener(ZUVEvent::VIDEO_SAVED, &queue);
            ++queueHeard;
        });
        data->SaveNewVideo(download);
        QVERIFY(HomeFixture::waitFor([&] {
            ticker.advanceFrames(1);
            return queueHeard == 1 && !dialogShown();
        }));
        // Video 9 has a row but is not in the array: SaveNewVideo() writes to the database, and
        // listing the record is left to the queue.
        QCOMPARE(idsOf(G::DOWNLOADS_ARRAY), QList<double>{2});
        QCOMPARE(list->thumbArray.size(), 1);
        QCOMPARE(column("SELECT VID FROM videos"), (QStringList{"2", "9"}));
        QVERIFY(list->failNotice->parentNode() == nullptr);
    }

    void aTapThatEndsADragDoesNothing_data() {
        QTest::addColumn<bool>("deleteMode");
        QTest::newRow("normal mode") << false;
        QTest::newRow("delete mode") << true;
    }
    void aTapThatEndsADragDoesNothing() {
        QFETCH(bool, deleteMode);
        // Eight tiles make four rows, which end at 140 + 4 * 208.8375 = 975.35 px, beyond the
        // window's 960, so there is something to scroll.
        QVERIFY(store({{1, 12}, {2, 45}, {3, 7}, {4, 7}, {5, 7}, {6, 7}, {7, 7}, {8, 7}}));
        DownloadsScreen* list = open(true);
        QVERIFY(loaded(list));
        if (deleteMode)
            tap(list->btnDelete);
        dragFrom(list->thumbArray.at(2));
        // Shows that the drag really moved the list; without this the checks that nothing opened
        // would prove little.
        QVERIFY(list->contentHolder->y() < 0);
        QVERIFY(!ui()->vidScreen && !dialogShown());
        dragFrom(list->btnDelete);
        QCOMPARE(list->inDeleteMode(), deleteMode);
        tap(list->thumbArray.at(2));
        QCOMPARE(ui()->vidScreen != nullptr, !deleteMode);
        if (deleteMode)
            QVERIFY(dialogShown());
    }

    // The cover and the dialog take the presses that land on them: the list beneath neither moves nor
    // answers.
    void theDialogAndItsCoverHoldTheListStill() {
        QVERIFY(store({{1, 12}, {2, 45}, {3, 7}, {4, 7}, {5, 7}, {6, 7}, {7, 7}, {8, 7}}));
        DownloadsScreen* list = open(true);
        QVERIFY(loaded(list));
        tap(list->btnDelete);
        tap(list->thumbArray.at(1));
        ticker.advance(600);
        // The fifth tile is the left one of the third row. It starts at 557.675 px, below the
        // dialog's edge at 480, so a press on it meets the cover.
        DisplayNode* coveredTile = list->thumbArray.at(4);
        QVERIFY(list->cover->containsNode(home->stage()->hitTarget(centreOf(coveredTile))));
        for (DisplayNode* pressed :
             {static_cast<DisplayNode*>(coveredTile), list->mssgBox->child("desc_Txt")}) {
            dragFrom(pressed);
            // A second for any coasting after the release to show itself.
            ticker.advance(1000);
            QCOMPARE(list->contentHolder->y(), 0.0);
            QVERIFY(!list->scroller->IS_DRAGGING());
        }
        tap(coveredTile);
        QVERIFY(dialogShown());
        QCOMPARE(list->SELECTED_DATA, G::DOWNLOADS_ARRAY.at(1));
    }

    // The video screen has changed LIKED_VIDEOS by the time the switcher calls OnRecompose.
    void theLikedListFollowsLikesAndUnlikes() {
        G::LIKED_VIDEOS = {HomeFixture::record(1, "2024/05/thumb-wide-01.jpg"),
                           HomeFixture::record(2, "2024/05/thumb-wide-02.jpg")};
        DownloadsScreen* list = open(false);
        QVERIFY(loaded(list));
        EndToEnd::saveScreenshot(home->stage(), "list-likes");
        const VideoDataPtr liked = HomeFixture::record(3, "2024/05/thumb-wide-03.jpg");
        G::LIKED_VIDEOS << liked;
        // Called twice for the same like: the second call must start neither another picture nor
        // another tile.
        list->OnRecompose(3);
        list->OnRecompose(3);
        QVERIFY(HomeFixture::waitFor([list] { return list->thumbArray.size() == 3; }));
        QVERIFY(!pictureOnItsWay(list));
        QCOMPARE(list->thumbArray.at(2)->data, liked);
        QCOMPARE(list->thumbArray.at(2)->pos(), QPointF(0, 100 + 0.49 * 540 * 9 / 16 + 60));
        tap(list->thumbArray.at(2));
        QVERIFY(ui()->vidScreen && ui()->vidScreen->VD == liked && !ui()->vidScreen->IS_DOWNLOADED);

        // The id alone does not say whether it was a like or an unlike; the list finds out by
        // looking in LIKED_VIDEOS, so the array has to change first. An unlike needs no picture
        // and takes effect within the call.
        G::LIKED_VIDEOS.removeFirst();
        list->OnRecompose(1);
        QCOMPARE(list->thumbArray.size(), 2);
        QCOMPARE(list->thumbArray.at(0)->data->ID, 2.0);
        QCOMPARE(list->thumbArray.at(1)->pos(), QPointF(540 - 0.49 * 540, 100));
        // The list takes away its tile but leaves the array to the caller, so nothing is removed
        // twice.
        QCOMPARE(G::LIKED_VIDEOS.size(), 2);

        // Liked and unliked again before the picture came: no tile.
        G::LIKED_VIDEOS << HomeFixture::record(4, "2024/05/thumb-wide-04.jpg");
        list->OnRecompose(4);
        G::LIKED_VIDEOS.removeLast();
        list->OnRecompose(4);
        QVERIFY(!pictureOnItsWay(list));
        QCOMPARE(list->thumbArray.size(), 2);
    }

    void aPictureCompletingAfterDisposeBuildsNoTile() {
        G::LIKED_VIDEOS = {HomeFixture::record(1, "2024/05/thumb-wide-01.jpg")};
        DownloadsScreen* list = open(false);
        QVERIFY(loaded(list));
        G::LIKED_VIDEOS << HomeFixture::record(2, "2024/05/thumb-wide-02.jpg");
        list->OnRecompose(2);
        // Makes sure that the picture is still under way when the screen is disposed, otherwise
        // the case would test nothing.
        QVERIFY(pictureOnItsWay(list));
        list->onDispose();
        QVERIFY(!pictureOnItsWay(list));
        QVERIFY(list->thumbArray.isEmpty());
        QCOMPARE(list->contentHolder->findChildren<DownloadsTile*>().size(), 0);

        G::LIKED_VIDEOS << HomeFixture::record(3, "2024/05/thumb-wide-03.jpg");
        // Switching to the downloads first makes open() build a new liked list. That one is
        // disposed during its first load, so it never counts as loaded.
        ui()->onNetDisabled();
        DownloadsScreen* second = open(false);
        second->onDispose();
        QVERIFY(!pictureOnItsWay(second));
        QVERIFY(!second->isLoaded() && second->thumbArray.isEmpty());
    }
};

// The moc output is included at the end because the class with Q_OBJECT is declared in this source
// file.
QTEST_MAIN(tst_DownloadsScreen)
#include "tst_DownloadsScreen.moc"
