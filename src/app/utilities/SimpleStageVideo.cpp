/*
 * Plays one file from start to teardown. init() starts a countdown and a stream, on a video plane
 * for devices or in a child view for the desktop; then either the first metadata or the end of the
 * countdown decides what is shown. Metadata stops the countdown, sizes the area, adds cover and
 * icon, tells the listeners and lays out the control bar, which a frame tick then keeps in step
 * with the stream. The handlers lean on isActive(), which turns false for good once the player has
 * given up or been cleared. goClear() undoes the whole set-up and also runs from the destructor.
 */
#include "utilities/SimpleStageVideo.h"

#include "AppLogging.h"
#include "GlobalVarContainer.h"
#include "ZUVEvent.h"
#include "platform/DeviceVolume.h"
#include "platform/PointerEvent.h"
#include "platform/RectNode.h"
#include "platform/Stage.h"
#include "platform/Symbol.h"
#include "platform/Ticker.h"
#include "platform/Timer.h"
#include "platform/VideoConnection.h"
#include "platform/VideoErrorEvent.h"
#include "platform/VideoNode.h"
#include "platform/VideoPlane.h"
#include "platform/VideoPlaneEvent.h"
#include "platform/VideoPlanes.h"
#include "platform/VideoStream.h"
#include "platform/VolumeEvent.h"

#include <QDebug>
#include <QDir>
#include <QUrl>
#include <algorithm>

namespace {
using G = GlobalVarContainer;
using Code = VideoStatusEvent::Code;

// The countdown is 15 ticks of 1000 ms, so the loader gives up after 15 s.
constexpr double LOAD_TRY_MS = 1000;
constexpr int LOAD_TRIES = 15;
constexpr double AFTER_SEEK_MS = 50;
constexpr double BAR_SHARE = 0.15;
constexpr double TRACK_SHARE = 0.8;
// Twice this inset plus TRACK_SHARE makes 1, which centres the track in the space left of the
// button.
constexpr double TRACK_INSET = 0.1;
constexpr double WIDEST_VIDEO = 1920;
// Height over width: an area 400 wide becomes 300 high.
constexpr double WIDE_AREA_SHAPE = 0.75;
constexpr double LARGEST_SIDE = 16384;
constexpr double MOST_EXTREME_SHAPE = 16;

// A symbol named after its art, so that it can be found among the player's children.
Symbol* makeSymbol(const QString& name) {
    Symbol* symbol = Symbol::create(name);
    symbol->setName(name);
    return symbol;
}

DisplayNode* part(Symbol* symbol, const char* name) {
    return symbol->child(QString::fromLatin1(name));
}

// Like part(), but as a Symbol, for children whose frame is switched or that are handled as
// symbols.
Symbol* nested(Symbol* symbol, const char* name) {
    return symbol->symbol(QString::fromLatin1(name));
}

// The play head, the buffering icon and the cover's icon are placed by their centres.
QPointF centreOf(DisplayNode* node) {
    return node->mapToParent(node->contentBounds().center());
}

// Shifts the node by the distance its centre is off, so it works for whatever origin and scale the
// node has. With pos x 10 and centre x 25, a wanted centre of 100 gives pos x 85.
void moveCentreTo(DisplayNode* node, QPointF centre) {
    node->setPos(node->pos() + centre - centreOf(node));
}

void setSquare(DisplayNode* node, double side) {
    node->setWidth(side);
    node->setHeight(side);
}

// Blanks become "%20", nothing else changes. A stored file given by its path is played by its file
// address, where the same holds: a "%20" in a path would name another file.
QString playedAddress(const QString& v) {
    if (QDir::isAbsolutePath(v))
        return QUrl::fromLocalFile(v).toString(QUrl::FullyEncoded);
    return QString(v).replace(QLatin1Char(' '), QStringLiteral("%20"));
}

// A video that tells no size, or a size no real video has, gets a 16:9 area, like the device plane's
// place before the metadata. The server chooses the video: its area is never taller than the window,
// whose frames the renderer letterboxes inside it.
bool isPlausibleShape(double videoWidth, double videoHeight) {
    // The tests for positive sizes come first, so that the divisions below never see a zero. NaN
    // fails the comparisons and counts as implausible. A video of 1600 x 100 has a ratio of
    // exactly 16 and passes; 1700 x 100 does not.
    return videoWidth > 0 && videoHeight > 0 && videoWidth <= LARGEST_SIDE && videoHeight <= LARGEST_SIDE &&
           videoHeight / videoWidth <= MOST_EXTREME_SHAPE && videoWidth / videoHeight <= MOST_EXTREME_SHAPE;
}

// With a width of 1280, a 640 x 480 video gives 960 and a video without a size gives 720, both
// then capped at ScreenH.
double areaHeight(double width, double videoWidth, double videoHeight) {
    const double height =
        isPlausibleShape(videoWidth, videoHeight) ? videoHeight * width / videoWidth : width * 9 / 16;
    return std::min(height, G::ScreenH);
}
} // namespace

// Nothing streams until init(). The cover and the icon are made here without a parent and join the
// display when metadata comes. The platform is read once into m_osType, so set-up and teardown
// take the same branch.
SimpleStageVideo::SimpleStageVideo(const QString& v, double h, bool nb)
    : NO_BUFFER(nb), VID_PATH(playedAddress(v)), HH(h), sw(G::ScreenW), m_osType(G::OS_TYPE),
      m_connection(new VideoConnection(this)), m_cover(makeSymbol(QStringLiteral("VideoPlayCover"))),
      m_bufferIcon(makeSymbol(QStringLiteral("BufferIcon"))) {
    m_cover->setMouseChildren(false);
    // The icon is added above the cover; with the mouse off it does not take the taps meant for
    // the cover.
    m_bufferIcon->setMouseEnabled(false);
    m_bufferIcon->setMouseChildren(false);
    abortTimer = new Timer(LOAD_TRY_MS, LOAD_TRIES, this);
    abortTimer->addEventListener(TimerEvent::TIMER, this, &SimpleStageVideo::testLoader);
    abortTimer->addEventListener(TimerEvent::TIMER_COMPLETE, this, &SimpleStageVideo::abortLoader);
    afterTimer = new Timer(AFTER_SEEK_MS, 1, this);
}

// goClear() comes first, while the symbols it touches still exist. Symbols that never joined the
// display have no parent to delete them, so they are deleted here: the controls, for example, when
// no metadata came.
SimpleStageVideo::~SimpleStageVideo() {
    goClear();
    for (DisplayNode* node : {static_cast<DisplayNode*>(m_cover), static_cast<DisplayNode*>(m_bufferIcon),
                              static_cast<DisplayNode*>(m_controls), static_cast<DisplayNode*>(m_warning)})
        if (node && !node->parentItem())
            delete node;
}

bool SimpleStageVideo::isDesktop() const {
    return m_osType == QLatin1String("DESKTOP");
}

bool SimpleStageVideo::isIOS() const {
    return m_osType == QLatin1String("IOS");
}

// Does nothing on a cleared player. Devices start at once; the desktop waits for the answer about
// video planes, which arrives through onAvailability().
void SimpleStageVideo::init() {
    if (m_cleared)
        return;
    if (!isDesktop()) {
        toggleStageVideo();
        return;
    }
    m_awaitingAvailability = true;
    if (VideoPlanes* planes = VideoPlanes::of(G::MainStage))
        planes->watchAvailability(this,
                                  [this](VideoPlaneEvent& event) { onAvailability(event.available()); });
    else
        QMetaObject::invokeMethod(
            this, [this] { onAvailability(false); }, Qt::QueuedConnection);
}

// Device path: the stream on the window's first video plane.
void SimpleStageVideo::toggleStageVideo() {
    // The countdown starts before the planes are looked up, so it also covers a window that has
    // none.
    abortTimer->start();
    SetupVideo();
}

// The metadata callback, the controls and the frame tick are in place before play(), so that
// nothing the stream reports can find them missing.
void SimpleStageVideo::SetupVideo() {
    makeStream();
    m_stream->setMetaDataCallback([this](const VideoMetaData& info) { otherMetaHandler(info); });
    m_controls = makeSymbol(QStringLiteral("VideoControls"));
    startFrameUpdates();

    VideoPlanes* planes = VideoPlanes::of(G::MainStage);
    const QList<VideoPlane*> list = planes ? planes->planes() : QList<VideoPlane*>();
    if (list.isEmpty()) {
        qCInfo(lcPlayer).noquote() << "Splosion prevented: " +
                                          QStringLiteral("the window has no video plane");
        // Nothing plays in this case; the countdown runs on and abortLoader() shows the warning.
        return;
    }
    m_plane = list.first();
    m_plane->addEventListener(VideoPlaneEvent::RENDER_STATE, this, &SimpleStageVideo::onRenderState);
    // A 16:9 place until the metadata gives the real shape: a width of 1280 gets a height of 720.
    m_plane->setViewPort(QRectF(0, G::HEADER_HEIGHT + HH, sw, sw * 9 / 16));
    m_plane->attachStream(m_stream);
    m_stream->play(VID_PATH);
}

// Takes the first answer and ignores later ones, as a second start would make another stream and
// view. The desktop uses its own view whatever the answer is; the value is just logged.
void SimpleStageVideo::onAvailability(bool available) {
    if (!m_awaitingAvailability || m_cleared)
        return;
    m_awaitingAvailability = false;
    if (VideoPlanes* planes = VideoPlanes::of(G::MainStage))
        planes->unwatchAvailability(this);
    qCInfo(lcPlayer).noquote() << (available ? "VIDEO PLANES AVAILABLE" : "VIDEO PLANES NOT AVAILABLE");
    startDesktopVideo();
}

// Desktop path: the stream in a video view of the player.
void SimpleStageVideo::startDesktopVideo() {
    // From here the order matches the device path, with play() last, once the view and the
    // callback are attached.
    abortTimer->start();
    m_view = new VideoNode;
    m_view->setName(QStringLiteral("video"));
    makeStream();
    m_view->attachStream(m_stream);
    m_stream->setMetaDataCallback([this](const VideoMetaData& info) { metaDataHandler(info); });
    m_controls = makeSymbol(QStringLiteral("VideoControls"));
    startFrameUpdates();
    addChild(m_view);
    m_view->setPos(0, HH);
    m_stream->play(VID_PATH);
}

// Listeners are attached as soon as the stream exists, so both start paths have them before they
// call play().
void SimpleStageVideo::makeStream() {
    m_connection->connectToNoServer();
    m_stream = m_connection->createStream(this);
    listenToStream();
}

void SimpleStageVideo::listenToStream() {
    m_stream->addEventListener(VideoStatusEvent::STATUS, this, &SimpleStageVideo::onNetStatus);
    m_stream->addEventListener(VideoErrorEvent::ASYNC_ERROR, this, &SimpleStageVideo::onAsyncError);
    if (isDesktop())
        m_stream->addEventListener(VideoErrorEvent::IO_ERROR, this, &SimpleStageVideo::onIOError);
}

void SimpleStageVideo::stopListeningToStream() {
    if (!m_stream)
        return;
    m_stream->removeEventListener(VideoStatusEvent::STATUS, this, &SimpleStageVideo::onNetStatus);
    m_stream->removeEventListener(VideoErrorEvent::ASYNC_ERROR, this, &SimpleStageVideo::onAsyncError);
    m_stream->removeEventListener(VideoErrorEvent::IO_ERROR, this, &SimpleStageVideo::onIOError);
}

void SimpleStageVideo::startFrameUpdates() {
    m_frameUpdates = connect(&Ticker::instance(), &Ticker::frame, this, &SimpleStageVideo::goProgress);
}

// Disconnecting twice is harmless in Qt, and it happens when goClear() follows abortLoader().
void SimpleStageVideo::stopFrameUpdates() {
    disconnect(m_frameUpdates);
}

// Logs the first render state, then stops listening.
void SimpleStageVideo::onRenderState(VideoPlaneEvent& event) {
    qCInfo(lcPlayer).noquote() << "VIDEO PLANE RENDER STATE: " + event.status();
    if (m_plane)
        m_plane->removeEventListener(VideoPlaneEvent::RENDER_STATE, this, &SimpleStageVideo::onRenderState);
}

// Can be called again after it has run, since abortLoader() and goClear() both come here. The
// plane belongs to the window, so it is let go and not deleted.
void SimpleStageVideo::releasePlane() {
    if (!m_plane)
        return;
    m_plane->removeEventListener(VideoPlaneEvent::RENDER_STATE, this, &SimpleStageVideo::onRenderState);
    m_plane->attachStream(nullptr);
    m_plane = nullptr;
}

// The view was made by this player, so unlike the plane it is also deleted. A second call finds
// m_view null and returns.
void SimpleStageVideo::releaseView() {
    if (!m_view)
        return;
    removeChild(m_view);
    m_view->attachStream(nullptr);
    m_view->clear();
    m_view->deleteLater();
    m_view = nullptr;
}

void SimpleStageVideo::releaseStream() {
    if (!m_stream)
        return;
    m_stream->close();
    m_stream->dispose();
    // Deletion is deferred because a listener of "Video Loaded" may clear the player while the
    // stream's own metadata callback is still running.
    m_stream->deleteLater();
    m_stream = nullptr;
}

// Called by whichever comes first: metadata, giving up or clearing. Later calls find the pointer
// null.
void SimpleStageVideo::dropAbortTimer() {
    if (!abortTimer)
        return;
    abortTimer->stop();
    abortTimer->removeAllListenersOf(this);
    // It may be the timer whose notification is running now.
    abortTimer->deleteLater();
    abortTimer = nullptr;
}

void SimpleStageVideo::testLoader(Event&) {
    if (!abortTimer)
        return;
    qCInfo(lcPlayer).noquote() << "TRYING TO LOAD " + VID_PATH + " FOR " +
                                      QString::number(abortTimer->currentCount()) + " SECONDS";
}

// Runs after the last tick if no metadata has stopped the countdown. It tears down the video and
// puts the warning in its place, yet still raises "Video Loaded", so that listeners are not left
// waiting.
void SimpleStageVideo::abortLoader(Event&) {
    if (!isActive())
        return;
    // Set before the teardown: from here isActive() is false, and late events from the stream or
    // the controls are turned away.
    m_givenUp = true;
    dropAbortTimer();
    stopListeningToStream();
    // On iOS the stream stays until goClear() releases it.
    if (!isIOS()) {
        if (m_stream)
            m_stream->setMetaDataCallback({});
        releaseStream();
        m_connection->close();
    }
    stopFrameUpdates();
    if (isDesktop())
        releaseView();
    else
        releasePlane();

    m_cover->setVisible(false);
    m_warning = makeSymbol(QStringLiteral("VideoWarning"));
    addChild(m_warning);
    m_warning->setPos(0, HH);
    // Scales the warning to the window width: 200 wide in a window of 400 gives a scale of 2. A
    // width of 0 is left unscaled to avoid the division. VH is read after the scaling.
    if (const double width = m_warning->width(); width > 0)
        m_warning->setScaleXY(sw / width);
    VH = m_warning->height();
    FILE_SIZE = 0;
    // Comes last because a listener may delete the player; no member is touched afterwards.
    dispatchVideoLoaded();
}

// Accepts the first metadata and returns false for repeats, or when the player is no longer
// active, so the layout and its listeners are set up once. Dropping the countdown here is what
// keeps abortLoader() from replacing a loaded video.
bool SimpleStageVideo::takeMetaData(const VideoMetaData& info) {
    if (!isActive() || m_hadMetaData || !m_stream)
        return false;
    m_hadMetaData = true;
    movieTime = info.duration;
    dropAbortTimer();
    FILE_SIZE = double(m_stream->bytesTotal());
    return true;
}

void SimpleStageVideo::otherMetaHandler(const VideoMetaData& info) {
    if (!takeMetaData(info))
        return;
    VW = isIOS() && G::MainStage ? G::MainStage->fullScreenWidth() : G::ScreenW;
    // Above 1920 the window's width decides, not the video's: a VW of 2048 gets 2048 x 0.75 =
    // 1536, whatever shape the video has, before the cap at ScreenH.
    VH = VW > WIDEST_VIDEO ? areaHeight(VW, 1, WIDE_AREA_SHAPE) : areaHeight(VW, info.width, info.height);

    DisplayNode* back = part(m_cover, "back");
    addChild(m_cover);
    placeCover(0, HH, VW, VH, VH / 2);
    back->setCacheAsBitmap(true);
    // At alpha 0 the cover is unseen, which playPause() reads as "playing".
    m_cover->setAlpha(0);
    addChild(m_bufferIcon);
    placeBufferIcon(sw / 2);
    if (NO_BUFFER)
        m_bufferIcon->setVisible(false);
    m_cover->addEventListener(PointerEvent::MOUSE_DOWN, this, &SimpleStageVideo::playPause);

    // The size fields are filled in before this call, for listeners to read. If one of them clears
    // or deletes the player, the rest must not run.
    if (!dispatchVideoLoaded())
        return;
    SetupControls(VH);
    if (m_plane)
        m_plane->setViewPort(QRectF(0, G::HEADER_HEIGHT + HH, VW, VH));
}

void SimpleStageVideo::metaDataHandler(const VideoMetaData& info) {
    if (!takeMetaData(info))
        return;
    double width = info.width;
    double height = info.height;
    // Here the video's own width decides, unlike on devices. A 3840 x 2160 video in a window 400
    // wide is treated as 400 x 300, so the area becomes 300 high.
    if (width > WIDEST_VIDEO && isPlausibleShape(width, height)) {
        width = G::ScreenW;
        height = WIDE_AREA_SHAPE * G::ScreenW;
    }
    VW = G::ScreenW;
    VH = areaHeight(VW, width, height);
    m_view->setSize(VW, VH);

    m_backing = new RectNode(VW, VH, Qt::black);
    m_backing->setName(QStringLiteral("videoBacking"));
    // Inserted at the view's index, which pushes the view up by one and leaves the black backing
    // right behind it.
    addChildAt(m_backing, childIndex(m_view));
    m_backing->setPos(0, HH);

    addChild(m_cover);
    placeCover(0, HH, VW, VH, VH / 4);
    m_cover->setAlpha(0);
    addChild(m_bufferIcon);
    placeBufferIcon(sw / 2);
    m_bufferIcon->setVisible(false);
    m_cover->addEventListener(PointerEvent::MOUSE_DOWN, this, &SimpleStageVideo::playPause);

    if (!dispatchVideoLoaded())
        return;
    SetupControls(VH);
}

void SimpleStageVideo::placeCover(double x, double y, double width, double height, double iconHeight) {
    m_cover->setPos(x, y);
    DisplayNode* back = part(m_cover, "back");
    back->setPos(0, 0);
    back->setWidth(width);
    back->setHeight(height);
    Symbol* icon = nested(m_cover, "icon");
    // The frame is chosen before measuring, because the icon's bounds can depend on it.
    icon->gotoAndStop(2);
    // The scale is worked out from the icon's own height, so repeated calls do not add up: an own
    // height of 50 and a wanted 200 give 4 each time. Centring comes after, since scaling moves
    // the centre.
    const double iconOwnHeight = icon->contentBounds().height();
    if (iconOwnHeight > 0)
        icon->setScaleXY(iconHeight / iconOwnHeight);
    moveCentreTo(icon, QPointF(width / 2, height / 2));
}

void SimpleStageVideo::placeBufferIcon(double centreX) {
    // The cover's background is its height: the bitmap cache rounds the cover's own bounds to pixels.
    moveCentreTo(m_bufferIcon, QPointF(centreX, m_cover->y() + part(m_cover, "back")->height() / 2));
}

// Puts the bar along the bottom of the video. With HH 50 and H 400 the bar is 60 high and starts
// at 390, so it ends at 450, where the video ends. layOutBar() must run before layOutTrack(),
// which needs the button's new width.
void SimpleStageVideo::SetupControls(double H) {
    addChild(m_controls);
    layOutBar(HH + H - BAR_SHARE * H, BAR_SHARE * H);

    DisplayNode* head = part(m_controls, "playHead");
    head->setHandCursor(true);
    nested(m_controls, "btn_vol")
        ->addEventListener(PointerEvent::MOUSE_DOWN, this, &SimpleStageVideo::MuteVideo);
    head->addEventListener(PointerEvent::MOUSE_DOWN, this, &SimpleStageVideo::startSeek);
    // Leaving the head ends the seek like a release does, so a drag cannot stay on when the
    // pointer slips off.
    head->addEventListener(PointerEvent::MOUSE_UP, this, &SimpleStageVideo::endSeek);
    head->addEventListener(PointerEvent::MOUSE_OUT, this, &SimpleStageVideo::endSeek);

    DeviceVolume& volume = DeviceVolume::instance();
    if (!isDesktop() && volume.isSupported()) {
        // The button starts on its muted frame if the device is already silent.
        if (volume.volume() == 0)
            nested(m_controls, "btn_vol")->gotoAndStop(2);
        volume.addEventListener(VolumeEvent::VOLUME_CHANGED, this, &SimpleStageVideo::volumeChangedHandler);
        volume.registerForChanges();
        m_listeningToVolume = true;
    }

    layOutTrack(sw);
    if (afterTimer)
        afterTimer->addEventListener(TimerEvent::TIMER_COMPLETE, this, &SimpleStageVideo::onAfterSeek);
}

// The bar's height and place: the background, the button and the play head follow its height.
void SimpleStageVideo::layOutBar(double top, double height) {
    m_controls->setPos(0, top);
    DisplayNode* back = part(m_controls, "back");
    back->setY(0);
    back->setHeight(height);
    DisplayNode* button = nested(m_controls, "btn_vol");
    setSquare(button, height);
    button->setY(0);
    DisplayNode* head = part(m_controls, "playHead");
    setSquare(head, height);
    // Sets the vertical place; layOutTrack(), which both callers run next, sets the horizontal
    // one.
    moveCentreTo(head, QPointF(centreOf(head).x(), back->height() / 2));
}

// The bar across a window width: the background up to the button at the right edge, and the track.
void SimpleStageVideo::layOutTrack(double width) {
    DisplayNode* back = part(m_controls, "back");
    DisplayNode* button = nested(m_controls, "btn_vol");
    // In a width of 400 with a button of 60, 340 are free: the track is 272 wide and starts at 34.
    const double free = width - button->width();
    back->setX(0);
    back->setWidth(free);
    button->setX(free);
    BAR_WIDTH = TRACK_SHARE * free;
    const double barX = TRACK_INSET * free;
    part(m_controls, "backBar")->setWidth(BAR_WIDTH);
    for (const char* name : {"backBar", "loadBar", "playBar"}) {
        DisplayNode* bar = part(m_controls, name);
        bar->setX(barX);
        bar->setY(back->height() / 2 - bar->height() / 2);
    }
    // The bars and the head go back to the start here; the next goProgress() puts them where the
    // stream is.
    part(m_controls, "loadBar")->setWidth(0);
    part(m_controls, "playBar")->setWidth(0);
    moveCentreTo(part(m_controls, "playHead"), QPointF(barX, back->height() / 2));
    // The zero height keeps the drag horizontal.
    dragRect = QRectF(barX, back->height() / 2, BAR_WIDTH, 0);
}

// Gives 0 while the total size is unknown, which also avoids dividing by zero, and otherwise a
// share from 0 to 1.
double SimpleStageVideo::loadedFraction() const {
    if (!m_stream || m_stream->bytesTotal() <= 0)
        return 0;
    return std::clamp(double(m_stream->bytesLoaded()) / double(m_stream->bytesTotal()), 0.0, 1.0);
}

// Runs on each frame. During a drag the head leads and the stream is sought to it; otherwise the
// stream's time leads and the head follows. Between the two, AFTER_SEEK leaves the head alone for
// a moment.
void SimpleStageVideo::goProgress() {
    if (!vidPlaying || !isActive() || !m_stream || !m_controls)
        return;
    DisplayNode* head = part(m_controls, "playHead");
    DisplayNode* playBar = part(m_controls, "playBar");
    const double barX = part(m_controls, "backBar")->x();
    // Until the stream knows its duration and size, the bars and the head stay at 0 and nothing is sought.
    const bool known = movieTime > 0 && m_stream->bytesTotal() > 0 && BAR_WIDTH > 0;
    const double loaded = known ? loadedFraction() : 0;
    part(m_controls, "loadBar")->setWidth(BAR_WIDTH * loaded);

    const double headY = centreOf(head).y();
    if (IS_SEEKING) {
        double offset = known ? centreOf(head).x() - barX : 0;
        if (!known)
            moveCentreTo(head, QPointF(barX, headY));
        // On the desktop the head cannot be dragged past the loaded part; it is put back to the
        // end of the load bar. Devices have no such limit.
        if (isDesktop() && offset > BAR_WIDTH * loaded) {
            offset = BAR_WIDTH * loaded;
            moveCentreTo(head, QPointF(barX + offset, headY));
            qCInfo(lcPlayer).noquote() << "NAV POINT: " + QString::number(offset);
        }
        playBar->setWidth(centreOf(head).x() - barX);
        // The place on the track becomes a time: offset 136 on a track of 272 with a movieTime of
        // 120 seeks to 60.
        if (known)
            m_stream->seek(offset * movieTime / BAR_WIDTH);
    } else if (!AFTER_SEEK) {
        const double played = known ? std::max(0.0, m_stream->time() / movieTime * BAR_WIDTH) : 0;
        playBar->setWidth(played);
        moveCentreTo(head, QPointF(barX + played, headY));
    }
}

void SimpleStageVideo::startSeek(PointerEvent&) {
    if (!isActive())
        return;
    DisplayNode* head = part(m_controls, "playHead");
    // dragRect holds the places of the head's centre.
    head->startDrag(dragRect.translated(head->pos() - centreOf(head)));
    IS_SEEKING = true;
}

void SimpleStageVideo::endSeek(Event&) {
    if (!isActive())
        return;
    // Holds goProgress() off the head for 50 ms, so that a stream time from before the seek cannot
    // pull it back.
    AFTER_SEEK = true;
    if (afterTimer)
        afterTimer->start();
    part(m_controls, "playHead")->stopDrag();
    IS_SEEKING = false;
}

void SimpleStageVideo::onAfterSeek(Event&) {
    // The timer runs for one tick; the reset readies it for the next seek.
    afterTimer->reset();
    AFTER_SEEK = false;
}

void SimpleStageVideo::onNetStatus(VideoStatusEvent& event) {
    if (!isActive())
        return;
    switch (event.code()) {
    case Code::PlaybackStarted:
        vidPlaying = true;
        break;
    case Code::PlaybackStopped:
        // Rewinds and pauses at the end, then shows the cover, so that the next tap plays from the
        // beginning.
        m_stream->seek(0);
        m_stream->pause();
        m_cover->setAlpha(1);
        break;
    case Code::BufferEmpty:
        setControlsVisible(false);
        if (!NO_BUFFER)
            m_bufferIcon->setVisible(true);
        break;
    case Code::BufferFull:
        m_bufferIcon->setVisible(false);
        // The controls come back if the video is playing; under a visible cover it is paused and
        // they stay hidden.
        if (m_cover->alpha() == 0)
            setControlsVisible(true);
        break;
    case Code::Paused:
        m_bufferIcon->setVisible(false);
        break;
    case Code::StreamNotFound:
        qCInfo(lcPlayer).noquote() << "STREAM NOT FOUND";
        break;
    case Code::BufferFlush:
        qCInfo(lcPlayer).noquote() << "Buffer Flush";
        break;
    }
}

void SimpleStageVideo::onAsyncError(VideoErrorEvent& event) {
    if (isActive())
        qCInfo(lcPlayer).noquote() << "ASYNC ERROR: " + event.text();
}

void SimpleStageVideo::onIOError(VideoErrorEvent& event) {
    if (isActive())
        qCInfo(lcPlayer).noquote() << "IO ERROR: " + QString::number(event.errorId());
}

// The cover's alpha is the record of the paused state: 1 is paused, 0 is playing. A tap flips it,
// and the controls show while the cover does not.
void SimpleStageVideo::playPause(PointerEvent&) {
    if (!isActive() || !m_stream)
        return;
    if (m_cover->alpha() != 0) {
        m_cover->setAlpha(0);
        setControlsVisible(true);
        m_stream->resume();
    } else {
        m_cover->setAlpha(1);
        setControlsVisible(false);
        m_stream->pause();
    }
}

void SimpleStageVideo::setControlsVisible(bool visible) {
    if (m_controls)
        m_controls->setVisible(visible);
}

// Pauses or resumes from outside without touching the cover. Calls before playback has started
// have no effect.
void SimpleStageVideo::PauseVideo(bool IS_PAUSED) {
    if (!vidPlaying || !isActive() || !m_stream)
        return;
    if (IS_PAUSED)
        m_stream->pause();
    else
        m_stream->resume();
}

// The button's frame holds the state: 1 is sound on, 2 is muted. Unmuting sets full volume, not
// the level from before. The desktop changes the stream's volume, devices their own.
void SimpleStageVideo::MuteVideo(Event&) {
    if (!m_controls)
        return;
    Symbol* button = nested(m_controls, "btn_vol");
    const bool mute = button->currentFrame() == 1;
    const double volume = mute ? 0 : 1;
    if (isDesktop()) {
        if (m_stream)
            m_stream->setVolume(volume);
    } else if (DeviceVolume::instance().isSupported()) {
        DeviceVolume::instance().setVolume(volume);
    }
    button->gotoAndStop(mute ? 2 : 1);
}

void SimpleStageVideo::volumeChangedHandler(VolumeEvent& event) {
    if (m_cleared || !m_controls)
        return;
    nested(m_controls, "btn_vol")->gotoAndStop(event.volume() == 0 ? 2 : 1);
}

// Moves the plane up by n, as it does not move with the display. With VH 300, an n of 300 is still
// placed; at 301 the video is past its own height, so it is paused under the cover instead.
void SimpleStageVideo::MoveVideo(double n) {
    if (!m_plane || !isActive())
        return;
    const double top = G::HEADER_HEIGHT + HH - n;
    if (top < G::HEADER_HEIGHT + HH - VH) {
        m_cover->setAlpha(1);
        setControlsVisible(false);
        if (m_stream)
            m_stream->pause();
        return;
    }
    m_plane->setViewPort(QRectF(0, top, sw, VH));
}

// A window wider than high gets the video full screen; otherwise, a square one included, it
// returns to its place under the header. The plane is placed in window coordinates but the cover
// and the bar in the player's, hence the -HEADER_HEIGHT for the window's top.
void SimpleStageVideo::ResizeVideo(double w, double h) {
    if (isDesktop() || !m_plane || !isActive())
        return;
    if (w > h) {
        m_plane->setViewPort(QRectF(0, 0, w, h));
        placeCover(0, -G::HEADER_HEIGHT, w, h, h / 2);
        // The bar keeps to the bottom of the full-screen video, as high as its play head.
        if (m_controls)
            layOutBar(-G::HEADER_HEIGHT + h - BAR_SHARE * h, BAR_SHARE * h);
    } else {
        m_plane->setViewPort(QRectF(0, G::HEADER_HEIGHT + HH, w, VH));
        placeCover(0, HH, w, VH, VH / 2);
        if (m_controls)
            layOutBar(HH + VH - BAR_SHARE * VH, BAR_SHARE * VH);
    }
    placeBufferIcon(w / 2);
    SetupFullScreenControls(w, h);
}

void SimpleStageVideo::SetupFullScreenControls(double width, double) {
    if (!m_controls)
        return;
    // Controls that SetupControls() has not added yet are laid out but not shown early.
    if (m_controls->parentNode() == this)
        addChild(m_controls);
    layOutTrack(width);
}

// False when a listener cleared or deleted the player.
bool SimpleStageVideo::dispatchVideoLoaded() {
    QPointer<SimpleStageVideo> self(this);
    dispatchEvent(ZUVEvent(ZUVEvent::VIDEO_LOADED));
    // self is tested first, because m_cleared must not be read from a deleted player.
    return self && !m_cleared;
}

void SimpleStageVideo::goClear() {
    if (m_cleared)
        return;
    // Set first, so that a second call returns at once and events raised during the teardown are
    // ignored.
    m_cleared = true;
    if (!isIOS()) {
        if (m_stream)
            m_stream->setMetaDataCallback({});
        m_connection->close();
    }
    stopListeningToStream();
    releaseStream();
    dropAbortTimer();
    if (afterTimer) {
        afterTimer->stop();
        afterTimer->removeAllListenersOf(this);
        afterTimer->deleteLater();
        afterTimer = nullptr;
    }
    stopFrameUpdates();
    // Ends a drag that may still be under way.
    if (m_controls)
        part(m_controls, "playHead")->stopDrag();
    if (isDesktop())
        releaseView();
    else
        releasePlane();
    if (m_awaitingAvailability) {
        m_awaitingAvailability = false;
        if (VideoPlanes* planes = VideoPlanes::of(G::MainStage))
            planes->unwatchAvailability(this);
    }
    if (m_listeningToVolume)
        DeviceVolume::instance().removeEventListener(VolumeEvent::VOLUME_CHANGED, this,
                                                     &SimpleStageVideo::volumeChangedHandler);
}
