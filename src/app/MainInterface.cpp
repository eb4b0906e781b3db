/*
 * Shows one screen at a time under a header that stays above it, and decides what the header's
 * back button does at each step of the path. A screen is opened by taking the previous one off the
 * display, building and placing the new one, and installing the handler that leads back. Screens
 * lower in the path stay alive while off the display, so a handler can put them back as they were.
 * The search bar and side menu slide in over everything as children of Main, and SHOWING_BAR makes
 * the back handlers do nothing meanwhile. A change of connectivity closes overlays and open
 * screens first, then starts from the downloads list when offline or from the home screen when
 * online.
 */
#include "MainInterface.h"

#include "AppLogging.h"
#include "GlobalVarContainer.h"
#include "Header.h"
#include "Main.h"
#include "SearchBar.h"
#include "SideMenu.h"
#include "ZUVEvent.h"
#include "platform/Symbol.h"
#include "platform/Tween.h"
#include "screens/DownloadsScreen.h"
#include "screens/HomeScreen.h"
#include "screens/TaxonomyScreen.h"
#include "screens/VideoScreen.h"
#include "utilities/ConnectionMonitor.h"
#include "utilities/DownloadQueue.h"

#include <QDebug>

namespace {
// Without a monitor the answer is false, so the interface then starts in offline mode.
bool readNetStatus() {
    return GlobalVarContainer::NET_MONITOR && GlobalVarContainer::NET_MONITOR->GetStatus();
}

// The queue goes with its interface.
void replaceDownloadQueue(QObject* owner) {
    // The old queue is destroyed before the new one is built, so the two never exist together.
    // Deleting a null pointer does nothing.
    delete GlobalVarContainer::DOWNLOAD_QUEUE;
    GlobalVarContainer::DOWNLOAD_QUEUE = new DownloadQueue(owner);
}
} // namespace

MainInterface::MainInterface()
    : header(new Header()), cover(Symbol::create("Btn_Black")), sw(GlobalVarContainer::ScreenW),
      sh(GlobalVarContainer::ScreenH) {
    setName("MainInterface");
    header->setParent(this);
    cover->setParent(this);
    init();
    // The queue of an interface built before, which is gone or about to go, stops here.
    replaceDownloadQueue(this);
}

// The header has to be scaled before any screen is placed, because place() positions screens by
// HEADER_HEIGHT.
void MainInterface::init() {
    addChild(header);
    setBackHandler(nullptr);
    const QSizeF design = header->designSize();
    // Scales the header to the window's width. With a design of 640 by 100 and a window 1280 wide,
    // the scale is 2 and HEADER_HEIGHT becomes 200. A design without width keeps scale 1, which
    // avoids a division by zero.
    header->setScaleXY(design.width() > 0 ? sw / design.width() : 1);
    GlobalVarContainer::HEADER_HEIGHT = design.height() * header->scaleY();
    if (GlobalVarContainer::OS_TYPE == "IOS" && GlobalVarContainer::DetectIOSNotch())
        qCInfo(lcSwitcher).noquote() << "NOTCH: THE HEADER STAYS AT THE TOP";

    NET_STATUS = readNetStatus();
    if (NET_STATUS) {
        buildHome();
        place(home, HOMESCREEN);
    } else {
        GoOffline();
    }

    addChild(header);
    cover->setWidth(sw);
    cover->setHeight(sh);
    cover->setAlpha(COVER_ALPHA);
}

// Makes the downloads list the root of the path, so there is no back button. It removes nothing
// itself: onNetDisabled() clears the old screens before calling it, and init() calls it when there
// are none yet.
void MainInterface::GoOffline() {
    m_offline = true;
    header->OffLineMode(true);
    downloadsScreen = new DownloadsScreen(GlobalVarContainer::DOWNLOADS_ARRAY, true);
    place(downloadsScreen, DOWNLOADSCREEN);
    setBackHandler(nullptr);
}

// Screens of the path

void MainInterface::place(DisplayNode* screen, const QString& name) {
    // The QObject parent governs the screen's lifetime. Being on the display is handled apart from
    // that, through addChild and removeChild.
    screen->setParent(this);
    screen->setName(name);
    screen->setPos(0, GlobalVarContainer::HEADER_HEIGHT);
    putBack(screen);
}

// Also serves to return to a screen that was taken off earlier, which keeps its name and position.
// The header is added after the screen so that the screen does not cover it.
void MainInterface::putBack(DisplayNode* screen) {
    addChild(screen);
    addChild(header);
    CURR_SCREEN = screen;
}

void MainInterface::takeOff(DisplayNode* screen) {
    if (screen)
        removeChild(screen);
}

// CURR_SCREEN is cleared first so that it cannot point at a deleted screen. deleteLater() waits
// for the event loop, so a call still running inside the screen can finish.
void MainInterface::forget(DisplayNode* screen) {
    if (CURR_SCREEN == screen)
        CURR_SCREEN = nullptr;
    screen->deleteLater();
}

void MainInterface::buildHome() {
    home = new HomeScreen();
}

void MainInterface::openVideoScreen(const VideoDataPtr& v, bool isDownload) {
    vidScreen = new VideoScreen(v, isDownload);
    place(vidScreen, VIDSCREEN);
}

// Needs a non-null vidScreen. The unlike listener is added only for videos opened from the likes
// list, but it is removed here for every video.
void MainInterface::closeVideoScreen() {
    vidScreen->removeEventListener(ZUVEvent::VIDEO_UNLIKED, this, &MainInterface::onVideoUnliked);
    vidScreen->clearVideo();
    takeOff(vidScreen);
    forget(vidScreen);
    vidScreen = nullptr;
}

// Closes whatever is open above home: a video together with the list or taxonomy screen kept
// beneath it. Home is neither taken off nor deleted, so callers that replace it call takeOff(home)
// themselves.
void MainInterface::RemoveCurrentScreen() {
    if (vidScreen) {
        closeVideoScreen();
        GlobalVarContainer::VIDEO_HISTORY.clear();
    }
    if (downloadsScreen) {
        takeOff(downloadsScreen);
        downloadsScreen->onDispose();
        forget(downloadsScreen);
        downloadsScreen = nullptr;
    }
    if (taxScreen) {
        takeOff(taxScreen);
        taxScreen->onDispose();
        forget(taxScreen);
        taxScreen = nullptr;
    }
    if (CURR_SCREEN != home)
        CURR_SCREEN = nullptr;
}

// Keeps at most one back handler on the header. The previous one is removed first, otherwise a
// single press would run both. A null handler also hides the button.
void MainInterface::setBackHandler(BackHandler handler) {
    if (m_backHandler)
        header->removeEventListener(ZUVEvent::CLOSE_SCREEN, this, m_backHandler);
    m_backHandler = handler;
    if (handler)
        header->addEventListener(ZUVEvent::CLOSE_SCREEN, this, handler);
    header->btnBack->setVisible(handler != nullptr);
}

// Opening screens

void MainInterface::ShowTaxonomyScreen(const TaxonomyPtr& t) {
    takeOff(home);
    taxScreen = new TaxonomyScreen(t);
    place(taxScreen, TAXSCREEN);
    setBackHandler(&MainInterface::onCloseCurrScreen);
}

void MainInterface::ShowTaxonomyVideoScreen(const VideoDataPtr& v) {
    takeOff(taxScreen);
    // The history must hold the video on show as its last entry, because showHistoryVideo() starts
    // by dropping that entry.
    GlobalVarContainer::VIDEO_HISTORY.append(v);
    openVideoScreen(v);
    setBackHandler(&MainInterface::onCloseTaxVidScreen);
}

void MainInterface::ShowVideoScreen(const VideoDataPtr& v) {
    takeOff(home);
    GlobalVarContainer::VIDEO_HISTORY.append(v);
    openVideoScreen(v);
    setBackHandler(&MainInterface::onCloseVidScreen);
}

void MainInterface::ShowDownloadsScreen(QList<VideoDataPtr>& a, bool isDownloads) {
    // Both lists use the same class, so the name set by place() is what tells them apart. Asking
    // for the list already held changes nothing.
    const QString name = isDownloads ? DOWNLOADSCREEN : LIKESCREEN;
    if (downloadsScreen && downloadsScreen->name() == name)
        return;
    if (home && CURR_SCREEN == home)
        takeOff(home);
    else
        RemoveCurrentScreen();
    downloadsScreen = new DownloadsScreen(a, isDownloads);
    place(downloadsScreen, name);
    setBackHandler(&MainInterface::onCloseCurrScreen);
}

void MainInterface::ShowDownloadedVideoScreen(const VideoDataPtr& v, bool isDownload) {
    takeOff(downloadsScreen);
    GlobalVarContainer::VIDEO_HISTORY.append(v);
    openVideoScreen(v, isDownload);
    if (!isDownload)
        vidScreen->addEventListener(ZUVEvent::VIDEO_UNLIKED, this, &MainInterface::onVideoUnliked);
    setBackHandler(&MainInterface::onCloseDownloadedVidScreen);
}

void MainInterface::ShowSearchedVideoScreen(const VideoDataPtr& v) {
    // Comes before the append below, since closing an open video clears the history. The new
    // history then holds just the video found, and back leads to home.
    RemoveCurrentScreen();
    takeOff(home);
    removeSearchBar();
    GlobalVarContainer::VIDEO_HISTORY.append(v);
    openVideoScreen(v);
    setBackHandler(&MainInterface::onCloseVidScreen);
}

// Runs once the menu has slid out. CurrTax is read from the menu, and a taxonomy screen already
// open is closed first, so the new one replaces it.
void MainInterface::ShowSideTax() {
    RemoveCurrentScreen();
    takeOff(home);
    taxScreen = new TaxonomyScreen(sideBar->CurrTax);
    place(taxScreen, TAXSCREEN);
    taxScreen->addEventListener(ZUVEvent::SCREEN_LOADED, this, &MainInterface::onSideTaxonomyLoaded);
    removeSideBar();
    setBackHandler(&MainInterface::onCloseCurrScreen);
}

void MainInterface::onSideTaxonomyLoaded(Event& e) {
    // Goes through the event's target instead of taxScreen, which may be null or another screen by
    // the time loading ends.
    e.currentTarget()->removeEventListener(ZUVEvent::SCREEN_LOADED, this,
                                           &MainInterface::onSideTaxonomyLoaded);
}

void MainInterface::onVideoUnliked(Event&) {
    // The list stays alive beneath its video, so it can be rebuilt without the unliked entry
    // before the user returns to it.
    if (downloadsScreen && vidScreen && vidScreen->VD)
        downloadsScreen->OnRecompose(vidScreen->VD->ID);
}

void MainInterface::HideHeader(bool show) {
    // The argument is the visibility itself: true shows the header, false hides it.
    header->setVisible(show);
}

// Back

bool MainInterface::showHistoryVideo() {
    // Steps back within the same video screen. With A, B and C in the history, C is dropped, B is
    // shown and the result is true. With only A left, the history becomes empty and false tells
    // the caller to close the screen.
    QList<VideoDataPtr>& history = GlobalVarContainer::VIDEO_HISTORY;
    if (!history.isEmpty())
        history.removeLast();
    if (history.isEmpty())
        return false;
    vidScreen->onShowHistoryVideo(history.last());
    return true;
}

void MainInterface::onCloseCurrScreen(Event&) {
    if (SHOWING_BAR)
        return;
    setBackHandler(nullptr);
    // Remembered here because putBack() overwrites CURR_SCREEN with home.
    DisplayNode* leaving = CURR_SCREEN;
    putBack(home);
    if (leaving != home)
        takeOff(leaving);
    RemoveCurrentScreen();
    GlobalVarContainer::VIDEO_HISTORY.clear();
    CURR_SCREEN = home;
}

void MainInterface::onCloseTaxVidScreen(Event&) {
    if (SHOWING_BAR || showHistoryVideo())
        return;
    takeOff(vidScreen);
    closeVideoScreen();
    setBackHandler(&MainInterface::onCloseCurrScreen);
    putBack(taxScreen);
}

void MainInterface::onCloseVidScreen(Event&) {
    if (SHOWING_BAR || showHistoryVideo())
        return;
    takeOff(vidScreen);
    closeVideoScreen();
    setBackHandler(nullptr);
    putBack(home);
}

void MainInterface::onCloseDownloadedVidScreen(Event&) {
    if (SHOWING_BAR || showHistoryVideo())
        return;
    closeVideoScreen();
    NET_STATUS = readNetStatus();
    // In offline mode the list is the root of the path, whatever the probe says by now: back to a
    // home screen waits for the mode change.
    setBackHandler(NET_STATUS && !m_offline ? &MainInterface::onCloseCurrScreen : nullptr);
    putBack(downloadsScreen);
}

// Overlays

void MainInterface::slideIn(DisplayNode* overlay) {
    // The cover is added before the overlay, so it lies over the interface but under the overlay.
    // The overlay starts just past the right edge, at x = sw, and moves left.
    Main* base = GlobalVarContainer::MainBase;
    base->addChild(cover);
    base->addChild(overlay);
    overlay->setPos(sw, 0);
    TweenVars vars;
    vars.to = {{"x", OVERLAY_X * sw}};
    Tween::to(overlay, SLIDE_SECONDS, vars);
}

// The overlay stays on the display and SHOWING_BAR stays true until the slide ends and then runs,
// so back presses are still ignored during the slide.
void MainInterface::slideOut(DisplayNode* overlay, std::function<void()> then) {
    TweenVars vars;
    vars.to = {{"x", sw}};
    vars.onComplete = std::move(then);
    Tween::to(overlay, SLIDE_SECONDS, vars);
}

void MainInterface::removeOverlay(DisplayNode* overlay) {
    Main* base = GlobalVarContainer::MainBase;
    base->removeChild(overlay);
    // A slide that ends after its overlay was removed at once must not close the other one.
    for (DisplayNode* other : {static_cast<DisplayNode*>(searchBar), static_cast<DisplayNode*>(sideBar)})
        if (other && other->parentNode() == base)
            return;
    base->removeChild(cover);
    SHOWING_BAR = false;
}

void MainInterface::removeSearchBar() {
    removeOverlay(searchBar);
}

void MainInterface::removeSideBar() {
    removeOverlay(sideBar);
}

void MainInterface::ShowSearchBar() {
    if (vidScreen && CURR_SCREEN == vidScreen)
        vidScreen->PauseVideo(true);
    SHOWING_BAR = true;
    // Built on first use and kept afterwards, so later openings reuse the same search bar.
    if (!searchBar) {
        searchBar = new SearchBar();
        searchBar->setParent(this);
    }
    slideIn(searchBar);
    searchBar->addEventListener(ZUVEvent::CLOSE_SCREEN, this, &MainInterface::onCloseSearchBar);
    searchBar->SetSearch();
}

void MainInterface::onCloseSearchBar(Event&) {
    if (vidScreen && CURR_SCREEN == vidScreen)
        vidScreen->PauseVideo(false);
    searchBar->removeEventListener(ZUVEvent::CLOSE_SCREEN, this, &MainInterface::onCloseSearchBar);
    slideOut(searchBar, [this] { removeSearchBar(); });
}

void MainInterface::ShowSideBar() {
    SHOWING_BAR = true;
    if (!sideBar) {
        sideBar = new SideMenu();
        sideBar->setParent(this);
    }
    slideIn(sideBar);
    sideBar->addEventListener(ZUVEvent::CLOSE_SCREEN, this, &MainInterface::onCloseSideBar);
    sideBar->addEventListener(ZUVEvent::TAXONOMY_SELECTED, this, &MainInterface::onShowSideTaxonomy);
}

void MainInterface::onShowSideTaxonomy(Event&) {
    // Both listeners go before the slide starts, so a second tap on the moving menu cannot start
    // another choice or a close.
    sideBar->removeEventListener(ZUVEvent::CLOSE_SCREEN, this, &MainInterface::onCloseSideBar);
    sideBar->removeEventListener(ZUVEvent::TAXONOMY_SELECTED, this, &MainInterface::onShowSideTaxonomy);
    slideOut(sideBar, [this] { ShowSideTax(); });
}

void MainInterface::onCloseSideBar(Event&) {
    sideBar->removeEventListener(ZUVEvent::CLOSE_SCREEN, this, &MainInterface::onCloseSideBar);
    slideOut(sideBar, [this] { removeSideBar(); });
}

void MainInterface::onGoHamburgerHome() {
    RemoveCurrentScreen();
    setBackHandler(nullptr);
    putBack(home);
    removeSideBar();
    GlobalVarContainer::VIDEO_HISTORY.clear();
}

// A change of mode closes an open overlay at once and forgets a choice made in it, whose slide is still
// to end.
void MainInterface::closeOverlays() {
    // The casts give the list one pointer type. An overlay that was never opened is null and is
    // skipped.
    for (DisplayNode* overlay : {static_cast<DisplayNode*>(searchBar), static_cast<DisplayNode*>(sideBar)}) {
        if (!overlay)
            continue;
        // Stops the slide before the overlay is removed, so that its completion does not open a
        // screen after the mode has changed.
        Tween::killTweensOf(overlay);
        overlay->removeEventListener(ZUVEvent::CLOSE_SCREEN, this, &MainInterface::onCloseSearchBar);
        overlay->removeEventListener(ZUVEvent::CLOSE_SCREEN, this, &MainInterface::onCloseSideBar);
        overlay->removeEventListener(ZUVEvent::TAXONOMY_SELECTED, this, &MainInterface::onShowSideTaxonomy);
        removeOverlay(overlay);
    }
}

// Network modes

void MainInterface::onNetDisabled() {
    closeOverlays();
    RemoveCurrentScreen();
    // Home is only taken off, not deleted, so onNetEnabled() can place the same one again.
    takeOff(home);
    setBackHandler(nullptr);
    GoOffline();
}

// Clears the path and leaves offline mode without placing a screen. RemoveCurrentScreen() lets
// CURR_SCREEN keep pointing at home, hence the explicit reset.
void MainInterface::onNetNew() {
    closeOverlays();
    RemoveCurrentScreen();
    CURR_SCREEN = nullptr;
    setBackHandler(nullptr);
    header->OffLineMode(false);
    m_offline = false;
}

void MainInterface::onNetEnabled() {
    onNetNew();
    // Home does not exist yet when the app started offline, since init() builds it only when
    // online.
    if (!home)
        buildHome();
    place(home, HOMESCREEN);
}
