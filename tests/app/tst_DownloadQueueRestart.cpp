/*
 * Checks what a process killed in the middle of a download leaves behind and what the next start
 * makes of it. The test program starts itself again as a child, naming one slot to run:
 * downloadUntilKilled or transferUntilKilled. The environment carries the shared folder, the
 * addresses and the stage, and a normal run skips both slots because their variables are not set.
 * The child downloads until a SIGKILL ends it; the parent then looks at what is left in the same
 * folder and starts the storage, or just a queue, again.
 */
#include "ContentServerFixture.h"
#include "GlobalVarContainer.h"
#include "TestPaths.h"
#include "ZUVEvent.h"
#include "platform/FileRoots.h"
#include "utilities/DataManager.h"
#include "utilities/DownloadQueue.h"
#include "utilities/DownloadTransfer.h"
#include "utilities/LocalFiles.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/prctl.h>

#include <csignal>
#include <cstdio>
#include <memory>

namespace {
const char* CHILD_ROOT = "ZUV_TEST_CHILD_ROOT";
const char* CHILD_VIDEO = "ZUV_TEST_CHILD_VIDEO";
const char* CHILD_STAGE = "ZUV_TEST_CHILD_STAGE";
const char* CHILD_SERVER = "ZUV_TEST_CHILD_SERVER";
const QString CLIP = QStringLiteral("clip1.mp4");
const QString THUMB = QStringLiteral("2024/05/thumb-wide-01.jpg");
constexpr int CHILD_WAIT_MS = 20000;

bool touch(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("left") == 4;
}

QStringList filesIn(const QString& folder) {
    return QDir(LocalFiles::zuvFolder() + "/" + folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// The Path of each row, read on a connection of the test's own.
QStringList storedRows() {
    QStringList paths;
    {
        // The handles must be gone before removeDatabase, hence the inner block.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "tst_DownloadQueueRestart");
        db.setDatabaseName(LocalFiles::databaseFile());
        if (db.open()) {
            QSqlQuery query("SELECT Path FROM videos", db);
            while (query.next())
                paths << query.value(0).toString();
        }
    }
    QSqlDatabase::removeDatabase("tst_DownloadQueueRestart");
    return paths;
}

// The next start's storage set-up, up to its "Config Loaded".
bool startAgain() {
    // The manager is local, so it is gone when this returns and the checks that follow read
    // storage it no longer holds. The listener is set before CheckBaseStorage() so that the event
    // cannot be missed.
    DataManager data;
    bool loaded = false;
    data.addEventListener(ZUVEvent::CONFIG_LOADED, &data, [&loaded](Event&) { loaded = true; });
    data.CheckBaseStorage();
    return QTest::qWaitFor([&] { return loaded; }, CHILD_WAIT_MS);
}
} // namespace

// A run that ends during a transfer (here: a process killed mid-way) leaves no video behind, and the
// next start removes the part file it left.
class tst_DownloadQueueRestart : public QObject {
    Q_OBJECT

private slots:
    // The killed run: started by killedMidTransfer as a process of its own, it downloads until killed.
    void transferUntilKilled() {
        if (!qEnvironmentVariableIsSet(CHILD_ROOT))
            QSKIP("runs only in the process that killedMidTransfer starts");
        FileRoots::placeUnder(qEnvironmentVariable(CHILD_ROOT));
        const QString address = qEnvironmentVariable(CHILD_VIDEO);
        DownloadQueue queue;
        queue.addEventListener(ZUVEvent::DATA_UPDATE, this, [&queue, this](Event&) {
            // Speaks once, at the first real progress, then removes itself. The parent waits for
            // this word.
            if (queue.DATA_LOADED > 0) {
                std::puts("RECEIVING");
                // Standard output is a pipe here and therefore buffered; without the flush the
                // word could stay in the child while the parent waits.
                std::fflush(stdout);
                queue.removeEventListener(ZUVEvent::DATA_UPDATE, this);
            }
        });
        queue.AddToQueue(
            std::make_shared<VideoData>(QJsonObject{{"video_asset", address}, {"_thumbnail_id", THUMB}}),
            LocalFiles::videoFile(address));
        QEventLoop loop;
        // Ends a child that nobody kills after 60 seconds, so that it fails by QFAIL instead of
        // hanging.
        QTimer::singleShot(CHILD_WAIT_MS * 3, &loop, &QEventLoop::quit);
        loop.exec();
        QFAIL("was not killed");
    }

    // The killed run of killedAtEachStage: the storage set-up, then one download, until it kills itself
    // (SIGKILL) at the stage asked for.
    void downloadUntilKilled() {
        if (!qEnvironmentVariableIsSet(CHILD_STAGE))
            QSKIP("runs only in the process that killedAtEachStage starts");
        FileRoots::setApplicationFolder(QString(TestPaths::binDir) + "/data");
        FileRoots::placeUnder(qEnvironmentVariable(CHILD_ROOT));
        GlobalVarContainer::PATH = qEnvironmentVariable(CHILD_SERVER);
        const QString stage = qEnvironmentVariable(CHILD_STAGE);
        const QString address = qEnvironmentVariable(CHILD_VIDEO);
        DataManager data;
        GlobalVarContainer::DATAMANAGER = &data;
        std::unique_ptr<DownloadQueue> queue;
        QTimer poll;
        // The queue is made once the storage is ready, because storing the row needs the
        // DataManager's database.
        data.addEventListener(ZUVEvent::CONFIG_LOADED, this, [&](Event&) {
            queue = std::make_unique<DownloadQueue>();
            if (stage == "video")
                queue->addEventListener(ZUVEvent::DATA_UPDATE, this, [&queue](Event&) {
                    if (queue->DATA_LOADED > 0)
                        std::raise(SIGKILL);
                });
            // No progress event tells of the thumbnail, so a timer looks every 5 ms whether
            // localFile has moved on to it.
            if (stage == "thumbnail")
                connect(&poll, &QTimer::timeout, [&queue] {
                    if (queue->localFile == LocalFiles::thumbFile(THUMB))
                        std::raise(SIGKILL);
                });
            // Heard before the queue, which registers only when it asks for the row.
            if (stage == "row")
                data.addEventListener(ZUVEvent::VIDEO_SAVED, this, [](Event&) { std::raise(SIGKILL); });
            queue->AddToQueue(std::make_shared<VideoData>(
                                  QJsonObject{{"id", 1}, {"video_asset", address}, {"_thumbnail_id", THUMB}}),
                              LocalFiles::videoFile(address));
        });
        poll.start(5);
        data.CheckBaseStorage();
        QEventLoop loop;
        QTimer::singleShot(CHILD_WAIT_MS * 3, &loop, &QEventLoop::quit);
        loop.exec();
        QFAIL("was not killed");
    }

    // Killed during the video, during the thumbnail, or between the row and the video's name: the
    // download is not there, and the next start leaves neither a row nor a file of it.
    void killedAtEachStage_data() {
        QTest::addColumn<QString>("stage");
        QTest::addColumn<QStringList>("videosLeft");
        QTest::addColumn<int>("rowsLeft");
        // A part file remains at each stage, since the video gets its name after the row is
        // stored; what differs is the row, which exists at the last stage alone.
        QTest::newRow("during the video") << "video" << QStringList{CLIP + ".part"} << 0;
        QTest::newRow("during the thumbnail") << "thumbnail" << QStringList{CLIP + ".part"} << 0;
        QTest::newRow("between the row and the video's name") << "row" << QStringList{CLIP + ".part"} << 1;
    }
    void killedAtEachStage() {
        QFETCH(QString, stage);
        QFETCH(QStringList, videosLeft);
        QFETCH(int, rowsLeft);
        ContentServerFixture server;
        QVERIFY(server.start());
        // Slowing the transfer keeps the wanted stage from passing before the child can act on it.
        if (stage == "video")
            QVERIFY(server.setFault("video/" + CLIP, "throttle", 20000));
        if (stage == "thumbnail")
            QVERIFY(server.setFault("wp-content/uploads/" + THUMB, "throttle", 2000));
        QTemporaryDir root;
        FileRoots::setApplicationFolder(QString(TestPaths::binDir) + "/data");
        // Parent and child use the same root, so LocalFiles gives the same paths in both.
        FileRoots::placeUnder(root.path());

        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(CHILD_ROOT, root.path());
        environment.insert(CHILD_VIDEO, server.videoStoreUrl() + CLIP);
        environment.insert(CHILD_SERVER, server.baseUrl());
        environment.insert(CHILD_STAGE, stage);
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Runs in the child between fork and exec; the setting survives exec, so the kernel kills
        // the child if the parent dies first.
        child.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
        child.start(QCoreApplication::applicationFilePath(), {"downloadUntilKilled"});
        // 40 seconds, less than the 60 after which a child that was not killed gives up by itself.
        QVERIFY(child.waitForFinished(CHILD_WAIT_MS * 2));
        // Death by a signal counts as CrashExit. A child that skipped or failed its slot would
        // exit normally and be caught here.
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QCOMPARE(filesIn("Videos"), videosLeft);
        QCOMPARE(storedRows().size(), rowsLeft);

        QVERIFY(startAgain());
        QCOMPARE(filesIn("Videos"), QStringList());
        QCOMPARE(filesIn("Thumbs"), QStringList());
        QCOMPARE(storedRows(), QStringList());
        QVERIFY(GlobalVarContainer::DOWNLOADS_ARRAY.isEmpty());
    }

    void killedMidTransfer() {
        ContentServerFixture server;
        QVERIFY(server.start());
        QVERIFY(server.setFault("video/" + CLIP, "throttle", 20000));
        QTemporaryDir root;
        FileRoots::placeUnder(root.path());
        // No storage set-up runs in this test, so the folders are made by hand.
        QVERIFY(QDir().mkpath(LocalFiles::zuvFolder() + "/Videos") &&
                QDir().mkpath(LocalFiles::zuvFolder() + "/Thumbs"));
        const QString target = LocalFiles::videoFile(CLIP);
        const QString part = target + DownloadTransfer::PART_SUFFIX;
        // A video without a row: a queue alone clears away part files and must leave it, whereas a
        // full start with a DataManager removes videos no row names.
        const QString keptVideo = LocalFiles::videoFile("kept.mp4");
        const QString leftThumbPart = LocalFiles::thumbFile("left.jpg") + DownloadTransfer::PART_SUFFIX;
        QVERIFY(touch(keptVideo) && touch(leftThumbPart));

        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(CHILD_ROOT, root.path());
        environment.insert(CHILD_VIDEO, server.videoStoreUrl() + CLIP);
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
        child.start(QCoreApplication::applicationFilePath(), {"transferUntilKilled"});
        QVERIFY(child.waitForStarted());
        QByteArray said;
        // Each round reads what has come and then blocks for more; the output is collected,
        // because the word could arrive in pieces.
        while (!(said += child.readAllStandardOutput()).contains("RECEIVING"))
            QVERIFY2(child.waitForReadyRead(CHILD_WAIT_MS), "the child received nothing");
        // Progress could be reported before the bytes reach the disk, so the part file itself is
        // checked too.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(part).size() > 0, CHILD_WAIT_MS);
        child.kill();
        QVERIFY(child.waitForFinished());
        QVERIFY(!QFileInfo::exists(target));
        QVERIFY(QFileInfo::exists(part));

        // Building the queue is all it takes: it removes part files in both folders, including one
        // it has no entry for. The checks retry, as the removal need not be finished when the
        // constructor returns.
        DownloadQueue nextStart;
        QTRY_VERIFY(!QFileInfo::exists(part));
        QTRY_VERIFY(!QFileInfo::exists(leftThumbPart));
        QVERIFY(!QFileInfo::exists(target));
        QVERIFY(QFileInfo::exists(keptVideo));
        QCOMPARE(nextStart.GetQueue(), 0);
    }
};

QTEST_MAIN(tst_DownloadQueueRestart)
#include "tst_DownloadQueueRestart.moc"
