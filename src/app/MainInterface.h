#pragma once

#include "VideoData.h"
#include "platform/DisplayNode.h"
#include "taxonomies/Taxonomy.h"

class DownloadsScreen;
class Event;
class Header;
class HomeScreen;
class SearchBar;
class SideMenu;
class Symbol;
class TaxonomyScreen;
class VideoScreen;

// The screen switcher: owns the header, the screens of the current path (with the screen a video was
// opened from held off the display), the two slide-in overlays with their dark cover, and all back
// navigation; switches between the online and the offline mode. Screens never remove themselves: they
// call its operations through MAIN_INTERFACE.
class MainInterface : public DisplayNode {
    Q_OBJECT
public:
    using BackHandler = void (MainInterface::*)(Event&);

    static inline const QString HOMESCREEN = QStringLiteral("HOMESCREEN");
    static inline const QString TAXSCREEN = QStringLiteral("TAXSCREEN");
    static inline const QString VIDSCREEN = QStringLiteral("VIDSCREEN");
    static inline const QString DOWNLOADSCREEN = QStringLiteral("DOWNLOADSCREEN");
    static inline const QString LIKESCREEN = QStringLiteral("LIKESCREEN");
    static constexpr double COVER_ALPHA = 0.6;
    static constexpr double SLIDE_SECONDS = 0.5;
    // Where an open overlay rests, as a share of the window width.
    static constexpr double OVERLAY_X = 0.125;

    MainInterface();

    void ShowTaxonomyScreen(const TaxonomyPtr& t);
    void ShowTaxonomyVideoScreen(const VideoDataPtr& v);
    void ShowVideoScreen(const VideoDataPtr& v);
    // a is the list object itself (DOWNLOADS_ARRAY or LIKED_VIDEOS), which the list screen keeps.
    void ShowDownloadsScreen(QList<VideoDataPtr>& a, bool isDownloads);
    void ShowDownloadedVideoScreen(const VideoDataPtr& v, bool isDownload);
    void ShowSearchBar();
    void ShowSideBar();
    void ShowSearchedVideoScreen(const VideoDataPtr& v);
    void onGoHamburgerHome();
    void HideHeader(bool show = true);

    // Network-mode changes.
    void onNetDisabled();
    void onNetEnabled();
    void onNetNew();

    // Back handlers: at most one hears the header's "Close Screen", and back shows exactly when one does.
    void onCloseCurrScreen(Event& e);
    void onCloseTaxVidScreen(Event& e);
    void onCloseVidScreen(Event& e);
    void onCloseDownloadedVidScreen(Event& e);
    BackHandler backHandler() const { return m_backHandler; }
    // Whether the interface is in its offline mode, with the list of downloaded videos as its root.
    bool isOffline() const { return m_offline; }

    Header* header;
    HomeScreen* home = nullptr;
    TaxonomyScreen* taxScreen = nullptr;
    DownloadsScreen* downloadsScreen = nullptr;
    VideoScreen* vidScreen = nullptr;
    DisplayNode* CURR_SCREEN = nullptr;
    SearchBar* searchBar = nullptr;
    SideMenu* sideBar = nullptr;
    Symbol* cover;
    // An overlay is open or still sliding out.
    bool SHOWING_BAR = false;
    // Connectivity as last read: at construction and when a video opened from a list screen closes.
    bool NET_STATUS = true;
    double sw;
    double sh;

private:
    void init();
    void GoOffline();
    void RemoveCurrentScreen();
    void ShowSideTax();

    void place(DisplayNode* screen, const QString& name);
    void putBack(DisplayNode* screen);
    void takeOff(DisplayNode* screen);
    void forget(DisplayNode* screen);
    void closeVideoScreen();
    void setBackHandler(BackHandler handler);
    void popHistory();
    bool showHistoryVideo();
    void buildHome();
    void showHome();
    void openVideoScreen(const VideoDataPtr& v, bool isDownload = false);

    void slideIn(DisplayNode* overlay);
    void slideOut(DisplayNode* overlay, std::function<void()> then);
    void removeOverlay(DisplayNode* overlay);
    void removeSearchBar();
    void removeSideBar();
    void closeOverlays();
    void onCloseSearchBar(Event& e);
    void onCloseSideBar(Event& e);
    void onShowSideTaxonomy(Event& e);
    void onSideTaxonomyLoaded(Event& e);
    void onVideoUnliked(Event& e);

    BackHandler m_backHandler = nullptr;
    bool m_offline = false;
};
