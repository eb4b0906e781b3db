/*
 * Tests a video player by feeding its stream double with metadata, status codes and playing times,
 * then checking the calls the stream recorded, the log lines and the geometry of the player's
 * parts. A test builds a PlayerWindow for one system, then the player, and metadata sent to the
 * stream brings the player to its loaded state with a control bar. On DESKTOP the stream comes
 * only after the event loop has run, so reachStream stands between the player and the first use of
 * the stream, while AND and IOS have it at once. A LogCapture has to be made before the player to
 * catch what is logged while the player is built. Time is virtual and moves with the shared
 * ticker, so a test sets the stream's state first and then advances by frames or milliseconds.
 */
#include "LogCapture.h"
#include "PlayerFixture.h"

#include "platform/DeviceVolume.h"
#include "platform/Ticker.h"
#include "platform/Timer.h"
#include "platform/VideoNode.h"
#include "platform/VideoPlane.h"
#include "platform/VideoPlanes.h"

#include <QTest>

namespace {
using G = GlobalVarContainer;
using Code = VideoStatusEvent::Code;

Ticker& ticker() {
    return Ticker::instance();
}

// Scene coordinates are what pointerPress and pointerRelease on the stage work with, so a node's
// rectangle is mapped here before it is touched.
QRectF sceneRectOf(DisplayNode* node) {
    return node->mapRectToScene(node->contentBounds());
}

// Where the centre of what a node shows lies in its parent.
QPointF centreOf(DisplayNode* node) {
    return node->mapToParent(node->contentBounds().center());
}
// The result lies in the control bar's own coordinates, the same ones as backBar's x, so the two
// can be compared without mapping.
double headX(HostedPlayer& player) {
    return centreOf(player.controlPart("playHead")).x();
}

// Takes the number after the first blank of the last recorded call, so "seek 50" gives 50. Without
// a seek the result is -1, which is outside the 0 to 100 seconds the tests expect and so fails
// their comparison.
double lastSeek(const VideoStreamDouble& stream) {
    const QStringList seeks = stream.callsOf("seek");
    return seeks.isEmpty() ? -1 : seeks.last().section(' ', 1).toDouble();
}

// The list of planes must not be empty, as first() requires an element. Tests that also run on
// DESKTOP call this for the other systems only, because the desktop shows its picture through a
// VideoNode.
VideoPlane* plane(PlayerWindow& window) {
    return VideoPlanes::of(&window.stage)->planes().first();
}

// Waits for the desktop's availability report, after which the stream exists.
void reachStream(PlayerWindow& window) {
    QTRY_VERIFY(window.stream);
}

// The sizes are set before the metadata goes out, because the player takes its FILE_SIZE from the
// stream when the metadata arrives. Loaded equals total here, so a test about a partly loaded file
// has to lower loaded afterwards.
void sendMetaData(PlayerWindow& window, double duration, int width, int height, qint64 total = 1000000) {
    window.stream->total = total;
    window.stream->loaded = total;
    window.stream->sendMetaData(duration, width, height);
}

// A player past its metadata with playback started.
void startPlaying(PlayerWindow& window, HostedPlayer& player, double duration = 100) {
    // Needed for DESKTOP, where window.stream is still null at this point. On the other systems
    // the condition already holds and nothing is waited for.
    reachStream(window);
    window.stream->sendStatus(Code::PlaybackStarted);
    sendMetaData(window, duration, 1280, 720);
    QCOMPARE(player.loaded, 1);
}

// Presses the play head, moves the pointer to a fraction of the track in small steps and runs a frame.
void dragHeadTo(PlayerWindow& window, HostedPlayer& player, double fraction) {
    // The head is left pressed on return, so later frames go on seeking until releaseHead or a
    // pointer leave ends the drag.
    DisplayNode* head = player.controlPart("playHead");
    QPointF pointer = sceneRectOf(head).center();
    window.stage.pointerPress(pointer);
    const double barX = player.controlPart("backBar")->x();
    // The target is worked out in the control bar's coordinates and mapped to the scene. With a
    // track of 791.1 starting at 98.8875, a fraction of 0.5 gives 494.4375 in the bar.
    const QPointF target =
        player.controls()->mapToScene(QPointF(barX + fraction * player.video->BAR_WIDTH, 0));
    // A step is at most 10 pixels and the last one is cut to the rest, so the loop cannot
    // overshoot. From the left end to the middle of a 791.1 track there are 395.55 pixels, which
    // makes 39 steps of 10 and one of 5.55.
    while (qAbs(pointer.x() - target.x()) > 0.5) {
        pointer.setX(pointer.x() + std::clamp(target.x() - pointer.x(), -10.0, 10.0));
        window.stage.pointerMove(pointer);
    }
    // Seeking happens on a frame and not on the pointer move, so without this frame no seek would
    // be recorded yet.
    ticker().advanceFrames(1);
}

// Releases where the head is now and not where the pointer last was. The two differ when the head
// has been held back, as at the loaded part on the desktop.
void releaseHead(PlayerWindow& window, HostedPlayer& player) {
    window.stage.pointerRelease(sceneRectOf(player.controlPart("playHead")).center());
}
} // namespace

// Qt Test runs the private slots in the order they are declared and feeds a test from the function
// of the same name ending in _data, so the two must be renamed together. The tests share no
// members, but the ticker and DeviceVolume are single instances for the whole run, so a test that
// changes the device volume has to put it back.
class tst_SimpleStageVideo : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the other slots. With virtual time a test can pass the 15 second limit in
    // one call instead of waiting for it.
    void initTestCase() { ticker().useVirtualTime(); }

    void addressKeepsEverythingButBlanks_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("played");
        QTest::newRow("two blanks") << "http://127.0.0.1/a b c.mp4"
                                    << "http://127.0.0.1/a%20b%20c.mp4";
        // A full URL encoding would change some of these characters, for instance the existing %2F
        // into %252F. Only blanks may be replaced, so this address has to come through as it is.
        QTest::newRow("other characters") << "http://127.0.0.1/x+y%2F?q=1&r=é"
                                          << "http://127.0.0.1/x+y%2F?q=1&r=é";
        QTest::newRow("local file") << "file:///data/My Videos/v.mp4"
                                    << "file:///data/My%20Videos/v.mp4";
        // A downloaded video is known by the path of its stored file.
        QTest::newRow("stored file") << "/data/My Videos/v.mp4"
                                     << "file:///data/My%20Videos/v.mp4";
    }
    void addressKeepsEverythingButBlanks() {
        QFETCH(QString, address);
        QFETCH(QString, played);
        PlayerWindow window({1080, 1920}, "AND");
        HostedPlayer player(window, address);
        // Comparing the whole list also proves that play was called exactly once.
        QCOMPARE(window.stream->callsOf("play"), QStringList({"play " + played}));
    }

    void desktopStartsOnlyAtTheAvailabilityReport() {
        PlayerWindow window({800, 600}, "DESKTOP");
        LogCapture log;
        HostedPlayer player(window);
        // The event loop has not run since the player was built, so the report cannot have been
        // delivered. This check must stay ahead of reachStream, which lets the loop run.
        QCOMPARE(window.streamsMade, 0);
        reachStream(window);
        QVERIFY(log.lines().contains("VIDEO PLANES AVAILABLE"));
        QCOMPARE(window.stream->callsOf("play").size(), 1);
        // The cast is unchecked but keeps a null pointer null, so the QVERIFY below still catches
        // a missing child. It has to come before the first use of view.
        auto* view = static_cast<VideoNode*>(player.video->childByName("video"));
        QVERIFY(view);
        QCOMPARE(view->pos(), QPointF(0, HostedPlayer::HH));
        QCOMPARE(view->stream(), window.stream);
    }

    void metaDataAtFourteenSecondsStartsNormally_data() {
        QTest::addColumn<QString>("os");
        QTest::newRow("desktop") << "DESKTOP";
        QTest::newRow("device") << "AND";
    }
    void metaDataAtFourteenSecondsStartsNormally() {
        QFETCH(QString, os);
        PlayerWindow window({800, 600}, os);
        LogCapture log;
        HostedPlayer player(window);
        reachStream(window);
        // Fourteen ticks of one second pass, one short of the tick that gives the warning.
        ticker().advance(14000);
        sendMetaData(window, 30, 1280, 720, 5000);
        QCOMPARE(player.loaded, 1);
        QCOMPARE(player.video->FILE_SIZE, 5000.0);
        QCOMPARE(player.video->movieTime, 30.0);
        // Were the countdown still running, these ten seconds would reach the fifteenth tick. The
        // log count below stays at 14 and loaded stays at 1, which shows that the metadata stopped
        // it.
        ticker().advance(10000);
        QCOMPARE(player.loaded, 1);
        QCOMPARE(log.count("TRYING TO LOAD "), 14);
        QVERIFY(!player.child("VideoWarning"));
        QVERIFY(player.controls());
    }

    void noMetaDataByTheFifteenthTickGivesTheWarning_data() {
        QTest::addColumn<QString>("os");
        QTest::newRow("desktop") << "DESKTOP";
        QTest::newRow("android") << "AND";
        QTest::newRow("ios") << "IOS";
    }
    void noMetaDataByTheFifteenthTickGivesTheWarning() {
        QFETCH(QString, os);
        PlayerWindow window({800, 600}, os);
        LogCapture log;
        HostedPlayer player(window, "http://127.0.0.1/a b.mp4");
        reachStream(window);
        // Started playback does not count as loaded. Without metadata the countdown goes on.
        window.stream->sendStatus(Code::PlaybackStarted);
        // Stops one millisecond short of the limit: 14 ticks have passed and loaded is still 0.
        // The single millisecond after it brings the fifteenth tick, so the pair of calls pins the
        // limit exactly.
        ticker().advance(14999);
        QCOMPARE(player.loaded, 0);
        ticker().advance(1);
        QCOMPARE(player.loaded, 1);
        QCOMPARE(log.count("TRYING TO LOAD "), 15);
        // The seconds in the message count up from 1 to 15, and the address appears with its
        // blanks already replaced.
        QVERIFY(log.lines().contains("TRYING TO LOAD http://127.0.0.1/a%20b.mp4 FOR 1 SECONDS"));
        QVERIFY(log.lines().contains("TRYING TO LOAD http://127.0.0.1/a%20b.mp4 FOR 15 SECONDS"));

        Symbol* warning = player.child("VideoWarning");
        QVERIFY(warning);
        QCOMPARE(warning->pos(), QPointF(0, HostedPlayer::HH));
        QCOMPARE(warning->width(), 800.0);
        // The video's height becomes that of the warning, so the area below the header matches
        // what is really shown.
        QCOMPARE(player.video->VH, warning->height());
        QCOMPARE(player.video->FILE_SIZE, 0.0);
        QVERIFY(!player.controls());
        QVERIFY(!player.video->childByName("video"));

        const bool ios = os == "IOS";
        // After the time-out iOS keeps both the stream and its connection, while the other systems
        // dispose of the stream once and close the connection.
        QCOMPARE(window.stream->callsOf("dispose").size(), ios ? 0 : 1);
        QCOMPARE(player.video->connection()->connected(), ios);
        if (os != "DESKTOP")
            QVERIFY(!plane(window)->stream());

        // Nothing the stream says now changes anything.
        const double vh = player.video->VH;
        const int childCount = player.video->numChildren();
        QVERIFY(window.stream);
        window.stream->total = 9000;
        window.stream->sendMetaData(10, 1280, 720);
        window.stream->sendStatus(Code::BufferEmpty);
        window.stream->sendStatus(Code::PlaybackStopped);
        ticker().advance(20000);
        QCOMPARE(player.loaded, 1);
        QCOMPARE(player.video->VH, vh);
        QCOMPARE(player.video->FILE_SIZE, 0.0);
        QCOMPARE(player.video->numChildren(), childCount);
        QVERIFY(window.stream->callsOf("seek").isEmpty());

        // Clearing after the time-out leaves the connection as the time-out left it, so on iOS it
        // is still open.
        player.video->goClear();
        QCOMPARE(player.video->connection()->connected(), ios);
    }

    void desktopAreaFollowsTheWindowWidth_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<double>("vh");
        // The window is 800 wide in all three rows, so the height depends on the video alone: 800
        // * 9 / 16 = 450. A video wider than 1920 gets 800 * 3 / 4 = 600, and one of exactly 1920
        // still gets 450.
        QTest::newRow("1280 x 720") << 1280 << 720 << 450.0;
        QTest::newRow("2048 x 1152, over 1920") << 2048 << 1152 << 600.0;
        QTest::newRow("1920 x 1080, not over 1920") << 1920 << 1080 << 450.0;
    }
    void desktopAreaFollowsTheWindowWidth() {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(double, vh);
        PlayerWindow window({800, 600}, "DESKTOP");
        HostedPlayer player(window);
        reachStream(window);
        sendMetaData(window, 60, width, height);
        QCOMPARE(player.video->VW, 800.0);
        QCOMPARE(player.video->VH, vh);
        auto* view = static_cast<VideoNode*>(player.video->childByName("video"));
        QCOMPARE(view->boundingRect(), QRectF(0, 0, 800, vh));
        DisplayNode* backing = player.video->childByName("videoBacking");
        QCOMPARE(sceneRectOf(backing), QRectF(0, PlayerWindow::HEADER + HostedPlayer::HH, 800, vh));
        QCOMPARE(sceneRectOf(player.cover()->childByName("back")),
                 QRectF(0, PlayerWindow::HEADER + HostedPlayer::HH, 800, vh));
        QCOMPARE(player.cover()->alpha(), 0.0);
        QVERIFY(!player.bufferIcon()->isVisible());
        // The expected stacking from bottom to top. The picture covers its backing, the cover lies
        // over the picture, and the control bar is last so that nothing hides it or takes its
        // touches.
        const QList<DisplayNode*> order{backing, view, player.cover(), player.bufferIcon(),
                                        player.controls()};
        for (int i = 0; i < order.size(); ++i)
            QCOMPARE(player.video->childAt(i), order[i]);
    }

    void deviceAreaFollowsTheWindowWidth_data() {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<double>("vh");
        // Here the window's width decides: 1080 * 9 / 16 = 607.5, but 2048 * 3 / 4 = 1536. The
        // last row has a square video and the same height, so the 4:3 area does not come from the
        // video's proportions.
        QTest::newRow("1080, 1280 x 720") << 1080 << 1280 << 720 << 607.5;
        QTest::newRow("2048, 1280 x 720: 4:3") << 2048 << 1280 << 720 << 1536.0;
        QTest::newRow("2048, 1000 x 1000: 4:3") << 2048 << 1000 << 1000 << 1536.0;
    }
    void deviceAreaFollowsTheWindowWidth() {
        QFETCH(int, windowWidth);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(double, vh);
        PlayerWindow window({windowWidth, 2000}, "AND");
        HostedPlayer player(window);
        const double top = PlayerWindow::HEADER + HostedPlayer::HH;
        // The plane has its place and its stream before the metadata arrives, with a 16:9 area to
        // begin with. For a 2048 window that is 1152 high, and the metadata then raises it to
        // 1536.
        QCOMPARE(plane(window)->viewPort(), QRectF(0, top, windowWidth, windowWidth * 9.0 / 16));
        QCOMPARE(plane(window)->stream(), window.stream);
        sendMetaData(window, 60, width, height);
        QCOMPARE(player.video->VW, double(windowWidth));
        QCOMPARE(player.video->VH, vh);
        QCOMPARE(plane(window)->viewPort(), QRectF(0, top, windowWidth, vh));
        QCOMPARE(sceneRectOf(player.cover()->childByName("back")), QRectF(0, top, windowWidth, vh));
        QVERIFY(player.cover()->childByName("back")->cacheAsBitmap());
        QVERIFY(player.bufferIcon()->isVisible());
        // This centre is in the player's coordinates, which start below the window's header, so
        // only HH is added. The plane's rectangle is in window coordinates and needs HEADER as
        // well.
        QCOMPARE(centreOf(player.bufferIcon()), QPointF(windowWidth / 2.0, HostedPlayer::HH + vh / 2));
    }

    // The numbers follow from a video height of 607.5. The bar is 0.15 of it, 91.125 high, and
    // starts at 607.5 - 91.125 = 516.375. The square volume button leaves 1080 - 91.125 = 988.875
    // for the back, of which the track takes 0.8, or 791.1, and starts at 0.1, or 98.8875.
    void controlBarNumbers() {
        PlayerWindow window({1080, 1920}, "AND");
        HostedPlayer player(window);
        sendMetaData(window, 60, 1280, 720);
        QCOMPARE(player.video->VH, 607.5);
        Symbol* bar = player.controls();
        QCOMPARE(player.video->childAt(player.video->numChildren() - 1), bar);
        QCOMPARE(bar->y(), HostedPlayer::HH + 516.375);
        DisplayNode* back = player.controlPart("back");
        QCOMPARE(back->height(), 91.125);
        QCOMPARE(back->width(), 1080 - 91.125);
        QCOMPARE(player.controlPart("btn_vol")->width(), 91.125);
        QCOMPARE(player.controlPart("btn_vol")->height(), 91.125);
        QCOMPARE(player.controlPart("btn_vol")->x(), 1080 - 91.125);
        QCOMPARE(player.controlPart("playHead")->width(), 91.125);
        QCOMPARE(centreOf(player.controlPart("playHead")).y(), 91.125 / 2);
        QVERIFY(qAbs(player.video->BAR_WIDTH - 791.1) < 1e-9);
        QVERIFY(qAbs(player.controlPart("backBar")->width() - 791.1) < 1e-9);
        for (const char* name : {"backBar", "loadBar", "playBar"}) {
            QVERIFY(qAbs(player.controlPart(name)->x() - 98.8875) < 1e-9);
            // The drawn rectangle is compared and not the node's y, because a part's origin need
            // not be at its top edge.
            const QRectF drawn =
                player.controlPart(name)->mapRectToParent(player.controlPart(name)->contentBounds());
            QVERIFY(qAbs(drawn.center().y() - 91.125 / 2) < 1e-9);
        }
        QCOMPARE(player.controlPart("loadBar")->width(), 0.0);
        QCOMPARE(player.controlPart("playBar")->width(), 0.0);
    }

    void progressFollowsTheStream() {
        PlayerWindow window({1080, 1920}, "AND");
        HostedPlayer player(window);
        startPlaying(window, player, 100);
        // A quarter of the 1000000 bytes set by sendMetaData, and half of the 100 seconds.
        // Different fractions show that the load bar follows the bytes and the play bar the time.
        window.stream->loaded = 250000;
        window.stream->streamTime = 50;
        ticker().advanceFrames(1);
        const double barWidth = player.video->BAR_WIDTH;
        const double barX = player.controlPart("backBar")->x();
        QCOMPARE(player.controlPart("loadBar")->width(), barWidth / 4);
        QCOMPARE(player.controlPart("playBar")->width(), barWidth / 2);
        QCOMPARE(headX(player), barX + barWidth / 2);
        // A negative time counts as the start, so the bar must not get a negative width nor the
        // head move left of the track.
        window.stream->streamTime = -1;
        ticker().advanceFrames(1);
        QCOMPARE(player.controlPart("playBar")->width(), 0.0);
        QCOMPARE(headX(player), barX);
    }

    void streamWithoutDurationOrSizeKeepsTheBarsAtZeroAndSeeksNothing_data() {
        QTest::addColumn<double>("duration");
        QTest::addColumn<qint64>("total");
        // Duration and size are both divisors for the bars. If either is zero, both bars stay
        // empty: in this row the file is completely loaded and the load bar is still expected at
        // 0.
        QTest::newRow("no duration") << 0.0 << qint64(1000);
        QTest::newRow("no size") << 100.0 << qint64(0);
    }
    void streamWithoutDurationOrSizeKeepsTheBarsAtZeroAndSeeksNothing() {
        QFETCH(double, duration);
        QFETCH(qint64, total);
        PlayerWindow window({1080, 1920}, "AND");
        HostedPlayer player(window);
        window.stream->sendStatus(Code::PlaybackStarted);
        sendMetaData(window, duration, 1280, 720, total);
        // A time other than zero, and a drag to the middle, would both move the head if the
        // missing value were not checked first.
        window.stream->streamTime = 10;
        dragHeadTo(window, player, 0.5);
        ticker().advanceFrames(3);
        QCOMPARE(headX(player), player.controlPart("backBar")->x());
        QVERIFY(window.stream->callsOf("seek").isEmpty());
        QCOMPARE(player.controlPart("loadBar")->width(), 0.0);
    }

    void seekingAlongTheTrack_data() {
        QTest::addColumn<QString>("os");
        QTest::addColumn<double>("fraction");
        QTest::addColumn<double>("seconds");
        // addRow formats its name, so the three positions give six distinct rows over the two
        // systems.
        for (const char* os : {"DESKTOP", "AND"}) {
            QTest::addRow("%s left end", os) << os << 0.0 << 0.0;
            QTest::addRow("%s middle", os) << os << 0.5 << 50.0;
            QTest::addRow("%s right end", os) << os << 1.0 << 100.0;
        }
    }
    void seekingAlongTheTrack() {
        QFETCH(QString, os);
        QFETCH(double, fraction);
        QFETCH(double, seconds);
        PlayerWindow window({1080, 1920}, os);
        HostedPlayer player(window);
        startPlaying(window, player, 100);
        dragHeadTo(window, player, fraction);
        QVERIFY(qAbs(lastSeek(*window.stream) - seconds) < 1e-6);
        // A held head seeks on every frame, moved or not.
        const int seeks = window.stream->callsOf("seek").size();
        ticker().advanceFrames(2);
        // Two frames without any pointer move must add exactly two seeks.
        QCOMPARE(window.stream->callsOf("seek").size(), seeks + 2);
    }

    void desktopHeadStopsAtTheLoadedPart_data() {
        QTest::addColumn<QString>("os");
        QTest::addColumn<double>("seconds");
        // With 4 tenths of the file loaded and a duration of 100, the desktop stops at 40 seconds.
        // A device may seek to the end whatever has been loaded.
        QTest::newRow("desktop") << "DESKTOP" << 40.0;
        QTest::newRow("device") << "AND" << 100.0;
    }
    void desktopHeadStopsAtTheLoadedPart() {
        QFETCH(QString, os);
        QFETCH(double, seconds);
        PlayerWindow window({1080, 1920}, os);
        LogCapture log;
        HostedPlayer player(window);
        startPlaying(window, player, 100);
        // Lowered only after startPlaying, which sets loaded equal to total.
        window.stream->loaded = window.stream->total * 4 / 10;
        dragHeadTo(window, player, 1.0);
        QVERIFY(qAbs(lastSeek(*window.stream) - seconds) < 1e-6);
        const double barX = player.controlPart("backBar")->x();
        QVERIFY(qAbs(headX(player) - (barX + seconds / 100 * player.video->BAR_WIDTH)) < 1e-6);
        // The play bar ends at the head's centre, also when the head has been held back from the
        // pointer.
        QCOMPARE(player.controlPart("playBar")->width(), headX(player) - barX);
        // The message is expected on the desktop and must be absent on a device, so the row's
        // system is compared with whether it was logged at all.
        QCOMPARE(log.count("NAV POINT: ") > 0, os == "DESKTOP");
    }

    void headStaysWhereReleasedForFiftyMilliseconds() {
        PlayerWindow window({1080, 1920}, "AND");
        HostedPlayer player(window);
        startPlaying(window, player, 100);
        dragHeadTo(window, player, 0.5);
        const double released = headX(player);
        releaseHead(window, player);
        window.stream->streamTime = 10; // the old time, before the seek is done
        // 45 ms lie inside the 50 ms hold, so the head must not yet jump to the old time of 10
        // seconds. The 30 ms further down make 75 in all, and the head then follows the stream to
        // a tenth of the track.
        ticker().advance(45);
        QCOMPARE(headX(player), released);
        QCOMPARE(player.controlPart("playBar")->width(), released - player.controlPart("backBar")->x());
        const int seeks = window.stream->callsOf("seek").size();
        ticker().advance(30);
        // Releasing ends the seeking at once, while only the head's position is held for a moment
        // longer.
        QCOMPARE(window.stream->callsOf("seek").size(), seeks);
        const double barX = player.controlPart("backBar")->x();
        QCOMPARE(headX(player), barX + 0.1 * player.video->BAR_WIDTH);
    }

    void pointerLeavingTheHeadEndsTheDrag() {
        PlayerWindow window({1080, 1920}, "AND");
        HostedPlayer player(window);
        startPlaying(window, player, 100);
        dragHeadTo(window, player, 0.5);
        // The head is still pressed after dragHeadTo. No release follows, so leaving alone has to
        // stop the seek that would otherwise come with each frame.
        window.stage.pointerLeave();
        const int seeks = window.stream->callsOf("seek").size();
        ticker().advance(100);
        QCOMPARE(window.stream->callsOf("seek").size(), seeks);
    }

    void endOfTheFileRewindsPausesAndShowsTheCover() {
        PlayerWindow window({1080, 1920}, "AND");
        HostedPlayer player(window);
        startPlaying(window, player);
        // Drops the calls made while starting, so that the next comparison covers the end of the
        // file alone, including its order of seek before pause.
        window.stream->calls.clear();
        const bool barVisible = player.controls()->isVisible();
        window.stream->sendStatus(Code::PlaybackStopped);
        QCOMPARE(window.stream->calls, QStringList({"seek 0", "pause"}));
        QCOMPARE(player.cover()->alpha(), 1.0);
        // Unlike a tap that pauses, the end of the file leaves the control bar as it was.
        QCOMPARE(player.controls()->isVisible(), barVisible);
        // The cover is now showing, so this tap means resume. It acts on the press, without
        // waiting for the release.
        window.stage.pointerPress(sceneRectOf(player.cover()).center());
        QCOMPARE(window.stream->calls.last(), QString("resume"));
        QCOMPARE(player.cover()->alpha(), 0.0);
        QVERIFY(player.controls()->isVisible());
    }

    void coverTapPausesAndResumes() {
        PlayerWindow window({1080, 1920}, "AND");
        HostedPlayer player(window);
        sendMetaData(window, 100, 1280, 720);
        // The tap acts before playback has started.
        const QPointF middle = sceneRectOf(player.cover()).center();
        window.stage.pointerPress(middle);
        QCOMPARE(window.stream->calls.last(), QString("pause"));
        QCOMPARE(player.cover()->alpha(), 1.0);
        QVERIFY(!player.controls()->isVisible());
        // The release ends the first tap, so that the next press counts as a new one.
        window.stage.pointerRelease(middle);
        window.stage.pointerPress(middle);
        QCOMPARE(window.stream->calls.last(), QString("resume"));
        QCOMPARE(player.cover()->alpha(), 0.0);
        QVERIFY(player.controls()->isVisible());
    }

    void pauseVideoActsOnlyOncePlaybackHasStarted() {
        PlayerWindow window({1080, 1920}, "AND");
        HostedPlayer player(window);
        sendMetaData(window, 100, 1280, 720);
        // Playback has not started, so the call has no effect, although a tap on the cover would
        // pause at this stage.
        player.video->PauseVideo(true);
        QVERIFY(window.stream->callsOf("pause").isEmpty());
        window.stream->sendStatus(Code::PlaybackStarted);
        const QPointF middle = sceneRectOf(player.cover()).center();
        window.stage.pointerPress(middle);
        window.stage.pointerRelease(middle);
        // Resumes the stream but leaves the cover showing. The next tap therefore only brings the
        // cover back to hidden, and it takes one more tap to pause.
        player.video->PauseVideo(false);
        QCOMPARE(window.stream->calls.last(), QString("resume"));
        QCOMPARE(player.cover()->alpha(), 1.0);
        window.stage.pointerPress(middle);
        window.stage.pointerRelease(middle);
        QCOMPARE(player.cover()->alpha(), 0.0);
        window.stage.pointerPress(middle);
        QCOMPARE(window.stream->calls.last(), QString("pause"));
    }

    void statusReports_data() {
        QTest::addColumn<bool>("noBuffer");
        QTest::newRow("streamed") << false;
        // A downloaded file has noBuffer set, which keeps the buffer icon hidden in the two places
        // where a streamed one shows it: after the metadata and when the buffer runs empty.
        QTest::newRow("downloaded") << true;
    }
    void statusReports() {
        QFETCH(bool, noBuffer);
        PlayerWindow window({1080, 1920}, "AND");
        LogCapture log;
        HostedPlayer player(window, "http://127.0.0.1/v.mp4", noBuffer);
        startPlaying(window, player);
        QCOMPARE(player.bufferIcon()->isVisible(), !noBuffer);
        window.stream->sendStatus(Code::BufferFull);
        QVERIFY(!player.bufferIcon()->isVisible());
        QVERIFY(player.controls()->isVisible());

        // An empty buffer takes the control bar away for both kinds of video, but only a streamed
        // one shows the icon in its place.
        window.stream->sendStatus(Code::BufferEmpty);
        QVERIFY(!player.controls()->isVisible());
        QCOMPARE(player.bufferIcon()->isVisible(), !noBuffer);
        window.stream->sendStatus(Code::Paused);
        QVERIFY(!player.bufferIcon()->isVisible());
        window.stream->sendStatus(Code::BufferEmpty);
        window.stream->sendStatus(Code::BufferFull);
        QVERIFY(!player.bufferIcon()->isVisible());
        QVERIFY(player.controls()->isVisible());

        // With the cover showing, the bar stays hidden when the buffer fills.
        window.stage.pointerPress(sceneRectOf(player.cover()).center());
        window.stream->sendStatus(Code::BufferEmpty);
        window.stream->sendStatus(Code::BufferFull);
        QVERIFY(!player.controls()->isVisible());

        // A flush and an asynchronous error are checked by their log lines alone.
        window.stream->sendStatus(Code::BufferFlush);
        QVERIFY(log.lines().contains("Buffer Flush"));
        window.stream->sendError(VideoErrorEvent::ASYNC_ERROR, "seek failed");
        QVERIFY(log.lines().contains("ASYNC ERROR: seek failed"));
    }

    void streamNotFoundIsLoggedAndTheWarningFollows() {
        PlayerWindow window({800, 600}, "DESKTOP");
        LogCapture log;
        HostedPlayer player(window);
        reachStream(window);
        // Neither a missing stream nor an I/O error ends the loading. Both are logged, loaded
        // stays 0, and the warning comes with the normal time-out at 15000 ms.
        window.stream->sendStatus(Code::StreamNotFound);
        window.stream->sendError(VideoErrorEvent::IO_ERROR, "broken", -17);
        QCOMPARE(log.count("STREAM NOT FOUND"), 1);
        QVERIFY(log.lines().contains("IO ERROR: -17"));
        QCOMPARE(player.loaded, 0);
        ticker().advance(15000);
        QCOMPARE(player.loaded, 1);
        QVERIFY(player.child("VideoWarning"));
    }

    void muteOnEachSystem_data() {
        QTest::addColumn<QString>("os");
        QTest::newRow("desktop") << "DESKTOP";
        QTest::newRow("android") << "AND";
        QTest::newRow("ios") << "IOS";
    }
    void muteOnEachSystem() {
        QFETCH(QString, os);
        PlayerWindow window({1080, 1920}, os);
        HostedPlayer player(window);
        startPlaying(window, player);
        // Read before the taps, so that the last line can show the device's volume unchanged on
        // all three systems.
        const double deviceVolume = DeviceVolume::instance().volume();
        Symbol* button = player.controlSymbol("btn_vol");
        QVERIFY(button);
        // Frame 1 is the button with sound on, and frame 2 the muted one.
        QCOMPARE(button->currentFrame(), 1);
        const QPointF onButton = sceneRectOf(button).center();
        window.stage.pointerPress(onButton);
        window.stage.pointerRelease(onButton);
        QCOMPARE(button->currentFrame(), 2);
        window.stage.pointerPress(onButton);
        window.stage.pointerRelease(onButton);
        QCOMPARE(button->currentFrame(), 1);
        // The desktop sets the stream's volume; a device without the volume service only the frame.
        QCOMPARE(window.stream->callsOf("volume"),
                 os == "DESKTOP" ? QStringList({"volume 0", "volume 1"}) : QStringList());
        QCOMPARE(DeviceVolume::instance().volume(), deviceVolume);
    }

    void muteOnADeviceWithTheVolumeService() {
        DeviceVolume& deviceVolume = DeviceVolume::instance();
        // Set before the window and player are made, so the player finds the service supported
        // from the start.
        deviceVolume.setSupported(true);
        deviceVolume.setVolume(0.3);
        PlayerWindow window({1080, 1920}, "AND");
        HostedPlayer player(window);
        startPlaying(window, player);
        Symbol* button = player.controlSymbol("btn_vol");
        QVERIFY(button);
        const QPointF onButton = sceneRectOf(button).center();
        window.stage.pointerPress(onButton);
        QCOMPARE(deviceVolume.volume(), 0.0);
        QCOMPARE(button->currentFrame(), 2);
        // No release lies between the two presses, so the button toggles on the press alone.
        window.stage.pointerPress(onButton);
        // Sound comes back at full volume, not at the volume before muting.
        QCOMPARE(deviceVolume.volume(), 1.0);
        QCOMPARE(button->currentFrame(), 1);
        QVERIFY(window.stream->callsOf("volume").isEmpty());
        // The device's volume keys move the button too.
        deviceVolume.setVolume(0);
        // The change comes from outside the player, so the event loop is allowed to run until the
        // button has followed.
        QTRY_COMPARE(button->currentFrame(), 2);
        deviceVolume.setVolume(0.5);
        QTRY_COMPARE(button->currentFrame(), 1);
        // The instance outlives this test. Left supported, it would change what the mute button
        // does in any test that runs after it.
        deviceVolume.setSupported(false);
        deviceVolume.setVolume(1);
    }

    void scrollingMovesThePlaneAndPausesPastTheVideo() {
        PlayerWindow window({1080, 1920}, "AND");
        HostedPlayer player(window);
        startPlaying(window, player);
        const double top = PlayerWindow::HEADER + HostedPlayer::HH;
        // The plane moves up by the scrolled distance, so 300 puts its top at top - 300.
        player.video->MoveVideo(300);
        QCOMPARE(plane(window)->viewPort(), QRectF(0, top - 300, 1080, 607.5));
        // Scrolled by exactly its own height of 607.5, the video still plays. Only a distance
        // beyond that pauses it, and the plane then goes no further up, as 608 shows.
        player.video->MoveVideo(607.5);
        QCOMPARE(plane(window)->viewPort(), QRectF(0, top - 607.5, 1080, 607.5));
        QVERIFY(window.stream->callsOf("pause").isEmpty());
        player.video->MoveVideo(608);
        QCOMPARE(plane(window)->viewPort(), QRectF(0, top - 607.5, 1080, 607.5));
        QCOMPARE(window.stream->calls.last(), QString("pause"));
        QCOMPARE(player.cover()->alpha(), 1.0);
        QVERIFY(!player.controls()->isVisible());
        // Scrolling back restores the plane but does not resume, so the pause stays until the user
        // ends it.
        player.video->MoveVideo(0);
        QCOMPARE(plane(window)->viewPort(), QRectF(0, top, 1080, 607.5));
        QVERIFY(window.stream->callsOf("resume").isEmpty());
    }

    void desktopIgnoresScrollingAndResizing() {
        PlayerWindow window({800, 600}, "DESKTOP");
        HostedPlayer player(window);
        startPlaying(window, player);
        // Removes play and the other calls from starting, so an empty list afterwards means that
        // neither call reached the stream.
        window.stream->calls.clear();
        const QPointF cover = player.cover()->pos();
        player.video->MoveVideo(1000);
        player.video->ResizeVideo(1920, 1080);
        QVERIFY(window.stream->calls.isEmpty());
        QCOMPARE(player.cover()->pos(), cover);
        QCOMPARE(player.cover()->alpha(), 0.0);
    }

    void fullScreenAndBack() {
        PlayerWindow window({1080, 1920}, "AND");
        HostedPlayer player(window);
        startPlaying(window, player);
        // A landscape size puts the plane at the window's origin, over the header, instead of
        // below it as in portrait.
        player.video->ResizeVideo(1920, 1080);
        QCOMPARE(plane(window)->viewPort(), QRectF(0, 0, 1920, 1080));
        QCOMPARE(sceneRectOf(player.cover()->childByName("back")), QRectF(0, 0, 1920, 1080));
        QCOMPARE(player.cover()->childByName("icon")->height(), 540.0);
        QCOMPARE(sceneRectOf(player.cover()->childByName("icon")).center(), QPointF(960, 540));
        // The player's coordinates start below the header, so the middle of the window, 540 down,
        // is 540 less HEADER in them.
        QCOMPARE(centreOf(player.bufferIcon()), QPointF(960, -PlayerWindow::HEADER + 540));
        // The same 0.15 as in portrait, now of the height 1080, gives 162. The bar then starts at
        // 1080 - 162 = 918, its back is 1920 - 162 = 1758 wide and the track is 0.8 of that,
        // 1406.4.
        const double side = 0.15 * 1080;
        QCOMPARE(player.controlPart("playHead")->width(), side);
        // The bar lies along the bottom of the window, as high as the play head.
        QCOMPARE(sceneRectOf(player.controlPart("back")), QRectF(0, 1080 - side, 1920 - side, side));
        QCOMPARE(player.controlPart("btn_vol")->x(), 1920 - side);
        QVERIFY(qAbs(player.video->BAR_WIDTH - 0.8 * (1920 - side)) < 1e-9);
        QCOMPARE(player.controlPart("playBar")->width(), 0.0);
        QCOMPARE(player.video->childAt(player.video->numChildren() - 1), player.controls());

        // Returning to portrait must give the same values as a player that was never resized. They
        // are the ones worked out in controlBarNumbers.
        player.video->ResizeVideo(1080, 1920);
        const double top = PlayerWindow::HEADER + HostedPlayer::HH;
        QCOMPARE(plane(window)->viewPort(), QRectF(0, top, 1080, 607.5));
        QCOMPARE(sceneRectOf(player.cover()->childByName("back")), QRectF(0, top, 1080, 607.5));
        QCOMPARE(player.controls()->y(), HostedPlayer::HH + 516.375);
        QCOMPARE(player.controlPart("back")->height(), 91.125);
        QVERIFY(qAbs(player.video->BAR_WIDTH - 791.1) < 1e-9);
    }

    void renderStateIsLoggedOnce() {
        PlayerWindow window({1080, 1920}, "AND");
        LogCapture log;
        HostedPlayer player(window);
        QTRY_COMPARE(log.count("VIDEO PLANE RENDER STATE: software"), 1);
        plane(window)->attachStream(window.stream);
        // Detaching and attaching again could bring a second report. The events are processed
        // before counting, so that one still in the queue is not missed.
        plane(window)->attachStream(nullptr);
        plane(window)->attachStream(window.stream);
        QCoreApplication::processEvents();
        // The shorter text matches a report of any state, so a second one with a different state
        // would be counted too.
        QCOMPARE(log.count("VIDEO PLANE RENDER STATE: "), 1);
    }

    void deviceWithoutAPlaneWaitsForTheTimeOut() {
        PlayerWindow window({1080, 1920}, "AND");
        // Must come after the window and before the player, which looks for the plane while it is
        // being built.
        G::MainStage = nullptr;
        LogCapture log;
        HostedPlayer player(window);
        QVERIFY(log.lines().contains("Splosion prevented: the window has no video plane"));
        QVERIFY(window.stream->callsOf("play").isEmpty());
        // Without a plane play is not called, yet the countdown runs, so the player still reports
        // itself loaded after 15 seconds.
        ticker().advance(15000);
        QCOMPARE(player.loaded, 1);
    }

    void clearedBeforeTheAvailabilityReportStartsNothing() {
        PlayerWindow window({800, 600}, "DESKTOP");
        LogCapture log;
        HostedPlayer player(window);
        // Called before the event loop has run, so the availability report is still to come.
        // Processing the events next delivers it to a player that has already been cleared, which
        // must then make no stream and start no countdown.
        player.video->goClear();
        QCoreApplication::processEvents();
        ticker().advance(20000);
        QCOMPARE(window.streamsMade, 0);
        QCOMPARE(player.loaded, 0);
        QCOMPARE(log.count("TRYING TO LOAD "), 0);
    }

    void clearedWhileLoadingOrPlayingActsNoMore_data() {
        QTest::addColumn<QString>("os");
        QTest::addColumn<bool>("playing");
        for (const char* os : {"DESKTOP", "AND", "IOS"}) {
            QTest::addRow("%s loading", os) << os << false;
            QTest::addRow("%s playing", os) << os << true;
        }
    }
    void clearedWhileLoadingOrPlayingActsNoMore() {
        QFETCH(QString, os);
        QFETCH(bool, playing);
        PlayerWindow window({1080, 1920}, os);
        LogCapture log;
        HostedPlayer player(window);
        reachStream(window);
        // Keeps hold of this stream for the calls after goClear. A QPointer turns null if the
        // object is deleted, so it cannot be left dangling.
        QPointer<VideoStreamDouble> stream = window.stream;
        if (playing)
            startPlaying(window, player);
        player.video->goClear();
        QCOMPARE(stream->callsOf("dispose").size(), 1);
        // On iOS the stream is disposed of as on the other systems, but the connection stays open.
        QCOMPARE(player.video->connection()->connected(), os == "IOS");
        QVERIFY(!player.video->childByName("video"));
        if (os != "DESKTOP")
            QVERIFY(!plane(window)->stream());

        // Log and calls are emptied after goClear, so anything found in them below comes from the
        // late events and not from the clearing itself.
        log.clear();
        stream->calls.clear();
        const int children = player.video->numChildren();
        stream->sendMetaData(10, 1280, 720);
        for (Code code :
             {Code::PlaybackStarted, Code::BufferEmpty, Code::PlaybackStopped, Code::StreamNotFound})
            stream->sendStatus(code);
        stream->streamTime = 5;
        // Long enough for both the load countdown and the frame updates to show up if either were
        // still running.
        ticker().advance(20000);
        player.video->PauseVideo(true);
        player.video->MoveVideo(5000);
        player.video->ResizeVideo(1920, 1080);
        // A player cleared while loading must not report itself loaded later, and one that was
        // playing must not do so a second time.
        QCOMPARE(player.loaded, playing ? 1 : 0);
        QVERIFY(stream->calls.isEmpty());
        QVERIFY(log.lines().isEmpty());
        QCOMPARE(player.video->numChildren(), children);
    }

    void hostMayClearOrDropThePlayerWhenItHasLoaded_data() {
        QTest::addColumn<QString>("os");
        QTest::addColumn<bool>("drop");
        for (const char* os : {"DESKTOP", "AND"}) {
            QTest::addRow("%s cleared", os) << os << false;
            QTest::addRow("%s dropped", os) << os << true;
        }
    }
    void hostMayClearOrDropThePlayerWhenItHasLoaded() {
        QFETCH(QString, os);
        QFETCH(bool, drop);
        PlayerWindow window({1080, 1920}, os);
        // The test owns the player itself, because the listener has to be able to delete it. As
        // video is declared after window, a player that was not dropped is destroyed before the
        // window it was added to.
        auto video = std::make_unique<SimpleStageVideo>("http://127.0.0.1/v.mp4", HostedPlayer::HH);
        // Clears the player, and in half of the rows deletes it, while it is still inside the call
        // that announces VIDEO_LOADED. The player must therefore touch none of its own members
        // after sending this event unless it knows that it still exists.
        video->addEventListener(ZUVEvent::VIDEO_LOADED, this, [&](Event&) {
            video->goClear();
            if (drop)
                video.reset();
        });
        video->init();
        window.content->addChild(video.get());
        reachStream(window);
        sendMetaData(window, 10, 1280, 720);
        QCOMPARE(video == nullptr, drop);
        // A player that was only cleared must not go on to build its control bar once the listener
        // returns.
        if (video)
            QVERIFY(!video->childByName("VideoControls"));
        if (os != "DESKTOP")
            QVERIFY(!plane(window)->stream());
    }
};

// Supplies main with an application object, which the event loop used by the QTRY checks needs.
// The moc file is included because a class with Q_OBJECT is defined in this source file and not in
// a header.
QTEST_MAIN(tst_SimpleStageVideo)
#include "tst_SimpleStageVideo.moc"
