/*
 * Plays clips through a video player on a test window and checks what the window and the stream
 * report: loading, playing to the end, seeking, stalls, a missing file, clearing and odd picture
 * shapes. Each case builds its own Session, which joins the window to the hosted player, and polls
 * it with runUntil before it asserts. Clips come from one content server shared by the whole
 * class, or from a path on disk. A fault must be set on the server before the session that should
 * meet it is built. The ticker is put on virtual time before the first case, so long waits pass in
 * one call.
 */
#include "../platform/TestClips.h"
#include "ContentServerFixture.h"
#include "LogCapture.h"
#include "PlayerFixture.h"
#include "RunLoop.h"

#include "platform/Ticker.h"
#include "platform/VideoNode.h"
#include "platform/VideoPlane.h"
#include "platform/VideoPlanes.h"
#include "platform/VideoStream.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {
using RunLoop::runUntil;

Ticker& ticker() {
    return Ticker::instance();
}

// The result is in the parent's coordinates, so it can be compared with the bar's x(). Pointer
// calls need scene coordinates instead, which sceneRectOf gives.
QPointF centreOf(DisplayNode* node) {
    return node->mapToParent(node->contentBounds().center());
}
QRectF sceneRectOf(DisplayNode* node) {
    return node->mapRectToScene(node->contentBounds());
}

// A player of the server's video store on a window of the system given, hosted as the video screen does.
struct Session : PlayerWindow, HostedPlayer {
    // PlayerWindow is the first base, so the window is already built when HostedPlayer is handed
    // *this, and it is destroyed after the player.
    Session(QSize size, const QString& os, const QString& address, bool noBuffer = false)
        : PlayerWindow(size, os, Streams::Real), HostedPlayer(*this, address, noBuffer) {}

    // Looks first for a child named "video" and falls back to the stage's first plane, so the
    // cases need not know which of the two a system uses. The fallback needs at least one plane in
    // the list. The stream itself may be null, so callers that poll early test for that.
    VideoStream* currentStream() const {
        if (auto* view = static_cast<VideoNode*>(video->childByName("video")))
            return view->stream();
        return VideoPlanes::of(const_cast<Stage*>(&stage))->planes().first()->stream();
    }
    // A null stream counts as not playing, so this can be polled from the moment the session
    // exists.
    bool playingPastZero() {
        VideoStream* s = currentStream();
        return s && s->time() > 0.3;
    }
};
} // namespace

class tst_SimpleStageVideoStreaming : public QObject {
    Q_OBJECT
    ContentServerFixture server;

    QString clip(const QString& name) const { return server.videoStoreUrl() + name; }

private slots:
    void initTestCase() {
        ticker().useVirtualTime();
        QVERIFY(server.start());
    }
    // QtTest runs this after each case and data row, failed ones included, so a throttle or stall
    // cannot reach the next case.
    void cleanup() { QVERIFY(server.clearFaults()); }

    void playsAClipToItsEndAndAgainFromTheCover_data() {
        QTest::addColumn<QString>("os");
        QTest::newRow("desktop") << "DESKTOP";
        QTest::newRow("device") << "AND";
    }
    void playsAClipToItsEndAndAgainFromTheCover() {
        QFETCH(QString, os);
        Session session({800, 1000}, os, clip("clip2.mp4"));
        QVERIFY(runUntil([&] { return session.loaded == 1; }));
        QCOMPARE(session.video->VW, 800.0);
        // The area fills the window's width at 16:9: 800 * 9 / 16 = 450.
        QCOMPARE(session.video->VH, 450.0);
        const QFileInfo file(QStringLiteral(ZUV_BIN_DIR "/content-server-media/video/clip2.mp4"));
        QCOMPARE(session.video->FILE_SIZE, double(file.size()));
        QVERIFY(qAbs(session.video->movieTime - 3) < 0.1);
        // Taken once and used through the replay as well, so the later checks also rely on the
        // player keeping the same stream.
        VideoStream* stream = session.currentStream();
        QVERIFY(runUntil([&] { return !stream->frame().isNull() && session.playingPastZero(); }));
        QCOMPARE(stream->frame().width(), 800);

        // Dragged near the end, the head seeks there; the end rewinds, pauses and shows the cover.
        DisplayNode* head = session.controlPart("playHead");
        QPointF pointer = sceneRectOf(head).center();
        session.stage.pointerPress(pointer);
        const double barX = session.controlPart("backBar")->x();
        // BAR_WIDTH is in the controls' coordinates and the pointer in the scene's, hence the
        // mapping. At 0.85 of a clip of about 3 seconds the head lands near 2.55, which leaves a
        // short stretch to play before the end.
        const double target =
            session.controls()->mapToScene(QPointF(barX + 0.85 * session.video->BAR_WIDTH, 0)).x();
        // Moves by at most 10 a step; min() makes the last step land exactly on the target, which
        // also ends the loop.
        while (pointer.x() < target) {
            pointer.setX(std::min(target, pointer.x() + 10));
            session.stage.pointerMove(pointer);
        }
        ticker().advanceFrames(1);
        session.stage.pointerRelease(pointer);
        QVERIFY(runUntil([&] { return session.cover()->alpha() == 1; }));
        QVERIFY(runUntil([&] { return stream->time() < 0.1; }));

        // The press alone hides the cover; the next check follows without a frame or a release.
        session.stage.pointerPress(sceneRectOf(session.cover()).center());
        QCOMPARE(session.cover()->alpha(), 0.0);
        // The upper bound shows that the replay began at the start and not near the point sought
        // before.
        QVERIFY(runUntil([&] { return stream->time() > 0.3 && stream->time() < 2; }));
        QCOMPARE(session.loaded, 1);
    }

    void playsAStoredFileByItsPath() {
        // Declared before the session, so the folder is removed only after the player has gone.
        QTemporaryDir storage;
        // The space and the accented letter would expose a path that is handled as an encoded
        // address.
        QVERIFY(QDir().mkpath(storage.filePath("My Vidéos")));
        const QString stored = storage.filePath("My Vidéos/a clip.mp4");
        QVERIFY(QFile::copy(QStringLiteral(ZUV_BIN_DIR "/content-server-media/video/clip2.mp4"), stored));
        Session session({800, 1000}, "DESKTOP", stored, true);
        QVERIFY(runUntil([&] { return session.loaded == 1; }));
        // The count of loads also reaches 1 when the player gives up on a clip, so only the
        // absence of the warning shows that the file was really opened.
        QVERIFY(!session.child("VideoWarning"));
        QCOMPARE(session.video->FILE_SIZE, double(QFileInfo(stored).size()));
    }

    void stallShowsTheBufferingIconAndDataHidesItAgain() {
        LogCapture log;
        QVERIFY(server.setFault("video/clip3_high.mp4", "throttle", 90000));
        Session session({640, 1000}, "AND", clip("clip3_high.mp4"));
        // The three waits after this one must come in order: playing, stalled, playing again. Each
        // asks for one of the controls and the icon to be visible and the other hidden, so a
        // moment with both showing does not pass.
        QVERIFY(runUntil([&] { return session.loaded == 1; }));
        QVERIFY(
            runUntil([&] { return session.controls()->isVisible() && !session.bufferIcon()->isVisible(); }));
        QVERIFY(
            runUntil([&] { return session.bufferIcon()->isVisible() && !session.controls()->isVisible(); }));
        QVERIFY(
            runUntil([&] { return session.controls()->isVisible() && !session.bufferIcon()->isVisible(); }));
    }

    void desktopSeeksOnlyWithinTheLoadedPart() {
        LogCapture log;
        QVERIFY(server.setFault("video/clip4_high.mp4", "throttle", 120000));
        Session session({640, 1000}, "DESKTOP", clip("clip4_high.mp4"));
        QVERIFY(runUntil([&] { return session.loaded == 1; }));
        VideoStream* stream = session.currentStream();
        // The bar shows once the first picture has come.
        QVERIFY(runUntil([&] { return stream->bytesLoaded() > 0 && session.controls()->isVisible(); }));
        // The clip must still be partly loaded here, or the drag below would meet no limit.
        QVERIFY(stream->bytesLoaded() < stream->bytesTotal());

        DisplayNode* head = session.controlPart("playHead");
        QPointF pointer = sceneRectOf(head).center();
        session.stage.pointerPress(pointer);
        const double barX = session.controlPart("backBar")->x();
        const double barWidth = session.video->BAR_WIDTH;
        const double end = session.controls()->mapToScene(QPointF(barX + barWidth, 0)).x();
        while (pointer.x() < end) {
            pointer.setX(std::min(end, pointer.x() + 10));
            session.stage.pointerMove(pointer);
        }
        ticker().advanceFrames(1);
        // Read straight after the frame, with the pointer still held at the bar's end, so that it
        // matches the share the head was placed by.
        const double loaded = double(stream->bytesLoaded()) / double(stream->bytesTotal());
        QVERIFY(log.count("NAV POINT: ") > 0);
        QVERIFY(loaded < 0.9);
        // With half the bytes loaded, the head's centre would stand at barX + 0.5 * barWidth
        // although the pointer is at the far end.
        QVERIFY(qAbs(centreOf(head).x() - (barX + loaded * barWidth)) < 1e-6);
    }

    void missingFileIsNotFoundAndGivenUpAfterFifteenSeconds() {
        LogCapture log;
        Session session({640, 1000}, "DESKTOP", clip("no-such-clip.mp4"));
        QVERIFY(runUntil([&] { return log.count("STREAM NOT FOUND") == 1; }));
        QCOMPARE(session.loaded, 0);
        ticker().advance(15000);
        QCOMPARE(session.loaded, 1);
        QVERIFY(session.child("VideoWarning"));
        QCOMPARE(session.video->FILE_SIZE, 0.0);
    }

    void clearedAtAnyMomentActsNoMore_data() {
        QTest::addColumn<QString>("os");
        QTest::addColumn<QString>("moment");
        for (const char* os : {"DESKTOP", "IOS"})
            for (const char* moment : {"at once", "stalled", "loading", "playing"})
                QTest::addRow("%s %s", os, moment) << os << moment;
    }
    void clearedAtAnyMomentActsNoMore() {
        QFETCH(QString, os);
        QFETCH(QString, moment);
        LogCapture log;
        if (moment == "stalled")
            QVERIFY(server.setFault("video/clip1.mp4", "stall"));
        Session session({640, 1000}, os, clip("clip1.mp4"));
        // "at once" enters none of these branches and is cleared right after construction.
        // "stalled" and "loading" need only a stream to exist, while "playing" needs its time to
        // have moved on.
        if (moment == "stalled" || moment == "loading")
            QVERIFY(runUntil([&] { return session.currentStream() != nullptr; }));
        if (moment == "playing")
            QVERIFY(runUntil([&] { return session.playingPastZero(); }));
        // May be 0 or 1 depending on the moment, so the later check compares with this value and
        // not with a fixed number.
        const int loaded = session.loaded;
        session.video->goClear();
        // Emptied after goClear, so that only lines written by a cleared player can fail the
        // checks below.
        log.clear();
        QVERIFY(server.clearFaults());
        QCoreApplication::processEvents();
        // Longer than the 15000 after which a missing file is given up, so a timer left running
        // would fire within it.
        ticker().advance(20000);
        QCOMPARE(session.loaded, loaded);
        QVERIFY(log.lines().filter("TRYING TO LOAD").isEmpty());
        QVERIFY(log.lines().filter("STREAM NOT FOUND").isEmpty());
    }

    // The server chooses the video: no shape gives an area taller than the window or a frame larger
    // than that area, and a shape no real video has is shown as 16:9.
    void extremeVideoShapesKeepABoundedArea_data() {
        QTest::addColumn<QString>("os");
        QTest::addColumn<QSize>("shape");
        QTest::addColumn<double>("areaHeight");
        QTest::addColumn<bool>("letterboxed");
        for (const char* os : {"DESKTOP", "AND"}) {
            // Falls back to 16:9, 540 * 9 / 16 = 303.75; its own shape would ask for a height of
            // 540 * 2048.
            QTest::addRow("%s 2x4096", os) << os << QSize(2, 4096) << 540.0 * 9 / 16 << false;
            QTest::addRow("%s 16x4096", os) << os << QSize(16, 4096) << 540.0 * 9 / 16 << false;
            QTest::addRow("%s 4096x2", os) << os << QSize(4096, 2) << 540.0 * 9 / 16 << false;
            // Its own shape would give 540 * 4 = 2160, so the area stops at the window's height of
            // 960.
            QTest::addRow("%s 320x1280", os) << os << QSize(320, 1280) << 960.0 << true;
        }
    }
    void extremeVideoShapesKeepABoundedArea() {
        QFETCH(QString, os);
        QFETCH(QSize, shape);
        QFETCH(double, areaHeight);
        QFETCH(bool, letterboxed);
        QTemporaryDir dir;
        const QString file = dir.filePath("shape.mp4");
        QVERIFY2(TestClips::make(file, shape, 2), "ffmpeg could not make the test clip");
        Session session({540, 960}, os, file, true);
        QVERIFY(runUntil([&] { return session.loaded == 1; }));
        QVERIFY(!session.child("VideoWarning"));
        QCOMPARE(session.video->VW, 540.0);
        QCOMPARE(session.video->VH, areaHeight);
        VideoStream* stream = session.currentStream();
        QVERIFY(runUntil([&] { return !stream->frame().isNull() && session.playingPastZero(); }));
        const QImage frame = stream->frame();
        // A frame has whole pixels: 303.75 is rounded to 304.
        QCOMPARE(frame.size(), QSize(540, qRound(areaHeight)));
        // At 960 high the 320x1280 picture is 240 wide and covers x from 150 to 390, so x = 4 lies
        // in the left bar and x = 270 in the middle of the picture.
        if (letterboxed) {
            // Black bars at the sides, the picture in the middle.
            QCOMPARE(frame.pixelColor(4, frame.height() / 2), QColor(Qt::black));
            QVERIFY(frame.pixelColor(270, frame.height() / 2) != QColor(Qt::black));
        }
    }
};

QTEST_MAIN(tst_SimpleStageVideoStreaming)
#include "tst_SimpleStageVideoStreaming.moc"
