/*
 * Shows one video with its title, buttons and player, and under them a grid of related videos that
 * can take its place. The player is replaced for each video or quality, and its VIDEO_LOADED event
 * drives the rest: onVideoLoaded places the blocks, switches the buttons on and, the first time,
 * builds the grid. VD is the current record; a tapped tile trades records with it, and
 * REMOVED_VIDEO remembers the one left outside the grid. Server answers share one event of one
 * client, so each handler is attached for its own request and removed on arrival. clearVideo
 * undoes it all.
 */
#include "screens/VideoScreen.h"

#include "AppLogging.h"
#include "GlobalVarContainer.h"
#include "MainInterface.h"
#include "VideoTile.h"
#include "ZUVEvent.h"
#include "platform/DisplayEvent.h"
#include "platform/PointerEvent.h"
#include "platform/RectNode.h"
#include "platform/ShareSheet.h"
#include "platform/Stage.h"
#include "platform/Symbol.h"
#include "platform/SystemBrowser.h"
#include "platform/TextField.h"
#include "utilities/CachedImage.h"
#include "utilities/ConnectionMonitor.h"
#include "utilities/DownloadQueue.h"
#include "utilities/DownloadQueueEvent.h"
#include "utilities/KineticScroller.h"
#include "utilities/LoadedImageEvent.h"
#include "utilities/LocalFiles.h"
#include "utilities/PhpUtility.h"
#include "utilities/PhpUtilityEvent.h"
#include "utilities/SimpleStageVideo.h"
#include "utilities/ValueConversion.h"
#include "utilities/XmlParser.h"

#include <QDebug>
#include <QFileInfo>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <random>

namespace {
using G = GlobalVarContainer;

const QColor BACK_COLOR(0x1f, 0x29, 0x37);
const QString TITLE_TXT = QStringLiteral("title_txt");
const QString UPLOADS = QStringLiteral("wp-content/uploads/");
constexpr double HEADING_SIZE = 22;
constexpr double HEADING_GAP = 20;
constexpr double GRID_GAP = 10;
constexpr double HEADING_X_SHARE = 0.05;
constexpr double FULL_SCREEN_BUTTON_SHARE = 0.1;
constexpr double FULL_SCREEN_INSET_SHARE = 0.05;
constexpr int NOT_CHOSEN = 1;
constexpr int CHOSEN = 2;
constexpr int NOT_LIKED = 1;
constexpr int LIKED = 2;
// The full-screen button's frames are named for what a tap will do: ENTER shows in the page
// layout, LEAVE in full screen.
constexpr int ENTER = 1;
constexpr int LEAVE = 2;

// An empty link or one without a scheme gives an empty scheme and is refused like any other that
// is not http or https.
bool isNetworkUrl(const QString& link) {
    const QString scheme = QUrl(link).scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

void scaleToWidth(Symbol* symbol, double width) {
    // Works from the design width and not the present one, so repeated calls do not build up: 540
    // drawn and 1080 wanted is a scale of 2 each time. A symbol without width keeps its scale,
    // which avoids a division by zero.
    const double designWidth = symbol->designSize().width();
    if (designWidth > 0)
        symbol->setScaleXY(width / designWidth);
}

// The client keeps the answer in its shared myXML, so read it in the handler, before sending
// another request. PHP_UTIL must not be null.
QString answerText() {
    return XmlParser::data(G::PHP_UTIL->myXML).text();
}

bool sameRecord(const VideoDataPtr& a, const VideoDataPtr& b) {
    return a && b && a->ID == b->ID;
}
} // namespace

// The connection state is read once here, and the later methods go by that reading; having no
// monitor counts as offline. The blocks must exist before the player, which is placed by the
// title's height, and before the opacities and listeners, which are set on their buttons.
VideoScreen::VideoScreen(VideoDataPtr v, bool isDownloaded)
    : VD(std::move(v)), IS_DOWNLOADED(isDownloaded),
      NET_STATUS(G::NET_MONITOR && G::NET_MONITOR->GetStatus()), sw(G::ScreenW), sh(G::ScreenH) {
    buildBlocks();
    makePlayer(VD->FILENAME, IS_DOWNLOADED);
    writeTaxonomyLines();
    setBuildOpacities();
    setUpQualityButtons();
    listenToButtons();
    if (NET_STATUS)
        startCountChain();
}

// A waiting layout call holds a bare pointer to this page, so it must not outlive it.
VideoScreen::~VideoScreen() {
    cancelLayoutCall();
}

// Building

void VideoScreen::buildBlocks() {
    Symbol* art = Symbol::create(QStringLiteral("Video_Screen"));
    vidTitle = art->symbol(QStringLiteral("vidTitle"));
    vid_buttons = art->symbol(QStringLiteral("vid_buttons"));

    vidHolder = new DisplayNode(this);
    back = new RectNode(sw, sh, BACK_COLOR, vidHolder);
    // Moving both blocks into vidHolder takes them out of the drawing before it is deleted; left
    // inside, they would be deleted with it.
    vidHolder->addChild(vid_buttons);
    vidHolder->addChild(vidTitle);
    delete art;
    vidTitle->setPos(0, 0);
    scaleToWidth(vidTitle, sw);
    scaleToWidth(vid_buttons, sw);
    button(QStringLiteral("btn_download"))->child(QStringLiteral("loadBar"))->setVisible(false);
    vidTitle->setCacheAsBitmap(true);

    placeTitleText();

    loadImg = Symbol::create(QStringLiteral("VideoLoading_Img"), vidHolder);
    // Kept with the page also while it is off the display.
    loadImg->setParent(this);
    scaleToWidth(loadImg, sw);
    // A provisional stack: title, loading picture, buttons. Once the video's height is known,
    // placeBelowVideo sets the buttons anew.
    loadImg->setY(vidTitle->height());
    vid_buttons->setY(loadImg->y() + loadImg->height());

    btn_fullScreen = Symbol::create(QStringLiteral("Btn_FullScreen"));
    btn_fullScreen->setParent(this);
    btn_fullScreen->setMouseChildren(false);
    btn_fullScreen->setHandCursor(true);
}

void VideoScreen::placeTitleText() {
    TextField* title = vidTitle->textField(TITLE_TXT);
    const TextField* views = vidTitle->textField(QStringLiteral("views_txt"));
    title->setHtmlText(VD->TITLE);
    // The title stands on the views line and grows upwards: with the views at 60, a title 44 high
    // starts at 16 and one 22 high at 38. The height is known only after the text is set.
    title->setY(views->y() - title->height());
}

void VideoScreen::writeTaxonomyLines() {
    TextField* seg = vid_buttons->textField(QStringLiteral("segTxt"));
    TextField* cat = vid_buttons->textField(QStringLiteral("catTxt"));
    seg->setMouseEnabled(false);
    cat->setMouseEnabled(false);
    // Offline the lines keep their drawn text, but they have already stopped taking the pointer.
    if (!NET_STATUS)
        return;
    seg->setHtmlText(QStringLiteral("Segment: <font color='#FFFFFF'>") + VD->GetSegment() +
                     QStringLiteral("</font>"));
    cat->setHtmlText(QStringLiteral("Category: <font color='#FFFFFF'>") + VD->GetCategory() +
                     QStringLiteral("</font>"));
}

void VideoScreen::setBuildOpacities() {
    // The alpha set here for sharing is also its record: setButtonsAfterLoad makes the button
    // answer only if it still reads 1.
    const bool shareable = G::OS_TYPE != QLatin1String("DESKTOP") && ShareSheet::instance().isSupported();
    if (!shareable || !NET_STATUS)
        button(QStringLiteral("btn_Share"))->setAlpha(UNAVAILABLE);
    if (!NET_STATUS)
        button(QStringLiteral("btn_Like"))->setAlpha(UNAVAILABLE);
    if (VD->LINK.isEmpty() || !NET_STATUS)
        button(QStringLiteral("btn_Info"))->setAlpha(UNAVAILABLE);
    const bool qualities = !IS_DOWNLOADED && NET_STATUS;
    for (const char* name : {"btn_Low", "btn_HD"})
        button(QString::fromLatin1(name))->setAlpha(qualities ? 1 : UNAVAILABLE);
}

void VideoScreen::setUpQualityButtons() {
    // Only a streamed video can change quality. A downloaded one has its single file, and offline
    // nothing can be fetched, so the listeners are attached but the buttons do not answer.
    const bool qualities = !IS_DOWNLOADED && NET_STATUS;
    for (const char* name : {"btn_Low", "btn_SD", "btn_HD"}) {
        Symbol* quality = button(QString::fromLatin1(name));
        setAnswering(quality, qualities);
        quality->addEventListener(PointerEvent::CLICK, this, &VideoScreen::onQuality);
    }
    if (qualities)
        button(QStringLiteral("btn_SD"))->gotoAndStop(CHOSEN);
}

// Every button but the quality ones answers from the first "Video Loaded" on.
void VideoScreen::listenToButtons() {
    // Listeners go on once for the life of the page, and from then on setAnswering alone opens or
    // closes a button. A change of video therefore adds no second listener.
    for (const char* name : {"btn_Share", "btn_Info", "btn_Like", "btn_download"})
        setAnswering(button(QString::fromLatin1(name)), false);
    button(QStringLiteral("btn_Share"))->addEventListener(PointerEvent::CLICK, this, &VideoScreen::onShare);
    button(QStringLiteral("btn_Info"))->addEventListener(PointerEvent::CLICK, this, &VideoScreen::onInfo);
    button(QStringLiteral("btn_Like"))
        ->addEventListener(PointerEvent::MOUSE_DOWN, this, &VideoScreen::onLike);
    button(QStringLiteral("btn_download"))
        ->addEventListener(PointerEvent::MOUSE_DOWN, this, &VideoScreen::onDownload);
    btn_fullScreen->addEventListener(PointerEvent::CLICK, this, &VideoScreen::onFullScreen);
}

Symbol* VideoScreen::button(const QString& name) const {
    return vid_buttons->symbol(name);
}

TextField* VideoScreen::label(const QString& buttonName) const {
    return button(buttonName)->textField(TITLE_TXT);
}

bool VideoScreen::answers(const DisplayNode* button) {
    return button->mouseEnabled();
}

// The mouseEnabled flag is the button's state, and answers reads it back. With its children closed
// to the pointer, a press on any drawn part counts as one on the button.
void VideoScreen::setAnswering(DisplayNode* button, bool on) {
    button->setMouseEnabled(on);
    button->setMouseChildren(false);
    button->setHandCursor(on);
}

// The player

void VideoScreen::makePlayer(const QString& address, bool downloaded) {
    player = new SimpleStageVideo(address, vidTitle->height(), downloaded);
    player->setParent(this);
    player->addEventListener(ZUVEvent::VIDEO_LOADED, this, &VideoScreen::onVideoLoaded);
    player->init();
    vidHolder->addChild(player);
}

void VideoScreen::closePlayer() {
    if (!player)
        return;
    // Listening ends first, so that a load still under way in the old player cannot be taken for
    // one of its successor.
    player->removeEventListener(ZUVEvent::VIDEO_LOADED, this, &VideoScreen::onVideoLoaded);
    player->goClear();
    player->removeFromParent();
    // Deletion waits for the event loop, so a call further up the stack that is still using the
    // player can finish. The null pointer then tells the other methods that there is none.
    player->deleteLater();
    player = nullptr;
}

void VideoScreen::PauseVideo(bool IS_PAUSED) {
    if (player)
        player->PauseVideo(IS_PAUSED);
}

void VideoScreen::onVideoLoaded(Event&) {
    // Each player reports once here; the next one gets its own listener in makePlayer.
    player->removeEventListener(ZUVEvent::VIDEO_LOADED, this, &VideoScreen::onVideoLoaded);
    qCInfo(lcPlayer).noquote() << "VIDEO LOADED" << VD->FILENAME;
    if (loadImg->parentNode())
        loadImg->removeFromParent();
    button(QStringLiteral("btn_download"))->child(QStringLiteral("loadBar"))->setVisible(false);
    // Sets the buttons' y, from which GetRelatedVideos places its heading, so it has to come
    // before the grid is built.
    placeBelowVideo();
    button(QStringLiteral("btn_Like"))->gotoAndStop(G::LIKES.contains(VD->ID) ? LIKED : NOT_LIKED);
    VD->FILESIZE = VideoData::megabytesOf(player->FILE_SIZE);
    writeDownloadLabel();
    setButtonsAfterLoad();

    if (NET_STATUS && !IS_DOWNLOADED) {
        // The heading doubles as the sign that the grid exists. From the second video on it is
        // reused, and only has to be lifted again above the backing that placeBelowVideo has just
        // put on top.
        if (relatedTitle) {
            bringRelatedToFront();
            setBackHeight(vidHolder->contentBounds().bottom() - vid_buttons->y());
        } else {
            GetRelatedVideos();
        }
    } else {
        setBackHeight(sh);
    }
    // Comes last because the blocks were re-added above it; adding the button again puts it on top
    // of the player.
    placeFullScreenButton();
}

void VideoScreen::placeBelowVideo() {
    // Adding a child again moves it to the top, so the backing goes first and the buttons over it.
    vidHolder->addChild(back);
    vidHolder->addChild(vid_buttons);
    // One unit less than the video's lower edge, so the two overlap: a title 100 high and a video
    // 304 high give 403, not 404.
    const double y = vidTitle->height() + player->VH - 1;
    back->setY(y);
    vid_buttons->setY(y);
    // Cuts the backing to the window's bottom, so that the height it had for the last video does
    // not count when the content is measured next.
    setBackHeight(sh - y);
}

void VideoScreen::setBackHeight(double height) {
    // The content can end above the point measured from, and a negative height is held at 0.
    back->setSize(sw, std::max(0.0, height));
}

void VideoScreen::setButtonsAfterLoad() {
    Symbol* info = button(QStringLiteral("btn_Info"));
    const bool learnMore = !VD->LINK.isEmpty() && NET_STATUS;
    info->setAlpha(learnMore ? 1 : UNAVAILABLE);
    setAnswering(info, learnMore);

    Symbol* share = button(QStringLiteral("btn_Share"));
    // Goes by the opacity from setBuildOpacities, so changing the alpha of this button elsewhere
    // would also change whether it answers.
    setAnswering(share, share->alpha() == 1);

    Symbol* like = button(QStringLiteral("btn_Like"));
    setAnswering(like, NET_STATUS);

    Symbol* download = button(QStringLiteral("btn_download"));
    const auto& downloads = G::DOWNLOADS_ARRAY;
    // Matched by ID, because the stored list may hold a different record object for the same
    // video. A stored video keeps its button dimmed and closed.
    const bool stored =
        IS_DOWNLOADED || std::any_of(downloads.begin(), downloads.end(),
                                     [this](const VideoDataPtr& d) { return d->ID == VD->ID; });
    download->setAlpha(stored ? BUSY : 1);
    setAnswering(download, !stored);
}

void VideoScreen::writeDownloadLabel() {
    label(QStringLiteral("btn_download"))
        ->setHtmlText(QStringLiteral("DOWNLOAD (") + ValueConversion::numberText(VD->FILESIZE) +
                      QStringLiteral("MB)"));
}

void VideoScreen::placeFullScreenButton() {
    vidHolder->addChild(btn_fullScreen);
    scaleToWidth(btn_fullScreen, sw * FULL_SCREEN_BUTTON_SHARE);
    btn_fullScreen->setPos(FULL_SCREEN_INSET_SHARE * sw, vidTitle->height() + FULL_SCREEN_INSET_SHARE * sw);
    // The page's own button is hidden on the desktop; on other platforms it stays above the video.
    btn_fullScreen->setVisible(G::OS_TYPE != QLatin1String("DESKTOP"));
}

void VideoScreen::bringRelatedToFront() {
    if (relatedTitle)
        vidHolder->addChild(relatedTitle);
    if (thumbHolder)
        vidHolder->addChild(thumbHolder);
}

// Counts

void VideoScreen::startCountChain() {
    PhpUtility* client = G::PHP_UTIL;
    if (!client)
        return;
    client->removeEventListener(PhpUtilityEvent::PXML_UPDATED, this, &VideoScreen::onViewsTracked);
    client->addEventListener(PhpUtilityEvent::PXML_UPDATED, this, &VideoScreen::onVideoLikes);
    client->GetVideoLikes(VD->ID);
}

// Either handler may be the one waiting, depending on how far the chain has come, so both are
// removed.
void VideoScreen::stopCountChain() {
    if (PhpUtility* client = G::PHP_UTIL) {
        client->removeEventListener(PhpUtilityEvent::PXML_UPDATED, this, &VideoScreen::onVideoLikes);
        client->removeEventListener(PhpUtilityEvent::PXML_UPDATED, this, &VideoScreen::onViewsTracked);
    }
}

void VideoScreen::onVideoLikes(Event&) {
    PhpUtility* client = G::PHP_UTIL;
    client->removeEventListener(PhpUtilityEvent::PXML_UPDATED, this, &VideoScreen::onVideoLikes);
    const double likes = ValueConversion::toNumber(answerText());
    // An answer that is no number counts as 0; a NaN would stay NaN through each later like or
    // unlike.
    TOTAL_LIKES = std::isnan(likes) ? 0 : likes;
    writeLikes();
    // The likes handler is already off by now, so the next answer reaches the views handler and
    // not both.
    client->addEventListener(PhpUtilityEvent::PXML_UPDATED, this, &VideoScreen::onViewsTracked);
    client->TrackVideoViews(VD->ID);
}

void VideoScreen::onViewsTracked(Event&) {
    G::PHP_UTIL->removeEventListener(PhpUtilityEvent::PXML_UPDATED, this, &VideoScreen::onViewsTracked);
    vidTitle->textField(QStringLiteral("views_txt"))->setHtmlText(answerText() + QStringLiteral(" Views"));
}

void VideoScreen::writeLikes() {
    label(QStringLiteral("btn_Like"))
        ->setHtmlText(ValueConversion::numberText(TOTAL_LIKES) + QStringLiteral(" Likes"));
}

// Buttons

void VideoScreen::onShare(PointerEvent&) {
    if (isDragging())
        return;
    ShareSheet::instance().share(VD->TITLE, VD->SHARE_LINK());
}

void VideoScreen::onInfo(PointerEvent&) {
    // The scheme is tested first, so a link of another kind is not passed to the browser. A
    // refused link, or one the browser fails to open, closes the button; the next loaded video
    // with a link opens it again.
    if (isNetworkUrl(VD->LINK) && SystemBrowser::open(QUrl(VD->LINK)))
        return;
    qCInfo(lcSwitcher).noquote() << "LINK REFUSED" << VD->LINK;
    Symbol* info = button(QStringLiteral("btn_Info"));
    info->setAlpha(UNAVAILABLE);
    setAnswering(info, false);
}

void VideoScreen::onLike(PointerEvent&) {
    if (!G::PHP_UTIL)
        return;
    Symbol* like = button(QStringLiteral("btn_Like"));
    setAnswering(like, false);
    like->setAlpha(BUSY);
    // The user may switch videos before the answer comes, so the record and the direction of the
    // request are kept apart from VD and the button's frame.
    m_likeRecord = VD;
    // The frame is the state: a tap on the NOT_LIKED frame asks to add a like, on the other to
    // take it away.
    m_liking = like->currentFrame() == NOT_LIKED;
    G::PHP_UTIL->addEventListener(PhpUtilityEvent::PXML_UPDATED, this, &VideoScreen::onLikeAnswer);
    G::PHP_UTIL->AddRemoveLike(VD->ID, m_liking);
}

void VideoScreen::onLikeAnswer(Event&) {
    G::PHP_UTIL->removeEventListener(PhpUtilityEvent::PXML_UPDATED, this, &VideoScreen::onLikeAnswer);
    const VideoDataPtr record = std::move(m_likeRecord);
    // The ID list and the record list describe the same likes and change together. They follow the
    // record that was sent, even when another video is showing by now.
    if (m_liking) {
        G::LIKES.append(record->ID);
        G::LIKED_VIDEOS.append(record);
    } else {
        auto& liked = G::LIKED_VIDEOS;
        const auto found = std::find_if(liked.begin(), liked.end(),
                                        [&record](const VideoDataPtr& v) { return v->ID == record->ID; });
        // The record may be missing from the list, and erasing at end() is not allowed.
        if (found != liked.end())
            liked.erase(found);
        G::LIKES.removeOne(record->ID);
    }
    Symbol* like = button(QStringLiteral("btn_Like"));
    like->setAlpha(1);
    setAnswering(like, true);
    // A switch of video meanwhile: the button and its label are the new video's.
    if (sameRecord(record, VD)) {
        // Adjusts the count already shown instead of asking again: 12 becomes 13 after a like and
        // 11 after an unlike.
        TOTAL_LIKES += m_liking ? 1 : -1;
        writeLikes();
        like->gotoAndStop(m_liking ? LIKED : NOT_LIKED);
    }
    // Raised after a like as well as after an unlike, so a listener has to look at the lists to
    // learn which it was.
    dispatchEvent(ZUVEvent(ZUVEvent::VIDEO_UNLIKED));
}

void VideoScreen::onQuality(PointerEvent& e) {
    if (!player)
        return;
    const auto* tapped = static_cast<DisplayNode*>(e.currentTarget());
    // Any button other than the two named ones means the standard quality, whose suffix is empty.
    const QString suffix = tapped == button(QStringLiteral("btn_Low"))  ? LOW
                           : tapped == button(QStringLiteral("btn_HD")) ? HIGH
                                                                        : QString();
    if (suffix == CURRENT_QUALITY)
        return;
    showQuality(suffix);
    closePlayer();
    // Brings the page back to its top, because the new player is placed for an unscrolled page.
    stopScrolling();
    // The address is built anew from the record's plain file name, which is not changed, so
    // suffixes do not pile up when the quality is switched repeatedly.
    makePlayer(qualityAddress(VD->FILENAME, suffix), false);
    // The loading picture covers the new player until onVideoLoaded takes it away; the related
    // blocks are then lifted above it again.
    vidHolder->addChild(loadImg);
    bringRelatedToFront();
}

// Sets the stored suffix and all three frames together, so exactly one button shows as chosen for
// each of the three suffixes.
void VideoScreen::showQuality(const QString& suffix) {
    CURRENT_QUALITY = suffix;
    button(QStringLiteral("btn_Low"))->gotoAndStop(suffix == LOW ? CHOSEN : NOT_CHOSEN);
    button(QStringLiteral("btn_SD"))->gotoAndStop(suffix.isEmpty() ? CHOSEN : NOT_CHOSEN);
    button(QStringLiteral("btn_HD"))->gotoAndStop(suffix == HIGH ? CHOSEN : NOT_CHOSEN);
}

QString VideoScreen::qualityAddress(const QString& filename, const QString& suffix) {
    if (suffix.isEmpty())
        return filename;
    const qsizetype nameStart = filename.lastIndexOf(QLatin1Char('/')) + 1;
    const qsizetype dot = filename.lastIndexOf(QLatin1Char('.'));
    // A dot before the last slash belongs to a folder. In "clips/a.b/run" the name starts at 10
    // and the dot is at 7, so the suffix goes on the end; in "clips/a.b/run.mp4" it goes between
    // "run" and ".mp4".
    if (dot < nameStart)
        return filename + suffix;
    return filename.left(dot) + suffix + filename.mid(dot);
}

void VideoScreen::onDownload(PointerEvent&) {
    Symbol* download = button(QStringLiteral("btn_download"));
    // Closed at once, so that a second press cannot queue the same video twice.
    setAnswering(download, false);
    download->child(QStringLiteral("loadBar"))->setVisible(true);
    const QString target = LocalFiles::videoFile(VD->FILENAME);
    if (target.isEmpty() || QFileInfo::exists(target))
        return;
    DownloadQueue* queue = G::DOWNLOAD_QUEUE;
    // Asked before the video is added, as adding it changes the queue. With an empty queue the
    // progress events will be for this video; otherwise they belong to one ahead of it, so the
    // page does not listen and shows a waiting label instead.
    if (queue->GetQueue() == 0) {
        listenToQueue(true);
    } else {
        label(QStringLiteral("btn_download"))->setHtmlText(QStringLiteral("IN DOWNLOAD QUEUE"));
        download->setAlpha(BUSY);
    }
    queue->AddToQueue(VD, target);
}

void VideoScreen::listenToQueue(bool on) {
    DownloadQueue* queue = G::DOWNLOAD_QUEUE;
    // The flag makes repeated calls harmless: the three listeners are added or removed as one set,
    // and asking for the state already held does nothing.
    if (!queue || on == m_listeningToQueue)
        return;
    m_listeningToQueue = on;
    if (on) {
        queue->addEventListener(ZUVEvent::DATA_UPDATE, this, &VideoScreen::onDownloadProgress);
        queue->addEventListener(ZUVEvent::DOWNLOAD_COMPLETE, this, &VideoScreen::onDownloadComplete);
        queue->addEventListener(DownloadQueueEvent::DOWNLOAD_FAILED, this, &VideoScreen::onDownloadFailed);
    } else {
        queue->removeEventListener(ZUVEvent::DATA_UPDATE, this, &VideoScreen::onDownloadProgress);
        queue->removeEventListener(ZUVEvent::DOWNLOAD_COMPLETE, this, &VideoScreen::onDownloadComplete);
        queue->removeEventListener(DownloadQueueEvent::DOWNLOAD_FAILED, this, &VideoScreen::onDownloadFailed);
    }
}

void VideoScreen::onDownloadProgress(Event&) {
    button(QStringLiteral("btn_download"))
        ->child(QStringLiteral("loadBar"))
        ->setWidth(LOAD_BAR_WIDTH * G::DOWNLOAD_QUEUE->DATA_LOADED);
}

void VideoScreen::onDownloadComplete(Event&) {
    // The button is not opened again here, since a finished video needs no second download.
    listenToQueue(false);
    button(QStringLiteral("btn_download"))->child(QStringLiteral("loadBar"))->setWidth(LOAD_BAR_WIDTH);
}

// The button is given back so that the download can be tried again.
void VideoScreen::onDownloadFailed(Event&) {
    listenToQueue(false);
    Symbol* download = button(QStringLiteral("btn_download"));
    DisplayNode* bar = download->child(QStringLiteral("loadBar"));
    bar->setVisible(false);
    bar->setWidth(0);
    download->setAlpha(1);
    setAnswering(download, true);
    // Puts the size back in place of the queue label.
    writeDownloadLabel();
}

// Full screen

void VideoScreen::onFullScreen(PointerEvent&) {
    if (isDragging())
        return;
    if (IS_FULLSCREEN)
        leaveFullScreen();
    else
        enterFullScreen();
}

void VideoScreen::enterFullScreen() {
    IS_FULLSCREEN = true;
    // The page must not scroll under a full-screen video; leaveFullScreen sets the dragging up
    // again.
    if (scroller)
        scroller->stopListeningForPresses();
    btn_fullScreen->gotoAndStop(LEAVE);
    if (G::MainStage)
        G::MainStage->setAspectRatio(Stage::AspectRatio::Landscape);
    setBlocksVisible(false);
    if (G::MAIN_INTERFACE)
        G::MAIN_INTERFACE->HideHeader(false);
    if (G::MainStage)
        G::MainStage->addEventListener(DisplayEvent::ORIENTATION_CHANGE, this,
                                       &VideoScreen::onOrientationChange);
    cancelLayoutCall();
    // The layout waits so that the turn asked for above has time to happen. The handle is cleared
    // as the call begins, so that cancelLayoutCall does not later cancel a call that has already
    // run.
    m_layoutCall = Ticker::instance().callAfter(FULL_SCREEN_LAYOUT_DELAY_MS, [this] {
        m_layoutCall = 0;
        landscapeLayout();
    });
}

void VideoScreen::leaveFullScreen() {
    IS_FULLSCREEN = false;
    // Without this, a quick return could be followed by the delayed landscape layout on a portrait
    // page.
    cancelLayoutCall();
    if (scroller)
        scroller->SetupDragging();
    btn_fullScreen->gotoAndStop(ENTER);
    // Has to come before the portrait request below: onOrientationChange asks for landscape on
    // each turn and would undo it.
    if (G::MainStage)
        G::MainStage->removeEventListener(DisplayEvent::ORIENTATION_CHANGE, this,
                                          &VideoScreen::onOrientationChange);
    setBlocksVisible(true);
    if (G::MAIN_INTERFACE)
        G::MAIN_INTERFACE->HideHeader(true);
    if (G::MainStage)
        G::MainStage->setAspectRatio(Stage::AspectRatio::Portrait);
    portraitLayout();
}

void VideoScreen::setBlocksVisible(bool visible) {
    vidTitle->setVisible(visible);
    vid_buttons->setVisible(visible);
    // There is no heading or grid before the first load, nor for a downloaded or offline video.
    if (relatedTitle)
        relatedTitle->setVisible(visible);
    if (thumbHolder)
        thumbHolder->setVisible(visible);
}

void VideoScreen::landscapeLayout() {
    // The device sizes are those of the upright screen, so they are exchanged here and sw and sh
    // then describe the turned one; portraitLayout puts them back. Code that needs the upright
    // width during full screen cannot use sw.
    sw = G::DEVICE_HEIGHT;
    sh = G::DEVICE_WIDTH;
    const double width = sw * FULL_SCREEN_BUTTON_SHARE;
    scaleToWidth(btn_fullScreen, width);
    btn_fullScreen->setPos(width / 2, width - vidTitle->height());
    if (player)
        player->ResizeVideo(G::DEVICE_HEIGHT, G::DEVICE_WIDTH);
}

void VideoScreen::portraitLayout() {
    sw = G::DEVICE_WIDTH;
    sh = G::DEVICE_HEIGHT;
    placeFullScreenButton();
    if (player)
        player->ResizeVideo(sw, sh);
}

void VideoScreen::onOrientationChange(Event&) {
    Stage* stage = G::MainStage;
    // Each turn asks for landscape again while full screen lasts, and the layout then follows the
    // way the device is held. An unknown position leaves the layout as it was.
    stage->setAspectRatio(Stage::AspectRatio::Landscape);
    switch (stage->deviceOrientation()) {
    case Stage::Orientation::Default:
    case Stage::Orientation::UpsideDown:
        portraitLayout();
        break;
    case Stage::Orientation::RotatedLeft:
    case Stage::Orientation::RotatedRight:
        landscapeLayout();
        break;
    case Stage::Orientation::Unknown:
        break;
    }
}

void VideoScreen::cancelLayoutCall() {
    // Zero stands for no waiting call, so this may be called at any time and more than once.
    if (m_layoutCall)
        Ticker::instance().cancel(m_layoutCall);
    m_layoutCall = 0;
}

// Related videos

void VideoScreen::GetRelatedVideos() {
    selectRelated();
    placeHeading();
    thumbHolder = new DisplayNode(vidHolder);
    if (relatedVideos.isEmpty())
        return;
    shuffleRelated();
    // The gap grows with the window: a heading at 700 and 50 high, in a width of 1080, puts the
    // tiles at 700 + 50 + 20 = 770.
    RowStart = relatedTitle->y() + relatedTitle->height() + GRID_GAP * sw / DESIGN_WIDTH;
    thumbHolder->setY(RowStart);
    LoadThumb();
    setUpScrolling();
}

// A record whose segment or category is no number equals nothing, itself included.
void VideoScreen::selectRelated() {
    for (const VideoDataPtr& record : std::as_const(G::VIDEOS)) {
        if (record->SEGMENTS != VD->SEGMENTS || record->CATEGORY != VD->CATEGORY)
            continue;
        // The playing video is kept out of its own grid. Its catalogue record is remembered, as it
        // goes into the first tile that is tapped; if the catalogue lacks the video, REMOVED_VIDEO
        // is not set here.
        if (record->ID == VD->ID)
            REMOVED_VIDEO = record;
        else
            relatedVideos.append(record);
    }
}

// A fresh order at each opening; the cap is taken after it, so any record can be drawn.
void VideoScreen::shuffleRelated() {
    std::mt19937 engine{std::random_device{}()};
    std::shuffle(relatedVideos.begin(), relatedVideos.end(), engine);
}

void VideoScreen::placeHeading() {
    const double unit = sw / DESIGN_WIDTH;
    relatedTitle = Symbol::create(QStringLiteral("Title_Label"), vidHolder);
    relatedTitle->setMouseEnabled(false);
    relatedTitle->setMouseChildren(false);
    relatedTitle->textField(TITLE_TXT)->setHtmlText(
        QStringLiteral("<font size='%1px' color='#ffffff'>Related Videos</font>")
            .arg(int(std::floor(HEADING_SIZE * unit + 0.5))));
    relatedTitle->setPos(HEADING_X_SHARE * sw, vid_buttons->y() + vid_buttons->height() + HEADING_GAP * unit);
    relatedTitle->setCacheAsBitmap(true);
}

void VideoScreen::setUpScrolling() {
    scroller =
        new KineticScroller(KineticScroller::row(KineticScroller::Owner::VideoScreen), vidHolder, this, this);
    // The scroller moves vidHolder, and the player is told each step with the sign turned round.
    // It is looked up at every step because it is replaced, or missing, between videos.
    scroller->afterStep = [this](double y) {
        if (player)
            player->MoveVideo(-y);
    };
    // The first video may finish loading during full screen; dragging then waits until
    // leaveFullScreen sets it up.
    if (!IS_FULLSCREEN)
        scroller->SetupDragging();
}

// One picture at a time, with cnt naming the record. The callers make sure that cnt is below the
// size of relatedVideos.
void VideoScreen::LoadThumb() {
    m_loadingThumb = new CachedImage();
    m_loadingThumb->setParent(this);
    m_loadingThumb->addEventListener(LoadedImageEvent::LOADED_IMAGE_COMPLETE, this,
                                     &VideoScreen::onThumbComplete);
    m_loadingThumb->SetImage(G::PATH + UPLOADS + relatedVideos.at(cnt)->THUMBNAIL);
}

void VideoScreen::onThumbComplete(Event&) {
    // From here on the picture belongs to a tile, so releaseTiles must no longer find it as the
    // one loading.
    CachedImage* picture = std::exchange(m_loadingThumb, nullptr);
    picture->removeEventListener(LoadedImageEvent::LOADED_IMAGE_COMPLETE, this,
                                 &VideoScreen::onThumbComplete);
    auto* tile = new VideoTile(relatedVideos.at(cnt), picture, VideoTile::relatedGridStyle());
    thumbHolder->addChild(tile);
    // Uses the window width from G and not sw, which holds the turned screen's width when a
    // picture arrives during full screen.
    tile->setPos(VideoTile::gridPosition(cnt, G::ScreenW));
    thumbArray.append(tile);
    tile->addEventListener(PointerEvent::CLICK, this, &VideoScreen::onShowVideo);
    // The backing is lengthened with each tile, so that it reaches down to the lowest row loaded
    // so far.
    setBackHeight(vidHolder->contentBounds().bottom() - vid_buttons->y());
    ++cnt;
    if (cnt < std::min<qsizetype>(relatedVideos.size(), VideoTile::RELATED_LIMIT))
        LoadThumb();
}

bool VideoScreen::isDragging() const {
    return scroller && scroller->IS_DRAGGING();
}

// A further tap waits until the tapped video has its player.
void VideoScreen::onShowVideo(PointerEvent& e) {
    if (isDragging() || SELECTED_BTN)
        return;
    label(QStringLiteral("btn_download"))->setHtmlText(QStringLiteral("DOWNLOAD (?MB)"));
    SELECTED_BTN = static_cast<VideoTile*>(e.currentTarget());
    // The tile is drawn live while its picture and text change; it is cached again once the new
    // ones are in.
    SELECTED_BTN->setCacheAsBitmap(false);
    closePlayer();
    // The order matters: the old record is saved before VD is overwritten, and the tile's record
    // is read before SwapVideoButton replaces it. With A playing and B tapped, VD becomes B and
    // the tile gets A.
    m_swapShown = VD;
    VD = SELECTED_BTN->data;
    G::VIDEO_HISTORY.append(VD);
    SwapVideoButton();
}

// Without an outside record (a stored video no longer in the catalogue) the tile shows the video that
// was playing.
void VideoScreen::SwapVideoButton() {
    auto* thumb = static_cast<CachedImage*>(SELECTED_BTN->thumb);
    // The tile may still be restoring its picture after a cancelled swap. That handler would
    // otherwise answer the load started below as well.
    thumb->removeEventListener(LoadedImageEvent::LOADED_IMAGE_COMPLETE, this,
                               &VideoScreen::onRestoredThumbComplete);
    thumb->DestroyBitmap();
    thumb->setScaleXY(1);
    // Kept so that cancelSwap can give the tile its own record back.
    m_swapOldRecord = SELECTED_BTN->data;
    SELECTED_BTN->data = REMOVED_VIDEO ? REMOVED_VIDEO : m_swapShown;
    thumb->addEventListener(LoadedImageEvent::LOADED_IMAGE_COMPLETE, this, &VideoScreen::onSwapThumbComplete);
    thumb->SetImage(G::PATH + UPLOADS + SELECTED_BTN->data->THUMBNAIL);
}

void VideoScreen::onSwapThumbComplete(Event&) {
    // Clearing SELECTED_BTN ends the swap and lets tiles be tapped again; the player for the new
    // VD follows at the end of this method.
    VideoTile* tile = std::exchange(SELECTED_BTN, nullptr);
    tile->thumb->removeEventListener(LoadedImageEvent::LOADED_IMAGE_COMPLETE, this,
                                     &VideoScreen::onSwapThumbComplete);
    tile->refill(tile->data, VideoTile::relatedGridStyle());
    // The exchange is complete: the playing video is now the one outside the grid and will go into
    // the next tapped tile.
    REMOVED_VIDEO = VD;
    m_swapOldRecord.reset();
    m_swapShown.reset();
    tile->setCacheAsBitmap(true);
    ResetVideoPlayer();
}

// A back step during a swap wins: the tile gets its own record and picture back.
void VideoScreen::cancelSwap() {
    VideoTile* tile = std::exchange(SELECTED_BTN, nullptr);
    auto* thumb = static_cast<CachedImage*>(tile->thumb);
    thumb->removeEventListener(LoadedImageEvent::LOADED_IMAGE_COMPLETE, this,
                               &VideoScreen::onSwapThumbComplete);
    thumb->DestroyBitmap();
    tile->data = std::move(m_swapOldRecord);
    m_swapShown.reset();
    thumb->addEventListener(LoadedImageEvent::LOADED_IMAGE_COMPLETE, this,
                            &VideoScreen::onRestoredThumbComplete);
    thumb->SetImage(G::PATH + UPLOADS + tile->data->THUMBNAIL);
}

void VideoScreen::onRestoredThumbComplete(Event& e) {
    auto* thumb = static_cast<DisplayNode*>(e.currentTarget());
    thumb->removeEventListener(LoadedImageEvent::LOADED_IMAGE_COMPLETE, this,
                               &VideoScreen::onRestoredThumbComplete);
    // The tile is found through the picture's parent, since SELECTED_BTN is empty by now and more
    // than one tile may be restoring.
    auto* tile = static_cast<VideoTile*>(thumb->parentNode());
    tile->refill(tile->data, VideoTile::relatedGridStyle());
    tile->setCacheAsBitmap(true);
}

void VideoScreen::onShowHistoryVideo(VideoDataPtr v) {
    if (m_cleared)
        return;
    // During a swap VD already names the tapped video though its tile is not done, so the tile is
    // put right before VD is replaced.
    if (SELECTED_BTN)
        cancelSwap();
    closePlayer();
    VD = std::move(v);
    ResetVideoPlayer();
}

// Expects VD to be the new record and the old player to be closed. Title, counts and download
// button are reset here; the rest waits for VIDEO_LOADED.
void VideoScreen::ResetVideoPlayer() {
    stopScrolling();
    showStandardQuality();
    makePlayer(VD->FILENAME, false);
    vidHolder->addChild(loadImg);
    loadImg->setY(vidTitle->height());
    bringRelatedToFront();

    Symbol* download = button(QStringLiteral("btn_download"));
    download->setAlpha(1);
    // A download begun for the last video goes on in the queue, but its progress must not be drawn
    // on the new video's button.
    listenToQueue(false);
    download->child(QStringLiteral("loadBar"))->setWidth(0);

    placeTitleText();
    // Stands in until the count chain brings the real number; offline it stays.
    vidTitle->textField(QStringLiteral("views_txt"))->setHtmlText(QStringLiteral("X views"));
    if (NET_STATUS)
        startCountChain();
}

// A switch of video plays the standard quality, and the buttons say so.
void VideoScreen::showStandardQuality() {
    if (!IS_DOWNLOADED && NET_STATUS)
        showQuality(QString());
}

void VideoScreen::stopScrolling() {
    if (scroller) {
        // Both movements are stopped before the holder goes back to 0, as a further step would
        // pull it away again.
        scroller->StopSlider();
        scroller->stopAnimation();
    }
    vidHolder->setY(0);
}

// Teardown

void VideoScreen::clearVideo() {
    if (m_cleared)
        return;
    m_cleared = true;
    // Leaving full screen comes first because it still uses the scroller, the player and the
    // blocks. It also sets dragging up again, which is ended further down.
    if (IS_FULLSCREEN)
        leaveFullScreen();
    cancelLayoutCall();
    stopScrolling();
    closePlayer();
    releaseTiles();
    listenToQueue(false);
    stopCountChain();
    if (PhpUtility* client = G::PHP_UTIL)
        client->removeEventListener(PhpUtilityEvent::PXML_UPDATED, this, &VideoScreen::onLikeAnswer);
    if (scroller) {
        scroller->stopListeningForPresses();
        scroller->deleteLater();
        scroller = nullptr;
    }
}

void VideoScreen::releaseTiles() {
    // The picture still loading is in no tile yet, so the loop over thumbArray would miss it.
    if (m_loadingThumb) {
        m_loadingThumb->removeAllListenersOf(this);
        m_loadingThumb->DestroyBitmap();
    }
    for (VideoTile* tile : std::as_const(thumbArray)) {
        tile->removeAllListenersOf(this);
        // A tile's picture may carry a swap or restore handler of its own, apart from the tile's
        // tap listener, so both are cleared.
        tile->thumb->removeAllListenersOf(this);
        static_cast<CachedImage*>(tile->thumb)->DestroyBitmap();
    }
    SELECTED_BTN = nullptr;
}
