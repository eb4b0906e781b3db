/*
 * Checks how Main hands pictures to its worker: one is sent, the others wait in bitmapsToEncode
 * until the worker has answered. The tests call AddBitmap, wait until the queue is idle, then
 * compare the queue length, the captured log lines and the files written. A message handler
 * collects the log into a list shared by the tests and cleared before each one. The last test
 * drops the fixture and runs the same path through a started application.
 */
#include "ContentServerFixture.h"
#include "ImageWorkerFixture.h"
#include "Main.h"
#include "StartedApp.h"
#include "platform/Worker.h"
#include "platform/WorkerEvent.h"
#include "workers/SaveImageMessage.h"

#include <QFileInfo>
#include <QImage>
#include <QMutex>
#include <QTemporaryDir>
#include <QTest>

namespace {
QStringList logLines;
QMutex logMutex;

// Qt may call a message handler from whichever thread logs, so the shared list is touched only
// under the mutex.
void captureLog(QtMsgType, const QMessageLogContext&, const QString& message) {
    QMutexLocker lock(&logMutex);
    logLines << message;
}

// Counts lines equal to the whole text; a line that merely contains it does not count.
qsizetype countLogged(const QString& line) {
    QMutexLocker lock(&logMutex);
    return logLines.count(line);
}

QImage filled(QColor color) {
    QImage image(36, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

// The callers pass PNG files, which are lossless, so the colour can be compared exactly. Pixel (5,
// 5) lies inside the 36 x 20 picture made by filled().
QRgb storedColour(const QString& file) {
    return QImage(file).pixel(5, 5);
}
} // namespace

class tst_ImageQueue : public QObject {
    Q_OBJECT
    std::unique_ptr<ImageWorkerFixture> m_fixture;

private slots:
    void initTestCase() { qInstallMessageHandler(captureLog); }
    void init() {
        {
            // The inner block frees the mutex before the fixture is built. QMutex is not
            // recursive, so a line logged by this thread while it held the lock would hang in
            // captureLog.
            QMutexLocker lock(&logMutex);
            logLines.clear();
        }
        m_fixture = std::make_unique<ImageWorkerFixture>();
    }
    void cleanup() { m_fixture.reset(); }

    // The first picture is sent at once and keeps the worker busy, so green k.png waits. The blue
    // one finds its key in the queue and is dropped: one entry, one save, and green in the file.
    void aKeyStillWaitingIsNotQueuedTwice() {
        Main& main = m_fixture->main();
        main.AddBitmap(filled(Qt::red), "first.png");
        main.AddBitmap(filled(Qt::green), "k.png");
        main.AddBitmap(filled(Qt::blue), "k.png");
        QCOMPARE(main.bitmapsToEncode.size(), 1);
        QVERIFY(m_fixture->waitUntilIdle());
        QCOMPARE(countLogged("WORKER SAVING: k.png"), 1);
        QCOMPARE(storedColour(m_fixture->cacheFile("k.png")), qRgb(0, 255, 0));
    }

    // Only waiting entries count as duplicates. Red has already left the queue, so blue is queued
    // under the same key, saved second, and replaces red in the file.
    void aKeyQueuedAgainAfterItWasSentIsWrittenAgain() {
        Main& main = m_fixture->main();
        main.AddBitmap(filled(Qt::red), "k.png");
        QVERIFY(main.WORKER_WORKING);
        QVERIFY(main.bitmapsToEncode.isEmpty());
        main.AddBitmap(filled(Qt::blue), "k.png");
        QCOMPARE(main.bitmapsToEncode.size(), 1);
        QVERIFY(m_fixture->waitUntilIdle());
        QCOMPARE(countLogged("WORKER SAVING: k.png"), 2);
        QCOMPARE(storedColour(m_fixture->cacheFile("k.png")), qRgb(0, 0, 255));
    }

    void picturesAreSentOneAtATimeInTheOrderHanded() {
        Main& main = m_fixture->main();
        QStringList keys;
        for (int i = 0; i < 10; ++i)
            keys << QString("2021_03_picture%1.%2").arg(i).arg(i % 2 ? "png" : "jpg");
        QStringList answered;
        QList<qsizetype> waitingAfterAnswer;
        QList<bool> workingAfterAnswer;
        // Runs after Main's own handler, which has sent the next command by then.
        main.myWorker->addEventListener(WorkerEvent::MESSAGE, this, [&](Event& e) {
            answered << SaveImageMessage::progressKey(static_cast<WorkerEvent&>(e).message());
            waitingAfterAnswer << main.bitmapsToEncode.size();
            workingAfterAnswer << main.WORKER_WORKING;
        });

        for (const QString& key : keys)
            main.AddBitmap(filled(Qt::darkYellow), key);
        QVERIFY(main.WORKER_WORKING);
        QCOMPARE(main.bitmapsToEncode.size(), 9); // the first one is sent at once, the rest wait
        QVERIFY(m_fixture->waitUntilIdle());

        QCOMPARE(answered, keys);
        // Each answer takes exactly one entry off the queue and sends it.
        QCOMPARE(waitingAfterAnswer, QList<qsizetype>({8, 7, 6, 5, 4, 3, 2, 1, 0, 0}));
        // The ninth answer sends the last waiting picture, so the queue is empty while the worker
        // still works. The tenth finds nothing to send and clears the flag.
        QCOMPARE(workingAfterAnswer,
                 QList<bool>({true, true, true, true, true, true, true, true, true, false}));
        QCOMPARE(countLogged("queue finished"), 1);
        for (const QString& key : keys)
            QVERIFY2(QFileInfo(m_fixture->cacheFile(key)).isFile(), qPrintable(key));
    }

    // Neither the .gif key nor the upper-case .JPG key yields a file, yet the entries behind them
    // are still sent, and a picture added after the queue ran empty is saved too.
    void aKeyThatGivesNoFileDoesNotStopTheQueue() {
        Main& main = m_fixture->main();
        main.AddBitmap(filled(Qt::red), "x_y_a.gif");
        main.AddBitmap(filled(Qt::red), "x_y_b.JPG");
        main.AddBitmap(filled(Qt::red), "x_y_c.jpg");
        QVERIFY(m_fixture->waitUntilIdle());
        QVERIFY(!QFileInfo::exists(m_fixture->cacheFile("x_y_a.gif")));
        QVERIFY(!QFileInfo::exists(m_fixture->cacheFile("x_y_b.JPG")));
        QVERIFY(QFileInfo(m_fixture->cacheFile("x_y_c.jpg")).isFile());

        main.AddBitmap(filled(Qt::red), "x_y_d.png");
        QVERIFY(m_fixture->waitUntilIdle());
        QVERIFY(QFileInfo(m_fixture->cacheFile("x_y_d.png")).isFile());
    }

    void theStartUpStartsTheWorkerThatWritesTheCache() {
        m_fixture.reset();
        ContentServerFixture server;
        QVERIFY(server.start());
        QTemporaryDir root;
        // Built after the server and the directory, so it is destroyed before them.
        StartedApp app("DESKTOP 6.4", server.baseUrl(), server.probeUrl(), root.path());
        QTRY_COMPARE(countLogged("Worker Ready to Work"), 1);
        QCOMPARE(countLogged("worker state = running"), 1);

        app.main()->AddBitmap(filled(Qt::red), "2024_05_thumb.png");
        QTRY_VERIFY(!app.main()->WORKER_WORKING);
        QCOMPARE(storedColour(root.filePath("cache/cache/2024_05_thumb.png")), qRgb(255, 0, 0));
    }
};

QTEST_MAIN(tst_ImageQueue)
#include "tst_ImageQueue.moc"
