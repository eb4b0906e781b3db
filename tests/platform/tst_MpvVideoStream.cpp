/*
 * Plays short files through MpvVideoStream and checks what it reports, in which order and how
 * often. initTestCase makes one clip that most of the tests share, and a test attaches a Reports
 * recorder to its own stream before it calls play(). Reports come from the event loop and not from
 * inside play(), so the tests wait with the QTRY macros, which keep events running until a report
 * or a property shows the expected state. Qt Test runs the slots in the order they are declared,
 * and the check of library loading depends on coming first.
 */
#include "TestClips.h"

#include "platform/MpvLibrary.h"
#include "platform/MpvVideoStream.h"
#include "platform/VideoConnection.h"
#include "platform/VideoErrorEvent.h"
#include "platform/VideoNode.h"

#include <QFile>
#include <QGraphicsScene>
#include <QPainter>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {
using Code = VideoStatusEvent::Code;
// An upper bound, not a delay: a QTRY macro goes on as soon as its condition holds.
constexpr int WAIT_MS = 10000;

// Everything a stream reports, in order: status names, "metadata D WxH", "asyncError ..." and "ioError N".
struct Reports {
    // A metadata report adds just the word "metadata" here; its values go to metaData at the same
    // index as their turn.
    QStringList all;
    QList<VideoMetaData> metaData;
    // Stays -1 until metadata has come, so it can't be mistaken for the size of an empty file.
    qint64 totalAtMetaData = -1;

    // The callbacks hold the address of this recorder, so it must not be copied or moved while the
    // stream can still report.
    explicit Reports(VideoStream& stream) {
        stream.addEventListener(VideoStatusEvent::STATUS, this, [this](Event& event) {
            all << VideoStatusEvent::codeName(static_cast<VideoStatusEvent&>(event).code());
        });
        for (const QString& type : {VideoErrorEvent::ASYNC_ERROR, VideoErrorEvent::IO_ERROR})
            stream.addEventListener(type, this, [this, type](Event& event) {
                // The type comes first and the number after it, which is what lets hasError()
                // match by prefix.
                all << QStringLiteral("%1 %2").arg(type).arg(static_cast<VideoErrorEvent&>(event).errorId());
            });
        stream.setMetaDataCallback([this, &stream](const VideoMetaData& data) {
            metaData << data;
            // Read inside the callback, because the total must be known by the time a metadata
            // listener asks for it.
            totalAtMetaData = stream.bytesTotal();
            all << QStringLiteral("metadata");
        });
    }
    bool has(Code code) const { return all.contains(VideoStatusEvent::codeName(code)); }
    int count(Code code) const { return all.count(VideoStatusEvent::codeName(code)); }
    // Compares the beginning of an entry, since the error number after the type is not fixed by
    // these tests.
    bool hasError(const QString& type) const {
        return std::any_of(all.begin(), all.end(), [&](const QString& r) { return r.startsWith(type); });
    }
};
} // namespace

class tst_MpvVideoStream : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Lies in dir, which deletes its content when the test object is destroyed.
    QString clip;

private slots:
    void initTestCase() {
        QVERIFY(dir.isValid());
        clip = dir.filePath("clip.mp4");
        // Later tests count on these numbers: the metadata check on 320, 180 and 2, the seeks to
        // 1.5 and 1.8 on a length of two seconds.
        QVERIFY2(TestClips::make(clip, {320, 180}, 2), "ffmpeg could not make the test clip");
    }

    // Runs first: the process maps the video library only once a player is made.
    void theVideoLibraryIsLoadedByTheFirstPlayer() {
        // Holds only while no player has been made in this process, so a test that makes one must
        // not be placed above this.
        QVERIFY(!MpvLibrary::isLoaded());
        MpvVideoStream stream;
        QVERIFY(MpvLibrary::isLoaded());
        QVERIFY(MpvLibrary::resolve("mpv_create"));
        QVERIFY(!MpvLibrary::resolve("mpv_no_such_function"));
    }

    void playsALocalFileWithItsReportsInOrder() {
        MpvVideoStream stream;
        Reports reports(stream);
        stream.play(clip);
        QVERIFY2(reports.all.isEmpty(), "nothing is reported during the call that starts playing");
        QTRY_VERIFY_WITH_TIMEOUT(reports.has(Code::BufferFull), WAIT_MS);
        // The wait for BufferFull makes sure both entries are there; what comes after the first
        // two is left open.
        QCOMPARE(reports.all.mid(0, 2), QStringList({"playbackStarted", "metadata"}));
        QCOMPARE(reports.metaData.size(), 1);
        QCOMPARE(reports.metaData[0].width, 320);
        QCOMPARE(reports.metaData[0].height, 180);
        // The container may round the length to whole frames, so a tenth of a second is allowed.
        QVERIFY(qAbs(reports.metaData[0].duration - 2) < 0.1);
        QCOMPARE(reports.totalAtMetaData, QFile(clip).size());
        QCOMPARE(stream.bytesTotal(), QFile(clip).size());
        // A local file counts as loaded completely once its size is known.
        QCOMPARE(stream.bytesLoaded(), stream.bytesTotal());
        QTRY_VERIFY_WITH_TIMEOUT(stream.time() > 0.2, WAIT_MS);
    }

    void pausesResumesAndSeeks() {
        MpvVideoStream stream;
        Reports reports(stream);
        stream.play(clip);
        QTRY_VERIFY_WITH_TIMEOUT(reports.has(Code::BufferFull), WAIT_MS);
        stream.pause();
        // Pausing comes before the seek so that the time stands still at 1.5; in a running clip it
        // could pass the 0.05 window between two looks.
        QTRY_VERIFY_WITH_TIMEOUT(reports.has(Code::Paused), WAIT_MS);
        stream.seek(1.5);
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(stream.time() - 1.5) < 0.05, WAIT_MS);
        stream.resume();
        // Beyond the sought 1.5 by more than the window above, so it is reached by playing on and
        // not by the seek alone.
        QTRY_VERIFY_WITH_TIMEOUT(stream.time() > 1.6, WAIT_MS);
        QCOMPARE(reports.count(Code::Paused), 1);
    }

    void reportsTheEndOnceAndPlaysAgainAfterASeekToTheStart() {
        MpvVideoStream stream;
        Reports reports(stream);
        stream.play(clip);
        QTRY_VERIFY_WITH_TIMEOUT(reports.has(Code::BufferFull), WAIT_MS);
        // Leaves 0.2 seconds to play, so the end comes soon without a wait for the whole clip.
        stream.seek(1.8);
        QTRY_VERIFY_WITH_TIMEOUT(reports.has(Code::PlaybackStopped), WAIT_MS);
        // No pause() was called: reaching the end reports Paused as well. Counting after this wait
        // also catches a second stop reported in between.
        QTRY_VERIFY_WITH_TIMEOUT(reports.has(Code::Paused), WAIT_MS);
        QCOMPARE(reports.count(Code::PlaybackStopped), 1);
        stream.seek(0);
        stream.resume();
        // Below 1 shows that the seek left the end of the clip, above 0 that playing has started
        // again.
        QTRY_VERIFY_WITH_TIMEOUT(stream.time() > 0 && stream.time() < 1, WAIT_MS);
        stream.seek(1.8);
        // The count includes the first end, so 2 means that the replay reported its own end
        // exactly once.
        QTRY_COMPARE_WITH_TIMEOUT(reports.count(Code::PlaybackStopped), 2, WAIT_MS);
    }

    void playsAFileAddressWithEscapedBlanks() {
        const QString spaced = dir.filePath("a clip with blanks.mp4");
        // QFile::copy refuses to overwrite, so a copy that is already there is accepted too.
        QVERIFY(QFile::copy(clip, spaced) || QFile::exists(spaced));
        const QString address = QUrl::fromLocalFile(spaced).toString(QUrl::FullyEncoded);
        // Makes sure the address really has escapes; with plain blanks the test would pass without
        // trying their decoding.
        QVERIFY(address.contains("%20"));
        MpvVideoStream stream;
        Reports reports(stream);
        stream.play(address);
        QTRY_COMPARE_WITH_TIMEOUT(reports.metaData.size(), 1, WAIT_MS);
    }

    void reportsAMissingFileAsNotFound() {
        MpvVideoStream stream;
        Reports reports(stream);
        stream.play(dir.filePath("missing.mp4"));
        QTRY_VERIFY_WITH_TIMEOUT(reports.has(Code::StreamNotFound), WAIT_MS);
        // The whole list is compared: a missing file must give neither a start nor an error beside
        // this status.
        QCOMPARE(reports.all, QStringList({"streamNotFound"}));
    }

    // libmpv opens other sources by an address's prefix: generated pictures, devices, parts of files.
    void playsOnlyWebAddressesFileAddressesAndPaths_data() {
        QTest::addColumn<QString>("address");
        QTest::newRow("generated by libavformat") << "av://lavfi:testsrc=duration=1";
        QTest::newRow("generated by a filter") << "lavfi://testsrc=duration=1";
        // Names the existing clip, so a refusal can't come from a missing file but must come from
        // the prefix.
        QTest::newRow("an edit list of local files") << "edl://" + clip;
        QTest::newRow("a file descriptor") << "fd://0";
    }
    void playsOnlyWebAddressesFileAddressesAndPaths() {
        QFETCH(QString, address);
        MpvVideoStream stream;
        Reports reports(stream);
        MpvVideoStream closedAtOnce;
        Reports none(closedAtOnce);
        // This stream starts before the other, so when the other has its report, one left over
        // from here should have shown up as well.
        closedAtOnce.play(address);
        closedAtOnce.close();
        stream.play(address);
        // A refused address is reported later too, as with a file that plays, and not from inside
        // play().
        QCOMPARE(reports.all, QStringList());
        QTRY_VERIFY_WITH_TIMEOUT(reports.has(Code::StreamNotFound), WAIT_MS);
        QCOMPARE(reports.all, QStringList({"streamNotFound"}));
        QCOMPARE(none.all, QStringList());
    }

    void reportsAFileThatIsNoVideoAsAnInputOutputError() {
        const QString text = dir.filePath("text.mp4");
        QFile file(text);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a video\n");
        // Closing writes the buffered text to disk before the stream opens the file.
        file.close();
        MpvVideoStream stream;
        Reports reports(stream);
        stream.play(text);
        // The file exists, so it is not StreamNotFound; the name ends in mp4, but the content
        // can't be opened as video.
        QTRY_VERIFY_WITH_TIMEOUT(reports.hasError(VideoErrorEvent::IO_ERROR), WAIT_MS);
        QVERIFY(reports.metaData.isEmpty());
    }

    void reportsARefusedRequestAsAnAsynchronousError() {
        MpvVideoStream stream;
        Reports reports(stream);
        // Nothing has been played, so there is no file to seek in and the request is refused.
        stream.seek(3);
        QTRY_VERIFY_WITH_TIMEOUT(reports.hasError(VideoErrorEvent::ASYNC_ERROR), WAIT_MS);
    }

    void keepsTheVolumeBetweenZeroAndOne() {
        MpvVideoStream stream;
        Reports reports(stream);
        stream.setVolume(0.25);
        QCOMPARE(stream.volume(), 0.25);
        // Values outside the range are clamped and not ignored: 1.5 reads back as 1 and -1 as 0,
        // while an ignored call would leave 0.25.
        stream.setVolume(1.5);
        QCOMPARE(stream.volume(), 1.0);
        stream.setVolume(-1);
        QCOMPARE(stream.volume(), 0.0);
        stream.play(clip);
        QTRY_VERIFY_WITH_TIMEOUT(reports.has(Code::BufferFull), WAIT_MS);
        // The volumes were set before a file was opened, and none of them may come back as a
        // refused request.
        QVERIFY(!reports.hasError(VideoErrorEvent::ASYNC_ERROR));
    }

    void drawsFramesAtTheSizeOfItsView() {
        QGraphicsScene scene;
        auto* view = new VideoNode;
        // The scene owns the view from here on and deletes it.
        scene.addItem(view);
        view->setSize(160, 90);
        MpvVideoStream stream;
        view->attachStream(&stream);
        stream.play(clip);
        QTRY_VERIFY_WITH_TIMEOUT(!stream.frame().isNull(), WAIT_MS);
        // Half the clip's 320 by 180: the frame is made at the size of the view, not of the video.
        QCOMPARE(stream.frame().size(), QSize(160, 90));
        // The test picture is colourful everywhere: a drawn frame is not black.
        QImage shown(160, 90, QImage::Format_RGB32);
        // A new QImage has undefined pixels; black gives a known ground on which a drawn frame
        // shows.
        shown.fill(Qt::black);
        QPainter painter(&shown);
        scene.render(&painter, QRectF(0, 0, 160, 90), QRectF(0, 0, 160, 90));
        painter.end();
        QVERIFY(shown.pixelColor(80, 45) != QColor(Qt::black));

        // After clear() the same rendering must leave the black ground untouched.
        view->clear();
        shown.fill(Qt::black);
        painter.begin(&shown);
        scene.render(&painter, QRectF(0, 0, 160, 90), QRectF(0, 0, 160, 90));
        painter.end();
        QCOMPARE(shown.pixelColor(80, 45), QColor(Qt::black));
    }

    void closedStreamReportsNothingMoreOfItsFile() {
        MpvVideoStream stream;
        Reports reports(stream);
        stream.play(clip);
        // Comes before the event loop has run, so reports of the first start may still be waiting.
        stream.close();
        // A second file played afterwards reports only its own start.
        stream.play(clip);
        QTRY_VERIFY_WITH_TIMEOUT(reports.has(Code::BufferFull), WAIT_MS);
        // A report surviving from the closed start would make this 2.
        QCOMPARE(reports.count(Code::PlaybackStarted), 1);
        QCOMPARE(reports.metaData.size(), 1);
    }

    void aListenerMayDisposeOfOrDeleteTheStream() {
        MpvVideoStream disposed;
        Reports reports(disposed);
        // Disposes of the stream from within its first status, so the metadata that normally
        // follows must not arrive.
        disposed.addEventListener(VideoStatusEvent::STATUS, this, [&](Event&) { disposed.dispose(); });
        disposed.play(clip);
        QTRY_VERIFY_WITH_TIMEOUT(!reports.all.isEmpty(), WAIT_MS);
        QCOMPARE(reports.all, QStringList({"playbackStarted"}));

        QPointer<MpvVideoStream> deleted(new MpvVideoStream);
        // Deletes the sender while it is sending, so the stream must not touch its own members
        // after a listener returns. The QPointer turns null when the object is gone.
        deleted->addEventListener(VideoStatusEvent::STATUS, this, [&](Event&) { delete deleted.data(); });
        deleted->play(clip);
        QTRY_VERIFY_WITH_TIMEOUT(deleted.isNull(), WAIT_MS);
    }

    void connectionMakesStreamsOnlyWhileOpenAndClosesThem() {
        VideoConnection connection;
        QVERIFY(!connection.createStream(this));
        connection.connectToNoServer();
        QVERIFY(connection.connected());
        // The unique_ptr owns the stream, so no other object is passed that might claim it.
        std::unique_ptr<VideoStream> stream(connection.createStream(nullptr));
        QVERIFY(stream);
        Reports reports(*stream);
        stream->play(clip);
        QTRY_VERIFY_WITH_TIMEOUT(reports.has(Code::BufferFull), WAIT_MS);
        connection.close();
        QVERIFY(!connection.connected());
        // Closing the connection has closed its stream, which drops its size to 0, but the object
        // itself is still there to be asked.
        QCOMPARE(stream->bytesTotal(), 0);
    }
};

QTEST_MAIN(tst_MpvVideoStream)
#include "tst_MpvVideoStream.moc"
