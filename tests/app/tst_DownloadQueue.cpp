/*
 * Drives a real DownloadQueue against a local content server and compares what it reports with
 * what it leaves on disk, in the video database and in the global list of downloads. A test builds
 * catalogue records, adds them to the queue and waits until a Watch has noted the expected number
 * of ends. Transfers run in real time through the event loop, while the time-outs follow the
 * ticker's virtual clock, which the tests advance. Stage, Main and server are shared by all tests;
 * folder and DataManager are made anew for each.
 */
#include "ContentServerFixture.h"
#include "GlobalVarContainer.h"
#include "LogCapture.h"
#include "Main.h"
#include "StorageStart.h"
#include "TestPaths.h"
#include "ZUVEvent.h"
#include "platform/FileRoots.h"
#include "platform/Stage.h"
#include "platform/Symbol.h"
#include "platform/SymbolLibrary.h"
#include "platform/TextField.h"
#include "platform/Ticker.h"
#include "utilities/DataManager.h"
#include "utilities/DownloadQueue.h"
#include "utilities/DownloadQueueEvent.h"
#include "utilities/DownloadTransfer.h"
#include "utilities/LocalFiles.h"
#include "utilities/NetworkAccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <cmath>
#include <memory>

namespace {
const QString CLIP_1 = QStringLiteral("clip1.mp4");
const QString CLIP_2 = QStringLiteral("clip2.mp4");
const QString THUMB_1 = QStringLiteral("2024/05/thumb-wide-01.jpg");
const QString THUMB_2 = QStringLiteral("2024/05/thumb-small-01.jpg");
constexpr int TRANSFER_WAIT_MS = 20000;

QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray mediaFile(const QString& relative) {
    return contentOf(QString(TestPaths::binDir) + "/content-server-media/" + relative);
}

// For "2024/05/thumb-wide-01.jpg" the last slash is at index 7, so the result starts at 8:
// "thumb-wide-01.jpg". Without a slash the index is -1 and the whole string comes back.
QString lastPart(const QString& path) {
    return path.mid(path.lastIndexOf('/') + 1);
}

// Answers every request with a body of unknown size: chunked, one chunk every 100 ms.
class ChunkedServer : public QTcpServer {
public:
    static constexpr int CHUNKS = 5;
    static constexpr int CHUNK_BYTES = 20000;

    ChunkedServer() {
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, socket, [socket] { answer(socket); });
        });
    }
    QString address(const QString& name) const {
        return QStringLiteral("http://127.0.0.1:%1/%2").arg(serverPort()).arg(name);
    }
    static QByteArray body() { return QByteArray(CHUNKS * CHUNK_BYTES, 'v'); }

private:
    static void answer(QTcpSocket* socket) {
        if (!socket->readAll().contains("\r\n\r\n"))
            return;
        // There is no Content-Length, so the client cannot know the total until the last chunk has
        // come.
        socket->write("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n");
        auto* pace = new QTimer(socket);
        // The count lives inside the lambda, hence mutable. Ticks one to five send a chunk each
        // and the sixth ends the body, so the 100000 bytes take about 600 ms.
        connect(pace, &QTimer::timeout, socket, [socket, pace, sent = 0]() mutable {
            if (sent++ < CHUNKS) {
                // A chunk starts with its length in hexadecimal: 20000 is sent as 4e20.
                socket->write(QByteArray::number(CHUNK_BYTES, 16) + "\r\n" + QByteArray(CHUNK_BYTES, 'v') +
                              "\r\n");
                return;
            }
            pace->stop();
            // A chunk of length zero marks the end of the body; without it the client would take
            // the closed connection for a broken transfer.
            socket->write("0\r\n\r\n");
            socket->disconnectFromHost();
        });
        pace->start(100);
    }
};

// What the queue tells its listeners, as it tells it.
struct Watch {
    QStringList completed;
    QStringList failed;
    // GetQueue() as read inside the end event, when the ending entry still counts: two entries
    // give 2, then 1.
    QList<int> queueAtEnd;
    QStringList noticeAtEnd;
    QList<double> progress;
    QStringList progressFiles;
    bool targetSeenDuringTransfer = false;

    // Counts failures as well as completions, so a wait for it stops at an unexpected failure too,
    // and the checks after it show what went wrong.
    int ends() const { return int(completed.size() + failed.size()); }
};
} // namespace

// Main and the stage live for the whole run, the folder and the DataManager for one test. data is
// declared after root, so the manager is destroyed before the folder it works in.
class tst_DownloadQueue : public QObject {
    Q_OBJECT
    Ticker& ticker = Ticker::instance();
    ContentServerFixture server;
    std::unique_ptr<Stage> stage;
    Main* main = nullptr;
    std::unique_ptr<QTemporaryDir> root;
    std::unique_ptr<DataManager> data;

    QString noticeText() const { return main->downloadMessenger()->textField("title_txt")->text(); }

    // A catalogue record as the start-up chain makes it: its address in the video store.
    VideoDataPtr video(double id, const QString& clip, const QString& thumb) const {
        const QJsonObject post{{"id", id},
                               {"title", QStringLiteral("Clip %1").arg(id)},
                               {"video_asset", server.videoStoreUrl() + clip},
                               {"_thumbnail_id", thumb},
                               {"category", 2},
                               {"segment", 5},
                               {"tags", QJsonArray{11, 12}},
                               {"date", "2024-05-01"},
                               {"learn_more_link", "https://example.com/more"}};
        auto vd = std::make_shared<VideoData>(post);
        vd->FILESIZE = 1;
        return vd;
    }

    void add(DownloadQueue& queue, const VideoDataPtr& vd) {
        queue.AddToQueue(vd, LocalFiles::videoFile(vd->FILENAME));
    }

    // The listeners hold references to both arguments, so both must be alive whenever the queue
    // sends an event. Values are copied inside the event, because the queue moves on to its next
    // entry afterwards.
    void watch(DownloadQueue& queue, Watch& w) {
        queue.addEventListener(ZUVEvent::DATA_UPDATE, &w, [this, &queue, &w](Event&) {
            w.progress << queue.DATA_LOADED;
            w.progressFiles << queue.localFile;
            // An update with the target already present would mean that bytes go straight to the
            // final name instead of a part file.
            w.targetSeenDuringTransfer |= QFileInfo::exists(queue.localFile);
        });
        queue.addEventListener(ZUVEvent::DOWNLOAD_COMPLETE, &w, [this, &queue, &w](Event&) {
            w.completed << queue.remotePath;
            w.queueAtEnd << queue.GetQueue();
            w.noticeAtEnd << noticeText();
        });
        queue.addEventListener(DownloadQueueEvent::DOWNLOAD_FAILED, &w, [this, &queue, &w](Event&) {
            w.failed << queue.remotePath;
            w.queueAtEnd << queue.GetQueue();
            w.noticeAtEnd << noticeText();
        });
    }

    static QString zuvPath(const QString& relative) { return LocalFiles::zuvFolder() + "/" + relative; }

    // Hidden files are listed so that no leftover escapes the check; folders are not, so the
    // folders some tests put in a file's way do not show. A missing folder gives an empty list.
    static QStringList filesIn(const QString& folder) {
        return QDir(zuvPath(folder)).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    // Runs a statement on a connection of the test's own; gives the first three columns of each row.
    static QStringList query(const QString& statement) {
        // A statement without result rows, such as DROP TABLE, gives an empty list, and so does a
        // database that cannot be opened.
        QStringList result;
        {
            // The inner block ends the query and the database handle before removeDatabase; Qt
            // warns and may leave queries invalid when a connection is removed while still in use.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "tst_DownloadQueue");
            db.setDatabaseName(LocalFiles::databaseFile());
            if (db.open()) {
                QSqlQuery query(statement, db);
                while (query.next())
                    result << query.value(0).toString() + " " + query.value(1).toString() + " " +
                                  query.value(2).toString();
            }
        }
        QSqlDatabase::removeDatabase("tst_DownloadQueue");
        return result;
    }
    static QStringList rows() { return query("SELECT VID, Path, Thumb FROM videos"); }

    QStringList fetches() const {
        QStringList paths;
        for (const QString& line : server.requestLog())
            paths << line.section(' ', 1, 1);
        return paths;
    }

    // A start's storage set-up, up to its "Config Loaded".
    void startData() {
        // The old manager has to go before a new one opens the same storage; assigning directly
        // would build the new one while the old still lives.
        data.reset();
        data = startDataManager();
        QVERIFY(data);
    }

private slots:
    void initTestCase() {
        // With virtual time a test moves the time-outs itself by ticker.advance(), so a long wait
        // takes no real time and a check can stop one millisecond short of the limit.
        ticker.useVirtualTime();
        SymbolLibrary::setFolder(QString(TestPaths::binDir) + "/data/art");
        FileRoots::setApplicationFolder(QString(TestPaths::binDir) + "/data");
        QVERIFY(server.start());
        GlobalVarContainer::PATH = server.baseUrl();
        stage = std::make_unique<Stage>(QSize(540, 960));
        main = new Main(stage.get());
        stage->root()->addChild(main);
        main->sw = 540;
        main->sh = 960;
        GlobalVarContainer::MainBase = main;
    }

    // The folder comes first, because startData() sets up the storage beneath it. The list of
    // downloads is global and outlives a DataManager, so it is emptied by hand. The request log is
    // cleared last, so that fetches() sees just what the test itself causes.
    void init() {
        root = std::make_unique<QTemporaryDir>();
        FileRoots::placeUnder(root->path());
        startData();
        GlobalVarContainer::DOWNLOADS_ARRAY.clear();
        server.clearFaults();
        server.clearLog();
    }

    // Qt Test runs this after a failed test as well, so a fault set by one test cannot reach the
    // next. The manager goes before init() replaces the folder it works in.
    void cleanup() {
        server.clearFaults();
        data.reset();
    }

    void cleanupTestCase() { delete main; }

    void downloadsInOrderEachFileWithItsOwnBytes() {
        DownloadQueue queue;
        Watch w;
        watch(queue, w);
        const VideoDataPtr first = video(1, CLIP_1, THUMB_1);
        const VideoDataPtr second = video(2, CLIP_2, THUMB_2);
        add(queue, first);
        add(queue, second);
        add(queue, video(1, CLIP_1, THUMB_1)); // the same video again, waiting or running
        add(queue, second);
        // Both repeats are dropped: the third call brings a new record object with the same
        // address, the fourth the very same object, so a repeat is not told by the pointer alone.
        QCOMPARE(queue.GetQueue(), 2);
        QCOMPARE(w.ends(), 0); // nothing is told during the call

        QTRY_COMPARE_WITH_TIMEOUT(w.ends(), 2, TRANSFER_WAIT_MS);
        QCOMPARE(w.completed, QStringList({first->FILENAME, second->FILENAME}));
        QCOMPARE(w.queueAtEnd, QList<int>({2, 1}));
        QCOMPARE(queue.GetQueue(), 0);
        QCOMPARE(w.noticeAtEnd,
                 QStringList({"Clip 1\nhas completed downloading", "Clip 2\nhas completed downloading"}));

        // Entries run strictly one after the other: the first video and its thumbnail are fetched
        // before the second video is asked for, and the repeated entries cause no request.
        QCOMPARE(fetches(), QStringList({"/video/" + CLIP_1, "/wp-content/uploads/" + THUMB_1,
                                         "/video/" + CLIP_2, "/wp-content/uploads/" + THUMB_2}));
        QCOMPARE(filesIn("Videos"), QStringList({CLIP_1, CLIP_2}));
        QCOMPARE(filesIn("Thumbs"), QStringList({lastPart(THUMB_2), lastPart(THUMB_1)}));
        QCOMPARE(contentOf(LocalFiles::videoFile(CLIP_1)), mediaFile("video/" + CLIP_1));
        QCOMPARE(contentOf(LocalFiles::videoFile(CLIP_2)), mediaFile("video/" + CLIP_2));
        QCOMPARE(contentOf(LocalFiles::thumbFile(THUMB_1)), mediaFile("uploads/" + THUMB_1));
        QCOMPARE(contentOf(LocalFiles::thumbFile(THUMB_2)), mediaFile("uploads/" + THUMB_2));
        QCOMPARE(rows(), QStringList({"1 clip1.mp4 thumb-wide-01.jpg", "2 clip2.mp4 thumb-small-01.jpg"}));

        // Progress concerns the videos only, and no video is there before its whole transfer has arrived.
        QVERIFY(!w.progress.isEmpty());
        QVERIFY(!w.targetSeenDuringTransfer);
        for (const QString& file : w.progressFiles)
            QVERIFY2(file == LocalFiles::videoFile(CLIP_1) || file == LocalFiles::videoFile(CLIP_2),
                     qPrintable(file));
        QCOMPARE(w.progress.last(), 1.0);
    }

    void theDownloadRecordNamesTheStoredFiles() {
        DownloadQueue queue;
        Watch w;
        watch(queue, w);
        const VideoDataPtr vd = video(7, CLIP_1, THUMB_1);
        // The size of whichever quality the page played last.
        vd->FILESIZE = 99;
        add(queue, vd);
        QTRY_COMPARE_WITH_TIMEOUT(w.ends(), 1, TRANSFER_WAIT_MS);
        QCOMPARE(GlobalVarContainer::DOWNLOADS_ARRAY.size(), 1);
        const VideoData& record = *GlobalVarContainer::DOWNLOADS_ARRAY.first();
        QVERIFY(&record != vd.get());
        QCOMPARE(record.FILENAME, LocalFiles::videoFile(CLIP_1));
        QCOMPARE(record.THUMBNAIL, LocalFiles::thumbFile(THUMB_1));
        QCOMPARE(record.TITLE, vd->TITLE);
        QCOMPARE(record.ID, 7.0);
        QCOMPARE(record.CATEGORY, 2.0);
        QCOMPARE(record.SEGMENTS, 5.0);
        QCOMPARE(record.TAGS, vd->TAGS);
        QCOMPARE(record.PUBLISH_DATE, vd->PUBLISH_DATE);
        // The size is measured on the stored file, not taken over from the 99 set above, and
        // rounded up in units of 1024 * 1000 bytes: a file of 1500000 bytes gives 1.46, so 2.
        QCOMPARE(record.FILESIZE, std::ceil(QFileInfo(record.FILENAME).size() / 1024.0 / 1000.0));
        QVERIFY(record.FILESIZE > 0);
        QCOMPARE(record.SHARE_LINK(), vd->SHARE_LINK());
        QCOMPARE(record.LINK, QString(""));
        QVERIFY(!record.FEATURED);
        QVERIFY(record.SEARCH_WORDS.isEmpty());
    }

    void aThrottledTransferReportsGrowingProgress() {
        QVERIFY(server.setFault("video/" + CLIP_2, "throttle", 100000));
        DownloadQueue queue;
        Watch w;
        watch(queue, w);
        // Ten seconds of the ticker's clock pass at each report: a slow transfer that keeps receiving
        // outlasts the stall time-out.
        queue.addEventListener(ZUVEvent::DATA_UPDATE, this, [this](Event&) { ticker.advance(10000); });
        add(queue, video(2, CLIP_2, THUMB_2));
        QTRY_COMPARE_WITH_TIMEOUT(w.ends(), 1, TRANSFER_WAIT_MS);
        QCOMPARE(w.completed.size(), 1);
        // Counts the reports strictly between 0 and 1. The five required ones alone move the
        // ticker by 50 seconds, which would end the transfer if the stall limit ran from its start
        // rather than from the last data received.
        int between = 0;
        for (int i = 0; i < w.progress.size(); ++i) {
            if (i > 0)
                QVERIFY(w.progress[i] >= w.progress[i - 1]);
            between += w.progress[i] > 0 && w.progress[i] < 1;
        }
        QVERIFY2(between >= 5, qPrintable(QString::number(between)));
        QCOMPARE(w.progress.last(), 1.0);
    }

    void withoutASizeProgressShowsNoFractionUntilTheEnd() {
        ChunkedServer chunked;
        DownloadQueue queue;
        Watch w;
        watch(queue, w);
        queue.DATA_LOADED = 0.5; // left by an earlier entry
        const VideoDataPtr vd = video(3, CLIP_1, THUMB_1);
        vd->FILENAME = chunked.address("sizeless.mp4");
        queue.AddToQueue(vd, LocalFiles::videoFile(vd->FILENAME));
        QTRY_COMPARE_WITH_TIMEOUT(w.ends(), 1, TRANSFER_WAIT_MS);
        QCOMPARE(w.completed.size(), 1);
        // Chunks come 100 ms apart, so several reports are expected. Each but the last must be
        // exactly 0, which also shows that the 0.5 set above was reset before the first report.
        QVERIFY(w.progress.size() >= 3);
        for (int i = 0; i + 1 < w.progress.size(); ++i)
            QCOMPARE(w.progress[i], 0.0);
        QCOMPARE(w.progress.last(), 1.0);
        QCOMPARE(contentOf(LocalFiles::videoFile("sizeless.mp4")), ChunkedServer::body());
    }

    void aFailedEntryLeavesNothingAndTheNextCompletes_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<qint64>("value");
        QTest::addColumn<QString>("blockingFolder");
        const QString video = "video/" + CLIP_1;
        const QString thumb = "wp-content/uploads/" + THUMB_1;
        QTest::newRow("video refused") << video << "refuse" << qint64(0) << "";
        QTest::newRow("video dropped halfway") << video << "dropafter" << qint64(100000) << "";
        QTest::newRow("video not found") << video << "404" << qint64(0) << "";
        QTest::newRow("video server error") << video << "500" << qint64(0) << "";
        QTest::newRow("thumbnail refused") << thumb << "refuse" << qint64(0) << "";
        QTest::newRow("thumbnail dropped halfway") << thumb << "dropafter" << qint64(1000) << "";
        QTest::newRow("thumbnail not found") << thumb << "404" << qint64(0) << "";
        QTest::newRow("part file cannot be made") << ""
                                                  << "" << qint64(0) << "Videos/clip1.mp4.part";
        // Here the part file's name is free, but a file cannot be renamed onto a folder that is
        // not empty.
        QTest::newRow("video cannot take its place") << ""
                                                     << "" << qint64(0) << "Videos/clip1.mp4";
        QTest::newRow("thumbnail cannot take its place") << ""
                                                         << "" << qint64(0) << "Thumbs/thumb-wide-01.jpg";
    }
    void aFailedEntryLeavesNothingAndTheNextCompletes() {
        QFETCH(QString, pattern);
        QFETCH(QString, mode);
        QFETCH(qint64, value);
        QFETCH(QString, blockingFolder);
        if (!pattern.isEmpty())
            QVERIFY(server.setFault(pattern, mode, value));
        // The inner folder keeps the obstacle from being empty, so removing or replacing it would
        // be a real loss that the last check can see.
        if (!blockingFolder.isEmpty())
            QVERIFY(QDir().mkpath(zuvPath(blockingFolder + "/inside")));
        LogCapture log;
        DownloadQueue queue;
        Watch w;
        watch(queue, w);
        const VideoDataPtr failing = video(1, CLIP_1, THUMB_1);
        const VideoDataPtr next = video(2, CLIP_2, THUMB_2);
        add(queue, failing);
        add(queue, next);

        QTRY_COMPARE_WITH_TIMEOUT(w.ends(), 2, TRANSFER_WAIT_MS);
        QCOMPARE(w.failed, QStringList{failing->FILENAME});
        QCOMPARE(w.completed, QStringList{next->FILENAME});
        QCOMPARE(w.queueAtEnd, QList<int>({2, 1}));
        QCOMPARE(w.noticeAtEnd.first(), QString("Clip 1\ncould not be downloaded"));
        QCOMPARE(log.count("DOWNLOAD FAILED " + failing->FILENAME), 1);

        // Whatever step failed, no trace of the first entry remains: no file, part file, row or
        // list entry. The second entry is complete, so a failure does not stop the queue.
        QCOMPARE(filesIn("Videos"), QStringList{CLIP_2});
        QCOMPARE(filesIn("Thumbs"), QStringList{lastPart(THUMB_2)});
        QCOMPARE(rows(), QStringList{"2 clip2.mp4 thumb-small-01.jpg"});
        QCOMPARE(GlobalVarContainer::DOWNLOADS_ARRAY.size(), 1);
        QCOMPARE(GlobalVarContainer::DOWNLOADS_ARRAY.first()->ID, 2.0);
        if (!blockingFolder.isEmpty())
            QVERIFY(QFileInfo(zuvPath(blockingFolder + "/inside")).isDir()); // what was there stays
    }

    // The store's address comes from the server: only a web address is fetched.
    void aVideoAddressOffTheWebIsNeverFetched_data() {
        QTest::addColumn<QString>("address");
        QTest::newRow("file") << QUrl::fromLocalFile(QString(TestPaths::binDir) +
                                                     "/content-server-media/video/" + CLIP_1)
                                     .toString();
        QTest::newRow("qrc") << "qrc:/video/clip1.mp4";
        QTest::newRow("data") << "data:video/mp4;base64,AAAAGGZ0eXBtcDQy";
    }
    void aVideoAddressOffTheWebIsNeverFetched() {
        QFETCH(QString, address);
        LogCapture log;
        DownloadQueue queue;
        Watch w;
        watch(queue, w);
        const VideoDataPtr local = video(1, CLIP_1, THUMB_1);
        // Replacing the address after building the record leaves the thumbnail valid, so the empty
        // request log at the end shows that a refused video stops its thumbnail from being fetched
        // too.
        local->FILENAME = address;
        add(queue, local);
        QTRY_COMPARE_WITH_TIMEOUT(w.ends(), 1, TRANSFER_WAIT_MS);
        QCOMPARE(w.failed, QStringList{address});
        QCOMPARE(log.count("NOT A WEB ADDRESS, NOT OPENED: "), 1);
        QCOMPARE(filesIn("Videos"), QStringList());
        QCOMPARE(filesIn("Thumbs"), QStringList());
        QCOMPARE(rows(), QStringList());
        QVERIFY(GlobalVarContainer::DOWNLOADS_ARRAY.isEmpty());
        QVERIFY(server.requestLog().isEmpty());
    }

    void anEntryWhoseRowIsNotStoredFails() {
        // With the table gone, the DataManager's insert fails and the queue hears no VIDEO_SAVED;
        // what ends the entry is its own time-out on the ticker.
        query("DROP TABLE videos");
        LogCapture log;
        DownloadQueue queue;
        Watch w;
        watch(queue, w);
        const VideoDataPtr first = video(1, CLIP_1, THUMB_1);
        add(queue, first);
        add(queue, video(2, CLIP_2, THUMB_2));
        // The logged fault shows that the insert has been tried, so the queue is already waiting
        // for the row. Advancing the ticker earlier could pass the time before the wait had begun.
        QTRY_COMPARE_WITH_TIMEOUT(log.count("ZUV Controller Fault"), 1, TRANSFER_WAIT_MS);
        // The video keeps its part name until the row is stored, so at this point the whole
        // transfer has arrived but the target does not exist.
        QVERIFY(QFileInfo::exists(DownloadTransfer::partOf(LocalFiles::videoFile(CLIP_1))));
        QVERIFY(!QFileInfo::exists(LocalFiles::videoFile(CLIP_1)));
        // One millisecond short of the limit nothing has ended; the next one fails the entry
        // inside advance() itself, so no waiting is needed before the checks.
        ticker.advance(DownloadQueue::SAVE_TIMEOUT_MS - 1);
        QCOMPARE(w.ends(), 0);
        ticker.advance(1);
        QCOMPARE(w.failed, QStringList{first->FILENAME});
        QCOMPARE(w.noticeAtEnd, QStringList{"Clip 1\ncould not be downloaded"});
        QVERIFY(!QFileInfo::exists(DownloadTransfer::partOf(LocalFiles::videoFile(CLIP_1))));
        QVERIFY(!QFileInfo::exists(LocalFiles::thumbFile(THUMB_1)));
        // The first entry's insert, the delete that takes back its row, the second entry's insert.
        QTRY_COMPARE_WITH_TIMEOUT(log.count("ZUV Controller Fault"), 3, TRANSFER_WAIT_MS);
        ticker.advance(DownloadQueue::SAVE_TIMEOUT_MS);
        QCOMPARE(w.failed.size(), 2);
        QCOMPARE(queue.GetQueue(), 0);
        QVERIFY(GlobalVarContainer::DOWNLOADS_ARRAY.isEmpty());
        QCOMPARE(filesIn("Videos"), QStringList());
        QCOMPARE(filesIn("Thumbs"), QStringList());
    }

    void aStalledTransferFailsAfterThirtyQuietSeconds() {
        QVERIFY(server.setFault("video/" + CLIP_1, "stall"));
        DownloadQueue queue;
        Watch w;
        watch(queue, w);
        add(queue, video(1, CLIP_1, THUMB_1));
        add(queue, video(2, CLIP_2, THUMB_2));
        // The part file shows that the transfer has begun, so the advance below falls within the
        // transfer and not before it.
        QTRY_VERIFY(QFileInfo::exists(LocalFiles::videoFile(CLIP_1) + DownloadTransfer::PART_SUFFIX));
        ticker.advance(NetworkAccess::STALL_MS - 1);
        QCOMPARE(w.ends(), 0);
        ticker.advance(2);
        QCOMPARE(w.failed.size(), 1);
        QVERIFY(!QFileInfo::exists(LocalFiles::videoFile(CLIP_1) + DownloadTransfer::PART_SUFFIX));
        QTRY_COMPARE_WITH_TIMEOUT(w.completed.size(), 1, TRANSFER_WAIT_MS);
        QCOMPARE(filesIn("Videos"), QStringList{CLIP_2});
    }

    // A queue that goes (a new interface) in the middle of an entry leaves neither its files nor its row,
    // whatever the entry was doing; while the row is being stored, the video is still a part file.
    void aQueueGoneMidEntryLeavesNothing_data() {
        QTest::addColumn<QString>("when");
        QTest::newRow("during the video") << "video";
        QTest::newRow("during the thumbnail") << "thumbnail";
        QTest::newRow("once the row is stored") << "row";
    }
    void aQueueGoneMidEntryLeavesNothing() {
        QFETCH(QString, when);
        const QString videoPart = DownloadTransfer::partOf(LocalFiles::videoFile(CLIP_1));
        auto queue = std::make_unique<DownloadQueue>();
        QStringList rowsAtSave;
        QStringList videosAtSave;
        if (when == "video")
            QVERIFY(server.setFault("video/" + CLIP_1, "throttle", 20000));
        if (when == "thumbnail")
            QVERIFY(server.setFault("wp-content/uploads/" + THUMB_1, "throttle", 2000));
        // Registered before the queue asks for its row, so this listener hears the event first and
        // destroys the queue before it can give the video its final name.
        if (when == "row")
            data->addEventListener(ZUVEvent::VIDEO_SAVED, this, [&](Event&) {
                rowsAtSave = rows();
                videosAtSave = filesIn("Videos");
                queue.reset();
            });
        add(*queue, video(1, CLIP_1, THUMB_1));
        if (when == "video") {
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(videoPart).size() > 0, TRANSFER_WAIT_MS);
            queue.reset();
        } else if (when == "thumbnail") {
            // localFile changes to the thumbnail's path when the second transfer of the entry
            // begins; the video is complete by then but still has its part name.
            QTRY_VERIFY_WITH_TIMEOUT(queue->localFile == LocalFiles::thumbFile(THUMB_1), TRANSFER_WAIT_MS);
            QCOMPARE(filesIn("Videos"), QStringList{CLIP_1 + DownloadTransfer::PART_SUFFIX});
            queue.reset();
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(!queue, TRANSFER_WAIT_MS);
            QCOMPARE(rowsAtSave.size(), 1);
            QCOMPARE(videosAtSave, QStringList{CLIP_1 + DownloadTransfer::PART_SUFFIX});
        }
        // Taking the row back may finish after the queue is gone, so this check retries; where no
        // row was stored yet it passes at once.
        QTRY_COMPARE(rows(), QStringList());
        QCOMPARE(filesIn("Videos"), QStringList());
        QCOMPARE(filesIn("Thumbs"), QStringList());
        QVERIFY(GlobalVarContainer::DOWNLOADS_ARRAY.isEmpty());
    }

    // A video already at the target of an entry that then fails stays as it was, with no row; the next
    // start removes it, so the video screen offers the download again.
    void aVideoAtTheTargetOfAFailedEntryGoesAtTheNextStart() {
        const QString target = LocalFiles::videoFile(CLIP_1);
        QVERIFY(QDir().mkpath(zuvPath("Videos")));
        QFile earlier(target);
        QVERIFY(earlier.open(QIODevice::WriteOnly) && earlier.write("an earlier run's video") > 0);
        earlier.close();
        // The video itself arrives, but the missing thumbnail fails the entry before the part file
        // can replace the earlier video.
        QVERIFY(server.setFault("wp-content/uploads/" + THUMB_1, "404"));
        {
            DownloadQueue queue;
            Watch w;
            watch(queue, w);
            add(queue, video(1, CLIP_1, THUMB_1));
            QTRY_COMPARE_WITH_TIMEOUT(w.failed.size(), 1, TRANSFER_WAIT_MS);
        }
        QCOMPARE(contentOf(target), QByteArray("an earlier run's video"));
        QCOMPARE(rows(), QStringList());

        LogCapture log;
        // The same folder is used again, since init() is not run in between, so this start finds
        // the video of the last one. No row names it, so it is removed and the removal is logged.
        startData();
        QVERIFY(!QFileInfo::exists(target));
        QCOMPARE(log.count("Removed " + target + ": no download names it"), 1);
        QVERIFY(GlobalVarContainer::DOWNLOADS_ARRAY.isEmpty());
    }
};

QTEST_MAIN(tst_DownloadQueue)
#include "tst_DownloadQueue.moc"
