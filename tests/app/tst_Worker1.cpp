#include "platform/FileRoots.h"
#include "platform/Worker.h"
#include "platform/WorkerEvent.h"
#include "utilities/ImageCacheFolder.h"
#include "workers/SaveImageMessage.h"
#include "workers/Worker1.h"

#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QMutex>
#include <QTemporaryDir>
#include <QTest>

namespace {
QStringList logLines;
QMutex logMutex;

void captureLog(QtMsgType, const QMessageLogContext&, const QString& message) {
    QMutexLocker lock(&logMutex);
    logLines << message;
}

QStringList capturedLog() {
    QMutexLocker lock(&logMutex);
    return logLines;
}

QImage filled(QColor color, int width = 36, int height = 20) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

QVariantMap saveImage(const QImage& image, const QString& key) {
    QByteArray pixels;
    SaveImageMessage::copyPixels(image, pixels);
    return SaveImageMessage::command(pixels, image.width(), image.height(), key);
}
} // namespace

class tst_Worker1 : public QObject {
    Q_OBJECT
    QTemporaryDir m_root;
    Worker* m_worker = nullptr;
    QStringList m_answers;

    QString cacheFolder() const { return FileRoots::cachePath("cache"); }
    QStringList cacheFiles() const {
        return QDir(cacheFolder()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }
    void send(const QVariantMap& command) { m_worker->postMessage(command); }
    bool waitForAnswers(int count) {
        return QTest::qWaitFor([&] { return m_answers.size() >= count; }, 10000);
    }

private slots:
    void initTestCase() {
        QVERIFY(m_root.isValid());
        FileRoots::setCacheFolder(m_root.path());
        qInstallMessageHandler(captureLog);
    }

    void init() {
        QDir(cacheFolder()).removeRecursively();
        m_answers.clear();
        {
            QMutexLocker lock(&logMutex);
            logLines.clear();
        }
        m_worker = new Worker(std::make_unique<Worker1>(), this);
        m_worker->addEventListener(WorkerEvent::MESSAGE, this, [this](Event& e) {
            const QVariantMap& message = static_cast<WorkerEvent&>(e).message();
            QVERIFY(SaveImageMessage::isProgress(message));
            m_answers << SaveImageMessage::progressKey(message);
        });
        m_worker->start();
    }

    void cleanup() {
        delete m_worker;
        m_worker = nullptr;
    }

    void everyCommandIsAnsweredAndOnlyJpgAndPngAreWritten() {
        const QStringList keys = {"2020_05_a.jpg", "x.JPG", "2020_05_b.png", "y.jpeg", "z.gif",
                                  "no_extension",  "..",    "c.jpg.png"};
        for (const QString& key : keys)
            send(saveImage(filled(Qt::darkCyan), key));
        QVERIFY(waitForAnswers(keys.size()));
        QCOMPARE(m_answers, keys);

        QStringList written = cacheFiles();
        written.sort();
        QCOMPARE(written, QStringList({"2020_05_a.jpg", "2020_05_b.png", "c.jpg.png"}));
        QCOMPARE(QImageReader(cacheFolder() + "/2020_05_a.jpg").format(), QByteArray("jpeg"));
        QCOMPARE(QImageReader(cacheFolder() + "/2020_05_b.png").format(), QByteArray("png"));
        QCOMPARE(QImageReader(cacheFolder() + "/c.jpg.png").format(), QByteArray("png"));

        const QStringList log = capturedLog();
        for (const QString& key : keys)
            QVERIFY2(log.contains("WORKER SAVING: " + key), qPrintable(key));
        for (const QString& extension : {"JPG", "jpeg", "gif", "no_extension", ""})
            QVERIFY2(log.contains("Unknow extension: " + extension), qPrintable(extension));
    }

    void aSecondWriteReplacesTheFileWhole() {
        send(saveImage(filled(Qt::red), "k.png"));
        send(saveImage(filled(Qt::blue, 50, 30), "k.png"));
        QVERIFY(waitForAnswers(2));
        const QImage stored(cacheFolder() + "/k.png");
        QCOMPARE(stored.size(), QSize(50, 30));
        QCOMPARE(stored.pixel(10, 10), qRgb(0, 0, 255));
        QCOMPARE(cacheFiles(), QStringList{"k.png"}); // no temporary file left behind
    }

    void aCommandThatCannotBeWrittenIsAnsweredToo() {
        QVERIFY(QDir().mkpath(cacheFolder() + "/taken.jpg")); // a folder where the file should go
        QByteArray tooShort(10, '\0');
        send(SaveImageMessage::command(tooShort, 36, 20, "short.jpg"));
        send(saveImage(filled(Qt::green), "taken.jpg"));
        send(saveImage(filled(Qt::green), "after.jpg"));
        QVERIFY(waitForAnswers(3));
        QCOMPARE(m_answers, QStringList({"short.jpg", "taken.jpg", "after.jpg"}));
        QVERIFY(!QFileInfo::exists(cacheFolder() + "/short.jpg"));
        QVERIFY(QFileInfo(cacheFolder() + "/after.jpg").isFile());
    }
};

QTEST_GUILESS_MAIN(tst_Worker1)
#include "tst_Worker1.moc"
