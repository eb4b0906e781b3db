/*
 * Tests the storage side of DataManager against real files: every test gets a fresh temporary
 * storage folder, runs a start through CheckBaseStorage() and then examines the globals in
 * GlobalVarContainer, the captured log, the files and the rows. Requests are answered later by
 * events, so the helpers start(), save() and earlierRequestsAnswered() register a listener, make
 * the request and spin the event loop until the answer comes. Rows are inspected with rowsOf() on
 * a second connection, so a check sees what reached the file and not what the manager holds in
 * memory. The tests about killed processes run this same executable again as a child, with an
 * environment variable that sends it into a helper mode instead of the tests.
 */
#include "CatalogueState.h"
#include "GlobalVarContainer.h"
#include "LogCapture.h"
#include "SmallVolume.h"
#include "TestFiles.h"
#include "ZUVEvent.h"
#include "platform/FileOps.h"
#include "platform/FileRoots.h"
#include "utilities/DataManager.h"
#include "utilities/LocalFiles.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {
// The values of the first two variables are the storage folder the child must use; their mere
// presence selects the mode in initMain(). KILL_AT_COMMIT goes with FIRST_START_HELPER and carries
// a number counted from 1.
const char* const INSERT_HELPER = "ZUV_INSERT_UNTIL_KILLED";
const char* const FIRST_START_HELPER = "ZUV_FIRST_START_KILLED";
const char* const KILL_AT_COMMIT = "ZUV_KILL_AT_COMMIT";

// The tests compare the identifier file byte for byte, so the lone carriage returns, the tab and
// the two spaces are part of the expected content.
QByteArray uidFileFor(const QString& uid) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r<data>\r\t  <uid>" + uid.toUtf8() +
           "</uid>\r</data>";
}

// The id also goes into both file names, which keeps the files of different ids apart: id 5 gives
// clip5.mp4 and thumb5.jpg. Two records of the same id share their files.
VideoData downloadRecord(double id, const QString& title = "A video") {
    VideoData vd(
        QJsonObject{{"id", id},
                    {"title", title},
                    {"video_asset", "https://store.example.com/video/clip" + QString::number(id) + ".mp4"},
                    {"_thumbnail_id", "2024/01/thumb" + QString::number(id) + ".jpg"},
                    {"category", 2},
                    {"segment", 37},
                    {"date", "2024-01-15 10:00:00"},
                    {"learn_more_link", "https://example.com/more"}});
    // The size is not among the JSON fields, so it is set on the record afterwards.
    vd.FILESIZE = 12;
    return vd;
}

// Runs SQL on the file directly, on a connection of its own, and closes it again.
QList<QStringList> rowsOf(const QString& file, const QString& sql) {
    // A statement that fails comes back as one row starting with "<error>", so a comparison shows
    // the reason. A statement without result rows, such as CREATE TRIGGER, gives an empty list,
    // and so does a file that does not open.
    QList<QStringList> rows;
    {
        // The inner block ends the life of the connection object and of its query before
        // removeDatabase() is called; Qt requires that no object still uses a connection when it
        // is removed. The fixed name can be reused for the next call for the same reason.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "inspection");
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(sql)) {
                while (query.next()) {
                    QStringList row;
                    for (int i = 0; i < query.record().count(); ++i)
                        row << query.value(i).toString();
                    rows << row;
                }
            } else {
                rows << QStringList{"<error> " + query.lastError().text()};
            }
        }
    }
    QSqlDatabase::removeDatabase("inspection");
    return rows;
}

// The helper mode of this executable: inserts rows one after another until the process is killed,
// writing the count of saved rows to standard output after each.
int insertUntilKilled() {
    // QCoreApplication keeps a reference to argc and uses argv for as long as it lives, so both
    // are locals declared before it.
    int argc = 1;
    char name[] = "insert-helper";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    FileRoots::setStorageFolder(qEnvironmentVariable(INSERT_HELPER));
    DataManager manager;
    int saved = 0;
    // Each answer starts the next insert, so there is one insert under way at a time and the count
    // printed covers only answered rows. The function captures itself by reference, which holds
    // because app.exec() keeps this frame alive.
    std::function<void()> insertNext = [&] {
        manager.addEventListener(ZUVEvent::VIDEO_SAVED, &manager, [&](Event&) {
            // Removed before the next round registers again, so that one answer is counted once.
            manager.removeEventListener(ZUVEvent::VIDEO_SAVED, &manager);
            fprintf(stdout, "%d\n", ++saved);
            // Standard output is a pipe here and would be buffered in blocks; without the flush
            // the parent would wait for counts that are still in this process, and the kill would
            // lose them.
            fflush(stdout);
            insertNext();
        });
        // The count doubles as the id, so the rows of one run have the ids 0, 1, 2 and so on. The
        // title of 2000 characters makes every insert write a sizeable row.
        manager.SaveNewVideo(downloadRecord(saved, QString(2000, u'x')));
    };
    manager.addEventListener(ZUVEvent::CONFIG_LOADED, &manager, [&](Event&) { insertNext(); });
    manager.CheckBaseStorage();
    return app.exec();
}
// The helper mode of this executable: a first start killed (SIGKILL) when its file write number
// KILL_AT_COMMIT has all its bytes stored and is about to take its name; prints "LOADED" when it was not.
int firstStartKilledAtACommit() {
    int argc = 1;
    char name[] = "first-start-helper";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    FileRoots::setStorageFolder(qEnvironmentVariable(FIRST_START_HELPER));
    const int killAt = qEnvironmentVariableIntValue(KILL_AT_COMMIT);
    // The counter lives in the closure, hence mutable. With killAt 3 the first two writes complete
    // and the third dies before its commit; with a number above the count of writes the process
    // survives and reaches CONFIG_LOADED. SIGKILL cannot be caught, so no destructor or exit
    // handler tidies up.
    FileOps::setBeforeCommitHook([killAt, commits = 0](const QString&) mutable {
        if (++commits == killAt)
            std::raise(SIGKILL);
    });
    DataManager manager;
    manager.addEventListener(ZUVEvent::CONFIG_LOADED, &manager, [](Event&) {
        std::puts("LOADED");
        std::fflush(stdout);
        QCoreApplication::quit();
    });
    manager.CheckBaseStorage();
    return app.exec();
}
} // namespace

// The private slots are the tests, run by Qt Test with init() before and cleanup() after each one.
// A function ending in _data supplies the rows for the test of the same name. The helpers above
// the slots return a result instead of failing the test themselves, so callers must wrap them in
// QVERIFY.
class tst_DataManager : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_dir;
    // Holds the log lines of the running test alone, so counts of a message are counts for that
    // test.
    std::unique_ptr<LogCapture> m_log;

    // Paths are relative to the storage folder set in init(); an empty argument names the folder
    // itself.
    QString storage(const QString& relative) const { return m_dir->filePath("storage/" + relative); }

    // Runs the storage set-up and waits for its one "Config Loaded".
    std::unique_ptr<DataManager> start() {
        // Returns null when the event does not come exactly once. The caller owns the manager, and
        // destroying it ends that run, which is how the tests imitate a restart.
        auto manager = std::make_unique<DataManager>();
        int loaded = 0;
        manager->addEventListener(ZUVEvent::CONFIG_LOADED, this, [&](Event&) { ++loaded; });
        manager->CheckBaseStorage();
        // QTRY_COMPARE leaves its function with a plain return when it fails, which does not
        // compile in a function that returns a value. The lambda gives it a void function to
        // leave, and the check below turns the failure into null.
        [&] { QTRY_COMPARE(loaded, 1); }();
        if (loaded != 1)
            return nullptr;
        // The listener refers to a local variable, so it must not outlive this call.
        manager->removeEventListener(ZUVEvent::CONFIG_LOADED, this);
        return manager;
    }

    // Runs one insert or delete and waits for its "Video Saved".
    bool save(DataManager& manager, const std::function<void()>& request) {
        // The listener is in place before the request is made. The wait ends at the first answer,
        // and the comparison with 1 also rejects two answers arriving in the same pass of the
        // event loop. A refused insert has no answer, so the result is false once the wait runs
        // out.
        int saved = 0;
        manager.addEventListener(ZUVEvent::VIDEO_SAVED, this, [&](Event&) { ++saved; });
        request();
        const bool heard = QTest::qWaitFor([&] { return saved > 0; });
        manager.removeEventListener(ZUVEvent::VIDEO_SAVED, this);
        return heard && saved == 1;
    }

    // Waits for the answer of a delete asked for now. The database answers in the order it was asked, so
    // by then every request made before has had its answer, if it gets one.
    bool earlierRequestsAnswered(DataManager& manager) {
        // A caller object of its own keeps this listener apart from those a test has registered
        // for itself, which is what lets tests show that the answer to this delete does not reach
        // them.
        QObject follower;
        bool answered = false;
        manager.addEventListener(ZUVEvent::VIDEO_SAVED, &follower, [&](Event&) { answered = true; });
        // No test stores the id -1, so the delete changes no row. It serves as a marker because a
        // delete is answered even when it fails, for example after the table was dropped.
        manager.DeleteVideo(-1);
        const bool heard = QTest::qWaitFor([&] { return answered; });
        manager.removeEventListener(ZUVEvent::VIDEO_SAVED, &follower);
        return heard;
    }

    // Stores the row of a download and lays down its two files, as a finished download leaves them.
    bool storeDownload(DataManager& manager, const VideoData& vd) {
        // The video file matters for later starts: a row whose video is missing is removed when
        // the next manager starts.
        put(LocalFiles::videoFile(vd.FILENAME), "video bytes");
        put(LocalFiles::thumbFile(vd.THUMBNAIL), "picture bytes");
        return save(manager, [&] { manager.SaveNewVideo(vd); });
    }

public:
    // Qt Test calls this before it builds its application object, so a helper can create its own
    // QCoreApplication. Leaving through std::exit() means that no test runs in the child.
    static void initMain() {
        if (qEnvironmentVariableIsSet(INSERT_HELPER))
            std::exit(insertUntilKilled());
        if (qEnvironmentVariableIsSet(FIRST_START_HELPER))
            std::exit(firstStartKilledAtACommit());
    }

private slots:
    // The globals outlive a test, so they are reset here. The array starts with one blank record
    // on purpose: a start must replace the array, and a test that expects 0 downloads would
    // otherwise pass even if nothing had touched it.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        FileRoots::setStorageFolder(m_dir->filePath("storage"));
        GlobalVarContainer::UID.clear();
        GlobalVarContainer::DOWNLOADS_ARRAY = {std::make_shared<VideoData>(QJsonObject{})};
        m_log = std::make_unique<LogCapture>();
    }
    void cleanup() { m_log.reset(); }

    // Also fixes the order of a start: the identifier and the list are ready by the time the
    // listener runs, and the event comes once.
    void firstRunLaysDownTheFolderAndAnIdentifier() {
        QVERIFY(FileRoots::applicationFolder().endsWith("/data"));
        QVERIFY(QFile::exists(LocalFiles::packagedZuvFolder() + "/zuv.db"));
        QVERIFY(!QFile::exists(LocalFiles::packagedZuvFolder() + "/zuv.sql"));
        // The identifier is the time in milliseconds at which it was made, so it must lie between
        // this reading and the one taken after the start.
        const qint64 before = QDateTime::currentMSecsSinceEpoch();

        auto manager = std::make_unique<DataManager>();
        int loaded = 0;
        manager->addEventListener(ZUVEvent::CONFIG_LOADED, this, [&](Event&) {
            ++loaded;
            QCOMPARE(GlobalVarContainer::DOWNLOADS_ARRAY.size(), 0);
            QVERIFY(!GlobalVarContainer::UID.isEmpty());
        });
        manager->CheckBaseStorage();
        // The event is never sent from inside the call, so a listener registered right after
        // CheckBaseStorage() would still hear it.
        QCOMPARE(loaded, 0);
        QTRY_COMPARE(loaded, 1);
        const qint64 after = QDateTime::currentMSecsSinceEpoch();

        const QString uid = GlobalVarContainer::UID;
        QVERIFY2(QRegularExpression("^[0-9]{13}$").match(uid).hasMatch(), qPrintable(uid));
        QVERIFY(uid.toLongLong() >= before && uid.toLongLong() <= after);
        QCOMPARE(contentOf(storage("ZUV/uid.xml")), uidFileFor(uid));
        QCOMPARE(rowsOf(storage("ZUV/zuv.db"), "SELECT count(*) FROM videos"), QList<QStringList>{{"0"}});
        QVERIFY(!QFile::exists(storage("ZUV/zuv.sql")));
        // Gives a second event the time to arrive before the count is compared again.
        QVERIFY(earlierRequestsAnswered(*manager));
        QCOMPARE(loaded, 1);
    }

    // The inner block destroys the first manager before the second one starts on the same folder.
    void laterRunReadsTheIdentifierAndTheRows() {
        QString uid;
        {
            auto first = start();
            QVERIFY(first);
            uid = GlobalVarContainer::UID;
            QVERIFY(storeDownload(*first, downloadRecord(5)));
        }
        const QByteArray uidFile = contentOf(storage("ZUV/uid.xml"));
        // With the global emptied, the value compared below can only come from the file.
        GlobalVarContainer::UID.clear();

        auto second = start();
        QVERIFY(second);
        QCOMPARE(GlobalVarContainer::UID, uid);
        QCOMPARE(contentOf(storage("ZUV/uid.xml")), uidFile);
        QCOMPARE(GlobalVarContainer::DOWNLOADS_ARRAY.size(), 1);
        QCOMPARE(GlobalVarContainer::DOWNLOADS_ARRAY[0]->ID, 5.0);
    }

    // The template left by a first run that ended between the copy and the write.
    void anEmptyIdentifierStaysEmpty() {
        // Both files are in place before the start, so the identifier must be taken from the file
        // as it is. The stale value shows that the start overwrites what the global held before.
        put(storage("ZUV/uid.xml"), contentOf(LocalFiles::packagedZuvFolder() + "/uid.xml"));
        QVERIFY(QFile::copy(LocalFiles::packagedZuvFolder() + "/zuv.db", storage("ZUV/zuv.db")));
        GlobalVarContainer::UID = "stale";
        auto manager = start();
        QVERIFY(manager);
        QCOMPARE(GlobalVarContainer::UID, QString(""));
        QCOMPARE(contentOf(storage("ZUV/uid.xml")), contentOf(LocalFiles::packagedZuvFolder() + "/uid.xml"));
    }

    // An identifier file that cannot be read as XML gets a new identifier in its place, so start-up goes
    // on and the next start reads the new one; the downloads stay.
    void aDamagedIdentifierFileIsMadeAnew_data() {
        // The first row ends in the middle of a tag; the second has two root elements, where XML
        // allows one.
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("cut short") << QByteArray(
            "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r<data>\r\t  <ui");
        QTest::newRow("not one element") << QByteArray("<data/><data/>");
    }
    void aDamagedIdentifierFileIsMadeAnew() {
        QFETCH(QByteArray, content);
        {
            auto first = start();
            QVERIFY(first);
            QVERIFY(storeDownload(*first, downloadRecord(4)));
        }
        // Identifiers are clock readings, so a new one made in the same millisecond would equal
        // the old one and the inequality below would fail. The wait rules that out.
        const QString damagedUid = GlobalVarContainer::UID;
        put(storage("ZUV/uid.xml"), content);
        // The new identifier is a later millisecond.
        QVERIFY(
            QTest::qWaitFor([&] { return QDateTime::currentMSecsSinceEpoch() > damagedUid.toLongLong(); }));

        auto second = start();
        QVERIFY(second);
        const QString uid = GlobalVarContainer::UID;
        QVERIFY2(QRegularExpression("^[0-9]{13}$").match(uid).hasMatch(), qPrintable(uid));
        QVERIFY(uid != damagedUid);
        QCOMPARE(contentOf(storage("ZUV/uid.xml")), uidFileFor(uid));
        QCOMPARE(GlobalVarContainer::DOWNLOADS_ARRAY.size(), 1);
        QCOMPARE(GlobalVarContainer::DOWNLOADS_ARRAY[0]->ID, 4.0);
    }

    // An identifier file that cannot be read at all: start-up goes on with a new identifier.
    void anUnreadableIdentifierFileStillEndsInConfigLoaded() {
        // A folder in the place of the file makes the read fail for every user, whereas file
        // permissions would not stop an administrator.
        QVERIFY(QDir().mkpath(storage("ZUV/uid.xml")));
        auto manager = start();
        QVERIFY(manager);
        QVERIFY(QRegularExpression("^[0-9]{13}$").match(GlobalVarContainer::UID).hasMatch());
        QCOMPARE(GlobalVarContainer::DOWNLOADS_ARRAY.size(), 0);
    }

    // A lost "uid.xml" makes a new identifier but must not replace the downloads with the empty template.
    void aLostIdentifierKeepsTheDownloads() {
        {
            // The database is still there when the second start finds the identifier missing, so
            // the row and both files must come through unchanged.
            auto first = start();
            QVERIFY(first);
            QVERIFY(storeDownload(*first, downloadRecord(9)));
        }
        QVERIFY(QFile::remove(storage("ZUV/uid.xml")));

        auto second = start();
        QVERIFY(second);
        QCOMPARE(GlobalVarContainer::DOWNLOADS_ARRAY.size(), 1);
        QCOMPARE(GlobalVarContainer::DOWNLOADS_ARRAY[0]->ID, 9.0);
        QCOMPARE(contentOf(storage("ZUV/Videos/clip9.mp4")), QByteArray("video bytes"));
        QCOMPARE(contentOf(storage("ZUV/Thumbs/thumb9.jpg")), QByteArray("picture bytes"));
        QCOMPARE(contentOf(storage("ZUV/uid.xml")), uidFileFor(GlobalVarContainer::UID));
    }

    void aRowReadsBackAsTheRecordStored() {
        auto manager = start();
        QVERIFY(manager);
        // The values are picked for what storing could change: the id is a string, the title holds
        // both kinds of quotes, the file names are percent-encoded and there is no category, which
        // the record holds as NaN.
        VideoData vd(QJsonObject{{"id", "314"},
                                 {"title", "Rock 'n' Roll\"s"},
                                 {"video_asset", "https://store.example.com/video/My%20Clip.mp4"},
                                 {"_thumbnail_id", "2024/01/My%20Thumb.jpg"},
                                 {"segment", 37},
                                 {"tags", QJsonArray{1, 2}},
                                 {"date", "2024-01-15 10:00:00"},
                                 {"learn_more_link", "https://example.com/more"}});
        // The tags of the record are ids. Their names come from this list, so it must be filled
        // before the row is saved: 1 and 2 are stored as "Alpha ~ Beta ~ ".
        GlobalVarContainer::TAGS = {entry(1, "Alpha"), entry(2, "Beta")};
        vd.FILESIZE = 35;
        QVERIFY(std::isnan(vd.CATEGORY));
        QVERIFY(storeDownload(*manager, vd));

        // The names are stored still encoded, the missing category as the text NaN, and the id as
        // text, which typeof() confirms.
        QCOMPARE(
            rowsOf(storage("ZUV/zuv.db"),
                   "SELECT Title, Path, Thumb, Category, Segment, Tags, VID, Pub_date, Filesize, share_link, "
                   "info_link, typeof(VID) FROM videos"),
            QList<QStringList>(
                {{"Rock 'n' Roll\"s", "My%20Clip.mp4", "My%20Thumb.jpg", "NaN", "37", "Alpha ~ Beta ~ ",
                  "314", "2024-01-15 10:00:00", "35", vd.SHARE_LINK(), "https://example.com/more", "text"}}));

        manager.reset();
        manager = start();
        QVERIFY(manager);
        QCOMPARE(GlobalVarContainer::DOWNLOADS_ARRAY.size(), 1);
        // Refers into the global array, so it is valid only until another start replaces the
        // array.
        const VideoData& back = *GlobalVarContainer::DOWNLOADS_ARRAY[0];
        QCOMPARE(back.TITLE, vd.TITLE);
        // Reading a row turns the stored name into a full path and decodes it, so My%20Clip.mp4
        // becomes "My Clip.mp4" in the Videos folder.
        QCOMPARE(back.FILENAME, storage("ZUV/Videos/My Clip.mp4"));
        QCOMPARE(back.THUMBNAIL, storage("ZUV/Thumbs/My Thumb.jpg"));
        QVERIFY(std::isnan(back.CATEGORY));
        QCOMPARE(back.SEGMENTS, 37.0);
        // The stored text ends with a separator, so splitting it yields a third, empty entry. The
        // tags come back as names and not as ids, and TAGS_STRING() of such a record is empty.
        QCOMPARE(back.TAGS, QJsonArray({"Alpha", "Beta", ""}));
        QCOMPARE(back.TAGS_STRING(), QString(""));
        QCOMPARE(back.ID, 314.0);
        QCOMPARE(back.PUBLISH_DATE, vd.PUBLISH_DATE);
        QCOMPARE(back.FILESIZE, 35.0);
        QCOMPARE(back.SHARE_LINK(), vd.SHARE_LINK());
        QCOMPARE(back.LINK, vd.LINK);
        // The row has no column for these two, so they come back with their defaults.
        QVERIFY(!back.FEATURED);
        QVERIFY(back.SEARCH_WORDS.isEmpty());
    }

    // What an interrupted run left over: a row whose video is gone is removed, and so is every stored file
    // that no remaining row names; a download whose thumbnail alone is gone still plays and stays.
    void aStartKeepsOnlyDownloadsThatPlay() {
        // Of the three downloads, 1 stays whole, 2 loses its video and 3 loses its thumbnail.
        // Removing row 2 leaves thumb2.jpg without a row, so that file must go too, together with
        // the two strays.
        auto manager = start();
        QVERIFY(manager);
        for (double id : {1, 2, 3})
            QVERIFY(storeDownload(*manager, downloadRecord(id)));
        manager.reset();
        QVERIFY(QFile::remove(LocalFiles::videoFile("clip2.mp4")));
        QVERIFY(QFile::remove(LocalFiles::thumbFile("thumb3.jpg")));
        put(LocalFiles::videoFile("stray.mp4"), "no row");
        put(LocalFiles::thumbFile("stray.jpg.part"), "no row");

        QVERIFY(start());
        QList<double> ids;
        for (const auto& record : GlobalVarContainer::DOWNLOADS_ARRAY)
            ids << record->ID;
        QCOMPARE(ids, QList<double>({1, 3}));
        // The list in memory is right as soon as the start has ended, but the row in the file is
        // polled for, as its removal may be seen a little later.
        QTRY_COMPARE(rowsOf(storage("ZUV/zuv.db"), "SELECT VID FROM videos"),
                     QList<QStringList>({{"1"}, {"3"}}));
        // entryList() sorts by name by default, so the order of the expected names is fixed.
        QCOMPARE(QDir(storage("ZUV/Videos")).entryList(QDir::Files), QStringList({"clip1.mp4", "clip3.mp4"}));
        QCOMPARE(QDir(storage("ZUV/Thumbs")).entryList(QDir::Files), QStringList({"thumb1.jpg"}));
        QCOMPARE(m_log->count("Removed the download of clip2.mp4: its video is missing"), 1);
        QCOMPARE(m_log->count("Removed " + LocalFiles::videoFile("stray.mp4") + ": no download names it"), 1);
        QCOMPARE(m_log->count("Removed " + LocalFiles::thumbFile("thumb2.jpg") + ": no download names it"),
                 1);
    }

    void rowsComeBackInInsertionOrder() {
        auto manager = start();
        QVERIFY(manager);
        // The order 30, 10, 20 is neither rising nor falling, so sorting by id in either direction
        // would be noticed.
        for (double id : {30, 10, 20})
            QVERIFY(storeDownload(*manager, downloadRecord(id)));
        manager.reset();
        manager = start();
        QVERIFY(manager);
        QList<double> ids;
        for (const auto& record : GlobalVarContainer::DOWNLOADS_ARRAY)
            ids << record->ID;
        QCOMPARE(ids, QList<double>({30, 10, 20}));
    }

    void deleteRemovesEveryRowOfTheId() {
        auto manager = start();
        QVERIFY(manager);
        // Nothing stops the same id from being stored twice. No files are laid down because this
        // test never starts a second manager.
        for (double id : {7, 8, 7})
            QVERIFY(save(*manager, [&] { manager->SaveNewVideo(downloadRecord(id)); }));

        QVERIFY(save(*manager, [&] { manager->DeleteVideo(7); }));
        QCOMPARE(rowsOf(storage("ZUV/zuv.db"), "SELECT VID FROM videos"), QList<QStringList>{{"8"}});
        // An id without a row is answered like any other delete and leaves the rest alone.
        QVERIFY(save(*manager, [&] { manager->DeleteVideo(99); }));
        QCOMPARE(rowsOf(storage("ZUV/zuv.db"), "SELECT VID FROM videos"), QList<QStringList>{{"8"}});
    }

    // The download queue and the list screen each register just before (or just after) their request
    // and must hear only of their own statement, once. A refused insert shows whether the answer of the
    // delete reaches the queue as well.
    void overlappingRequestsAnswerTheirOwnCallers_data() {
        // The last column lists the callers that must be answered, in the order of their requests.
        // A refused insert never appears in it.
        QTest::addColumn<bool>("insertFirst");
        QTest::addColumn<bool>("insertRefused");
        QTest::addColumn<bool>("registerAfterTheCall");
        QTest::addColumn<QStringList>("heard");
        QTest::newRow("insert, then delete") << true << false << false << QStringList{"insert", "delete"};
        QTest::newRow("delete, then insert") << false << false << false << QStringList{"delete", "insert"};
        QTest::newRow("refused insert, then delete") << true << true << false << QStringList{"delete"};
        QTest::newRow("delete, then refused insert") << false << true << false << QStringList{"delete"};
        QTest::newRow("registered after the calls") << true << true << true << QStringList{"delete"};
    }
    void overlappingRequestsAnswerTheirOwnCallers() {
        QFETCH(bool, insertFirst);
        QFETCH(bool, insertRefused);
        QFETCH(bool, registerAfterTheCall);
        QFETCH(QStringList, heard);
        auto manager = start();
        QVERIFY(manager);
        QVERIFY(save(*manager, [&] { manager->SaveNewVideo(downloadRecord(1)); }));
        // Only the id 666 is refused, so the insert of id 2 goes through with the same trigger in
        // place. RAISE(ABORT) makes the statement fail with the text "refused", which the log
        // check looks for.
        QCOMPARE(rowsOf(storage("ZUV/zuv.db"),
                        "CREATE TRIGGER refuse BEFORE INSERT ON videos WHEN NEW.VID = '666' "
                        "BEGIN SELECT RAISE(ABORT, 'refused'); END"),
                 QList<QStringList>{});

        // Listeners are kept per event and caller, so two objects stand for the two parts of the
        // program that wait for the same event.
        QObject queue, listScreen;
        QStringList answered;
        auto request = [&](QObject* caller, const QString& name, const std::function<void()>& call) {
            // The caller and the name are copied because the listener runs after request() has
            // returned. It removes itself at its first answer, so hearing a foreign answer would
            // use it up and put its name in the wrong place.
            auto listen = [&, caller, name] {
                manager->addEventListener(ZUVEvent::VIDEO_SAVED, caller, [&, caller, name](Event&) {
                    manager->removeEventListener(ZUVEvent::VIDEO_SAVED, caller);
                    answered << name;
                });
            };
            if (!registerAfterTheCall)
                listen();
            call();
            if (registerAfterTheCall)
                listen();
        };
        auto insert = [&] {
            request(&queue, "insert",
                    [&] { manager->SaveNewVideo(downloadRecord(insertRefused ? 666 : 2)); });
        };
        auto remove = [&] { request(&listScreen, "delete", [&] { manager->DeleteVideo(1); }); };
        if (insertFirst) {
            insert();
            remove();
        } else {
            remove();
            insert();
        }
        // No request is answered from inside its own call, which is why registering just after the
        // call is early enough.
        QVERIFY(answered.isEmpty());
        QVERIFY(earlierRequestsAnswered(*manager));
        // For "refused insert, then delete" the queue's listener is still registered when the
        // delete is answered, and again when the marker delete is. It must stay silent both times,
        // leaving just "delete".
        QCOMPARE(answered, heard);
        QCOMPARE(m_log->lines().contains("ZUV Controller Fault refused"), insertRefused);
        // Row 1 is deleted in every case, so what remains is row 2, or nothing when the insert was
        // refused.
        QCOMPARE(rowsOf(storage("ZUV/zuv.db"), "SELECT VID FROM videos"),
                 insertRefused ? QList<QStringList>{} : QList<QStringList>{{"2"}});
    }

    void aFailedStatementIsLoggedAndAnswersNobody() {
        auto manager = start();
        QVERIFY(manager);
        // The table is dropped through the second connection while the manager is running, so its
        // next statement fails on the database itself.
        QCOMPARE(rowsOf(storage("ZUV/zuv.db"), "DROP TABLE videos"), QList<QStringList>{});
        int saved = 0;
        manager->addEventListener(ZUVEvent::VIDEO_SAVED, this, [&](Event&) { ++saved; });
        manager->SaveNewVideo(downloadRecord(1));
        // The marker delete fails as well, but it is answered; its answer must not count for the
        // listener registered above.
        QVERIFY(earlierRequestsAnswered(*manager));
        QVERIFY(m_log->lines().contains("ZUV Controller Fault no such table: videos"));
        QCOMPARE(saved, 0);
    }

    // A delete is answered even when it fails, so that its caller can tell the user and go on.
    void aFailedDeleteIsAnsweredAsFailed() {
        auto manager = start();
        QVERIFY(manager);
        QVERIFY(save(*manager, [&] { manager->SaveNewVideo(downloadRecord(1)); }));
        // Deleting an id that has no row is a success, so DELETE_FAILED stays false. Only a
        // statement the database rejects sets it.
        QVERIFY(save(*manager, [&] { manager->DeleteVideo(2); }));
        QVERIFY(!manager->DELETE_FAILED);
        QCOMPARE(rowsOf(storage("ZUV/zuv.db"),
                        "CREATE TRIGGER keep BEFORE DELETE ON videos BEGIN SELECT RAISE(ABORT, 'kept'); END"),
                 QList<QStringList>{});
        // save() is true here because the answer arrives. Whoever listens must read DELETE_FAILED
        // to learn how the delete ended.
        QVERIFY(save(*manager, [&] { manager->DeleteVideo(1); }));
        QVERIFY(manager->DELETE_FAILED);
        QVERIFY(m_log->lines().contains("ZUV Controller Fault kept"));
        QCOMPARE(rowsOf(storage("ZUV/zuv.db"), "SELECT VID FROM videos"), QList<QStringList>{{"1"}});
    }

    // Start-up goes on with no downloads rather than waiting for ever.
    void aDatabaseThatDoesNotOpenStillEndsInConfigLoaded() {
        put(storage("ZUV/uid.xml"), uidFileFor("1700000000000"));
        // A folder that is not empty cannot be opened as a database. The last check of the test
        // makes sure that the start left it where it was.
        QVERIFY(QDir().mkpath(storage("ZUV/zuv.db/inside")));

        auto manager = start();
        QVERIFY(manager);
        int loadedAgain = 0;
        // start() has removed its own listener, so this one counts only a further event.
        manager->addEventListener(ZUVEvent::CONFIG_LOADED, this, [&loadedAgain](Event&) { ++loadedAgain; });
        QVERIFY(earlierRequestsAnswered(*manager));
        QCOMPARE(loadedAgain, 0);
        // The one fault is that of the delete asked just now of a database that is not open.
        QCOMPARE(m_log->count("ZUV Controller Fault"), 1);
        QCOMPARE(GlobalVarContainer::UID, QString("1700000000000"));
        QCOMPARE(GlobalVarContainer::DOWNLOADS_ARRAY.size(), 0);
        QVERIFY2(m_log->count("Connection Error Message: ") > 0, qPrintable(m_log->lines().join('\n')));
        QVERIFY(m_log->count("Connection Error Details: ") > 0);
        QVERIFY(QFileInfo(storage("ZUV/zuv.db/inside")).isDir());
    }

    // A database without its table gets the packaged table; a file that is no database is kept under a
    // dated name and a fresh database laid down. Either way downloads are stored again at once.
    void anUnusableDatabaseIsMadeUsable_data() {
        // The first three cases are mended in place. In the last two the file has content that
        // cannot be used, so it is set aside under a new name.
        QTest::addColumn<QString>("damage");
        QTest::newRow("missing") << "missing";
        QTest::newRow("empty file") << "empty";
        QTest::newRow("another table only") << "other table";
        QTest::newRow("not a database") << "garbage";
        QTest::newRow("damaged pages") << "damaged";
    }
    void anUnusableDatabaseIsMadeUsable() {
        QFETCH(QString, damage);
        put(storage("ZUV/uid.xml"), uidFileFor("1700000000000"));
        const QString db = storage("ZUV/zuv.db");
        // Stays empty for the cases mended in place, and is what the checks below use to tell the
        // two outcomes apart.
        QByteArray original;
        if (damage == "empty") {
            put(db, {});
        } else if (damage == "other table") {
            QCOMPARE(rowsOf(db, "CREATE TABLE notes (x TEXT)"), QList<QStringList>{});
        } else if (damage == "garbage") {
            original = QByteArray(4096, 'g');
        } else if (damage == "damaged") {
            QVERIFY(QFile::copy(LocalFiles::packagedZuvFolder() + "/zuv.db", db));
            original = contentOf(db);
            // The first 100 bytes are the header of an SQLite file. They are kept, so the file
            // still looks like a database, while everything after them is overwritten at unchanged
            // length.
            original.replace(100, original.size() - 100, QByteArray(original.size() - 100, '\xff'));
        }
        if (!original.isEmpty())
            put(db, original);
        // No row names this video. When the database is set aside, the Videos folder must move
        // with it, so that the old rows and their files can still be matched.
        put(storage("ZUV/Videos/kept.mp4"), "video");

        auto manager = start();
        QVERIFY(manager);
        QCOMPARE(GlobalVarContainer::UID, QString("1700000000000"));
        QCOMPARE(GlobalVarContainer::DOWNLOADS_ARRAY.size(), 0);
        // Stored by the same manager that did the mending, so no second start is needed before
        // downloads work.
        QVERIFY(storeDownload(*manager, downloadRecord(3)));
        QCOMPARE(rowsOf(db, "SELECT VID FROM videos"), QList<QStringList>{{"3"}});
        // The index belongs to the packaged table, so its presence shows that more than a bare
        // table was made.
        QCOMPARE(rowsOf(db, "SELECT name FROM sqlite_master WHERE type = 'index'"),
                 QList<QStringList>{{"videos_vid"}});

        const QStringList aside = QDir(storage("ZUV")).entryList({"zuv.db.damaged-*"}, QDir::Files);
        if (original.isEmpty()) {
            QCOMPARE(aside, QStringList());
            QVERIFY(m_log->count("The table videos is missing: made anew") == 1);
        } else {
            const QString date = QDateTime::currentDateTime().toString("yyyyMMdd");
            QCOMPARE(aside.size(), 1);
            QVERIFY2(aside[0].startsWith("zuv.db.damaged-" + date), qPrintable(aside[0]));
            QCOMPARE(contentOf(storage("ZUV/" + aside[0])), original);
            // The part after "zuv.db", which starts with ".damaged-", is shared by the file and
            // the folder, so one name leads to the other.
            const QString suffix = aside[0].mid(QString("zuv.db").size());
            QCOMPARE(contentOf(storage("ZUV/Videos" + suffix + "/kept.mp4")), QByteArray("video"));
        }
        // Mending adds the missing table and leaves other tables in the file alone.
        if (damage == "other table")
            QCOMPARE(rowsOf(db, "SELECT count(*) FROM notes"), QList<QStringList>{{"0"}});

        // The database made usable is accepted by the next start, which finds the download and
        // sets nothing aside a second time.
        manager.reset();
        QVERIFY(start());
        QCOMPARE(GlobalVarContainer::DOWNLOADS_ARRAY.size(), 1);
        QCOMPARE(QDir(storage("ZUV")).entryList({"zuv.db.damaged-*"}, QDir::Files), aside);
    }

    // A first start on a disk with no room for the database stores nothing damaged: the next start with
    // room keeps the identifier made then and has a working database.
    void aFirstStartOnAFullDiskIsMendedByTheNextWithRoom() {
        // The volume is too small for the packaged database but can be enlarged later. Where it
        // cannot be mounted, the test is skipped with the reason.
        SmallVolume volume(8 * 1024);
        if (!volume.isMounted())
            QSKIP(qPrintable(volume.whyNot()));
        // Replaces the folder chosen in init(), so storage() does not point at the files of this
        // test.
        FileRoots::setStorageFolder(volume.filePath("storage"));
        QVERIFY(start());
        const QString uid = GlobalVarContainer::UID;
        QVERIFY(m_log->count("Could not lay down the storage folder: ") == 1);
        const QString uidFile = volume.filePath("storage/ZUV/uid.xml");
        // The identifier file may or may not have fitted, but half a file must never be left.
        QVERIFY(contentOf(uidFile) == uidFileFor(uid) || !QFileInfo::exists(uidFile));

        QVERIFY(volume.resize(1024 * 1024));
        auto manager = start();
        QVERIFY(manager);
        // An identifier that reached the disk must be kept. If it did not, the second start makes
        // another one, and there is nothing to compare.
        if (QFileInfo::exists(uidFile))
            QCOMPARE(GlobalVarContainer::UID, uid);
        QVERIFY(storeDownload(*manager, downloadRecord(6)));
        manager.reset();
        QVERIFY(start());
        QCOMPARE(GlobalVarContainer::DOWNLOADS_ARRAY.size(), 1);
        QCOMPARE(contentOf(uidFile), uidFileFor(GlobalVarContainer::UID));
    }

    // A first start killed at any step leaves either no "uid.xml" or one with its identifier, never the
    // empty template; the next start then has one identifier and a working database.
    void aFirstStartKilledAtAnyStepIsMendedByTheNext() {
        // Each round kills the child one write later, until a child gets through unharmed; that
        // last round is checked as well and then ends the loop. The number of writes need not be
        // known here, and the limit of 10 stops a loop that would not end.
        for (int killAt = 1;; ++killAt) {
            QVERIFY2(killAt < 10, "the first start never ended");
            // Every round is a first start, so what the previous round stored has to go. On the
            // first pass there is no folder yet, which removeRecursively() counts as success.
            QVERIFY(QDir(storage("")).removeRecursively());
            QProcess helper;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(FIRST_START_HELPER, m_dir->filePath("storage"));
            environment.insert(KILL_AT_COMMIT, QString::number(killAt));
            helper.setProcessEnvironment(environment);
            helper.start(QCoreApplication::applicationFilePath(), {});
            QVERIFY(helper.waitForFinished(30000));
            // Qt reports a process ended by a signal as CrashExit. A child that ended in any other
            // way must have printed LOADED.
            const bool killed = helper.exitStatus() == QProcess::CrashExit;
            QVERIFY2(killed || helper.readAllStandardOutput().contains("LOADED"),
                     qPrintable(helper.readAllStandardError()));

            const QByteArray left = contentOf(storage("ZUV/uid.xml"));
            // contentOf() gives "<missing>" for an absent file, so the two allowed outcomes are no
            // file and a complete identifier.
            QVERIFY2(left == "<missing>" || QRegularExpression("<uid>[0-9]{13}</uid>").match(left).hasMatch(),
                     left.constData());
            GlobalVarContainer::UID.clear();
            auto manager = start();
            QVERIFY(manager);
            const QString uid = GlobalVarContainer::UID;
            QVERIFY2(QRegularExpression("^[0-9]{13}$").match(uid).hasMatch(), qPrintable(uid));
            QVERIFY(storeDownload(*manager, downloadRecord(killAt)));
            manager.reset();
            // A third start shows that the identifier and the download made after the kill were
            // really stored.
            QVERIFY(start());
            QCOMPARE(GlobalVarContainer::UID, uid);
            QCOMPARE(GlobalVarContainer::DOWNLOADS_ARRAY.size(), 1);
            if (!killed)
                break;
        }
    }

    // A process killed in the middle of its inserts leaves a database that opens and reads, with or
    // without the row it was writing.
    void aKilledProcessLeavesAReadableDatabase() {
        // The rounds share one storage folder, so the later ones also open and extend a database
        // whose last writer was killed. The child must report 20, then 40, then 60 rows before it
        // is killed.
        for (int round = 1; round <= 3; ++round) {
            QProcess helper;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(INSERT_HELPER, m_dir->filePath("storage"));
            helper.setProcessEnvironment(environment);
            helper.start(QCoreApplication::applicationFilePath(), {});
            QVERIFY(helper.waitForStarted());
            int reported = 0;
            // The timeout applies to each silence and not to the whole run. canReadLine() lets
            // only complete lines through, so a count of 123 is never read as 12.
            while (reported < 20 * round && helper.waitForReadyRead(30000))
                while (helper.canReadLine())
                    reported = helper.readLine().trimmed().toInt();
            QVERIFY2(reported >= 20 * round, qPrintable(helper.readAllStandardError()));
            helper.kill();
            QVERIFY(helper.waitForFinished());
            QCOMPARE(helper.exitStatus(), QProcess::CrashExit);

            QCOMPARE(rowsOf(storage("ZUV/zuv.db"), "PRAGMA integrity_check"), QList<QStringList>{{"ok"}});
            const auto count = rowsOf(storage("ZUV/zuv.db"), "SELECT count(*) FROM videos");
            QCOMPARE(count.size(), 1);
            // Every row reported as saved must have survived. There may be more: rows of earlier
            // rounds, and rows written after the last count was read.
            QVERIFY(count[0][0].toInt() >= reported);
        }
        // The child stores rows without files, and a start removes rows whose video is missing.
        // Laying down the videos first keeps the rows for the count below.
        for (const QStringList& row : rowsOf(storage("ZUV/zuv.db"), "SELECT Path FROM videos"))
            put(LocalFiles::videoFile(row[0]), "video bytes");
        auto manager = start();
        QVERIFY(manager);
        // The last round alone reported at least 60 saved rows.
        QVERIFY(GlobalVarContainer::DOWNLOADS_ARRAY.size() >= 60);
    }
};

// Builds a main() with a QCoreApplication and no user interface. The moc output is included below
// because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(tst_DataManager)
#include "tst_DataManager.moc"
