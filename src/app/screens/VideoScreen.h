#pragma once

#include "VideoData.h"
#include "platform/DisplayNode.h"
#include "platform/Ticker.h"

#include <QList>
#include <QString>

class CachedImage;
class Event;
class KineticScroller;
class PointerEvent;
class RectNode;
class SimpleStageVideo;
class Symbol;
class TextField;
class VideoTile;

// The page that plays one video under the header: its title and views, the player, the like, share,
// learn-more, download and quality buttons, the full-screen button on devices and, on an online page of
// a streamed video, a grid of up to 20 related videos of the same segment and category. A tap on a tile
// plays that video in place (the tile then shows the video that was playing); the switcher's back
// steps play the previous ones again. At most one player at a time; the switcher tears the page down
// with clearVideo.
class VideoScreen : public DisplayNode {
    Q_OBJECT
public:
    static constexpr double DESIGN_WIDTH = 540;
    // The progress bar's full width, in the download button's drawing units.
    static constexpr double LOAD_BAR_WIDTH = 489;
    static constexpr double UNAVAILABLE = 0.5;
    static constexpr double BUSY = 0.4;
    static constexpr double FULL_SCREEN_LAYOUT_DELAY_MS = 20;
    static inline const QString LOW = QStringLiteral("_low");
    static inline const QString HIGH = QStringLiteral("_high");

    explicit VideoScreen(VideoDataPtr v, bool isDownloaded = false);
    ~VideoScreen() override;

    void PauseVideo(bool IS_PAUSED);
    void clearVideo();
    void onShowHistoryVideo(VideoDataPtr v);
    void GetRelatedVideos();

    // The address of a quality: suffix put before the file name's extension (at its end when it has
    // none); the standard quality's empty suffix gives the address itself.
    static QString qualityAddress(const QString& filename, const QString& suffix);

    // The record shown.
    VideoDataPtr VD;
    const bool IS_DOWNLOADED;
    const bool NET_STATUS;
    QString CURRENT_QUALITY;
    double TOTAL_LIKES = 0;
    double sw;
    double sh;
    bool IS_FULLSCREEN = false;

    // The player; none between the closing of one and the building of the next.
    SimpleStageVideo* player = nullptr;
    DisplayNode* vidHolder;
    RectNode* back;
    Symbol* vidTitle;
    Symbol* vid_buttons;
    Symbol* loadImg;
    Symbol* btn_fullScreen;
    KineticScroller* scroller = nullptr;

    QList<VideoDataPtr> relatedVideos;
    VideoDataPtr REMOVED_VIDEO;
    QList<VideoTile*> thumbArray;
    int cnt = 0;
    double RowStart = 0;
    Symbol* relatedTitle = nullptr;
    DisplayNode* thumbHolder = nullptr;
    // The tile of the swap in progress.
    VideoTile* SELECTED_BTN = nullptr;

    Symbol* button(const QString& name) const;
    TextField* label(const QString& buttonName) const;
    // Whether a button takes the pointer.
    static bool answers(const DisplayNode* button);
    bool isCleared() const { return m_cleared; }

private:
    void buildBlocks();
    void placeTitleText();
    void writeTaxonomyLines();
    void setBuildOpacities();
    void setUpQualityButtons();
    void listenToButtons();
    static void setAnswering(DisplayNode* button, bool on);

    void makePlayer(const QString& address, bool downloaded);
    void closePlayer();
    void onVideoLoaded(Event& e);
    void placeBelowVideo();
    void setButtonsAfterLoad();
    void writeDownloadLabel();
    void placeFullScreenButton();
    void bringRelatedToFront();
    void setBackHeight(double height);

    void startCountChain();
    void stopCountChain();
    void onVideoLikes(Event& e);
    void onViewsTracked(Event& e);
    void writeLikes();

    void onShare(PointerEvent& e);
    void onInfo(PointerEvent& e);
    void onLike(PointerEvent& e);
    void onLikeAnswer(Event& e);
    void onQuality(PointerEvent& e);
    void showQuality(const QString& suffix);
    void onDownload(PointerEvent& e);
    void listenToQueue(bool on);
    void onDownloadProgress(Event& e);
    void onDownloadComplete(Event& e);
    void onDownloadFailed(Event& e);

    void onFullScreen(PointerEvent& e);
    void enterFullScreen();
    void leaveFullScreen();
    void setBlocksVisible(bool visible);
    void landscapeLayout();
    void portraitLayout();
    void onOrientationChange(Event& e);
    void cancelLayoutCall();

    void selectRelated();
    void shuffleRelated();
    void placeHeading();
    void setUpScrolling();
    void LoadThumb();
    void onThumbComplete(Event& e);
    void onShowVideo(PointerEvent& e);
    void SwapVideoButton();
    void onSwapThumbComplete(Event& e);
    void cancelSwap();
    void onRestoredThumbComplete(Event& e);
    void releaseTiles();
    void ResetVideoPlayer();
    void stopScrolling();
    bool isDragging() const;
    void showStandardQuality();

    bool m_cleared = false;
    bool m_listeningToQueue = false;
    Ticker::CallId m_layoutCall = 0;
    // The picture of the tile chain being loaded, and its record.
    CachedImage* m_loadingThumb = nullptr;
    // The record the tapped tile had before its swap, and the video that was playing then.
    VideoDataPtr m_swapOldRecord;
    VideoDataPtr m_swapShown;
    // The like request open: its record and whether it likes.
    VideoDataPtr m_likeRecord;
    bool m_liking = false;
};
