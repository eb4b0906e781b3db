/*
 * Runs Worker1 inside a platform Worker and checks what a save-picture command leaves behind: a
 * file in the cache folder, an answer and log lines. A fresh worker is started for each test, and
 * its listener gathers the keys of the answers in m_answers. Tests post commands with send() and
 * wait in waitForAnswers() before looking at the disk, since the answer marks the end of a
 * command. The cache folder is a process-wide setting, held under m_root except while one test
 * points it at a small volume.
 */
#include "LogCapture.h"
#include "SmallVolume.h"
#include "platform/FileOps.h"
#include "platform/FileRoots.h"
#include "platform/Worker.h"
#include "platform/WorkerEvent.h"
#include "utilities/ImageCacheFolder.h"
#include "workers/SaveImageMessage.h"
#include "workers/Worker1.h"

#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {
QImage filled(QColor color, int width = 36, int height = 20) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// The command carries bare pixel bytes, so width and height travel beside them.
QVariantMap saveImage(const QImage& image, const QString& key) {
    QByteArray pixels;
    SaveImageMessage::copyPixels(image, pixels);
    return SaveImageMessage::command(pixels, image.width(), image.height(), key);
}
} // namespace

class tst_Worker1 : public QObject {
    Q_OBJECT
    std::unique_ptr<LogCapture> m_log;
    QTemporaryDir m_root;
    Worker* m_worker = nullptr;
    // Keys in the order the answers came, so comparing the whole list checks order and duplicates
    // too.
    QStringList m_answers;

    QString cacheFolder() const { return FileRoots::cachePath("cache"); }
    // Hidden and system files are listed as well, so a temporary file left by a write shows up in
    // the comparisons.
    QStringList cacheFiles() const {
        return QDir(cacheFolder()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }
    void send(const QVariantMap& command) { m_worker->postMessage(command); }
    // True once at least this many answers are in, false after 10 seconds. Waiting runs the event
    // loop, which the answers need to arrive.
    bool waitForAnswers(int count) {
        return QTest::qWaitFor([&] { return m_answers.size() >= count; }, 10000);
    }

private slots:
    void initTestCase() {
        QVERIFY(m_root.isValid());
        FileRoots::setCacheFolder(m_root.path());
    }

    void init() {
        QDir(cacheFolder()).removeRecursively();
        m_answers.clear();
        m_log.reset(); // before the next one takes over the log
        m_log = std::make_unique<LogCapture>();
        m_worker = new Worker(std::make_unique<Worker1>(), this);
        m_worker->addEventListener(WorkerEvent::MESSAGE, this, [this](Event& e) {
            const QVariantMap& message = static_cast<WorkerEvent&>(e).message();
            // A failed check returns from this lambda only: the test is marked as failed, but its
            // key is not added and the wait runs out.
            QVERIFY(SaveImageMessage::isProgress(message));
            m_answers << SaveImageMessage::progressKey(message);
        });
        m_worker->start();
    }

    void cleanup() {
        // The parent lives through all the tests, so without this each worker would stay until the
        // very end.
        delete m_worker;
        m_worker = nullptr;
    }

    // The extension is what follows the last dot, compared with case: "c.jpg.png" is written as
    // PNG, "x.JPG" is refused, ".." has an empty extension, and a key without a dot counts as its
    // own extension.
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

        const QStringList log = m_log->lines();
        for (const QString& key : keys)
            QVERIFY2(log.contains("WORKER SAVING: " + key), qPrintable(key));
        for (const QString& extension : QStringList{"JPG", "jpeg", "gif", "no_extension", ""})
            QVERIFY2(log.contains("Unknow extension: " + extension), qPrintable(extension));
    }

    void aSecondWriteReplacesTheFileWhole() {
        // PNG keeps colours exactly, so one pixel can be compared below; the differing sizes show
        // which write won.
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
        // A picture of 36 by 20 at four bytes a pixel takes 2880 bytes, so ten cannot fill it.
        QByteArray tooShort(10, '\0');
        send(SaveImageMessage::command(tooShort, 36, 20, "short.jpg"));
        send(saveImage(filled(Qt::green), "taken.jpg"));
        // A good command comes last to show that the worker goes on after two failures.
        send(saveImage(filled(Qt::green), "after.jpg"));
        QVERIFY(waitForAnswers(3));
        QCOMPARE(m_answers, QStringList({"short.jpg", "taken.jpg", "after.jpg"}));
        QVERIFY(!QFileInfo::exists(cacheFolder() + "/short.jpg"));
        QVERIFY(QFileInfo(cacheFolder() + "/after.jpg").isFile());
    }

    // A picture that does not fit on the disk leaves no file, neither empty nor cut, and is answered.
    void aCachePictureThatDoesNotFitLeavesNoFile() {
        SmallVolume volume(8 * 1024);
        if (!volume.isMounted())
            QSKIP(qPrintable(volume.whyNot()));
        FileRoots::setCacheFolder(volume.path());
        // 4 KB left; the picture takes more, and less than the 16 KB a file buffers before writing.
        QVERIFY(FileOps::write(volume.filePath("filler"), QByteArray(4096, 'f')));
        // An uneven pattern, as a plain colour would compress to almost nothing; at three colour
        // bytes a pixel it is 6000 bytes before compression.
        QImage noise(50, 40, QImage::Format_ARGB32);
        for (int y = 0; y < noise.height(); ++y)
            for (int x = 0; x < noise.width(); ++x)
                noise.setPixel(x, y, qRgb((x * 97 + y * 31) % 256, (x * y) % 256, (x + y * 13) % 256));
        send(saveImage(noise, "noise.png"));
        // The result is kept until the cache folder is set back: a failing QVERIFY returns at once
        // and would leave later tests on the small volume.
        const bool answered = waitForAnswers(1);
        FileRoots::setCacheFolder(m_root.path());
        QVERIFY(answered);
        QCOMPARE(QDir(volume.filePath("cache")).entryList(QDir::Files | QDir::Hidden), QStringList());
        QCOMPARE(m_log->count("WORKER WRITE FAILED: "), 1);
    }
};

QTEST_GUILESS_MAIN(tst_Worker1)
#include "tst_Worker1.moc"
