#pragma once

#include "VideoData.h"
#include "VideoTile.h"
#include "platform/BackgroundWork.h"
#include "platform/DisplayNode.h"
#include "platform/Symbol.h"
#include "utilities/MadeAhead.h"

#include <QColor>
#include <QList>

class CachedImage;
class Event;
class KineticScroller;

using TitlesAhead = MadeAhead<VideoTile::TitleInputs, Symbol>;

// A sideways strip of up to 10 video tiles, built one picture at a time, which the user drags and
// throws and taps to play a video. Raises "Video Loaded" after each tile, "Slider Loaded" once after
// the last (taps answer only from then on) and, in a segment slider, which ends with a view-all tile,
// "View All" when that tile is tapped.
class VideoSlider : public DisplayNode {
    Q_OBJECT
public:
    static constexpr double TILE_GAP = 5;
    static constexpr double START_SHARE = 0.05;

    // vids: the caller's list, shown as it is when each tile is built. backdrop: the opaque colour under
    // the whole strip, where the owner knows one.
    VideoSlider(QList<VideoDataPtr>& vids, double itemWidth, bool isSegment = false, QColor backdrop = {});

    // Pictures for the tiles that a slider of vids shows from tile from on, each reading its stored copy
    // ahead, owned by owner until a slider takes them.
    static QList<CachedImage*> readAhead(const QList<VideoDataPtr>& vids, int from, QObject* owner,
                                         BackgroundWork::Lane lane = BackgroundWork::Lane::Ahead);
    // Starts with these pictures for its first tiles, in order; called before LoadVideo.
    void takeReadAhead(const QList<CachedImage*>& pictures);
    // Queues the titles of the tiles that a slider of vids with tiles itemWidth wide shows from tile from on.
    static void queueTitles(const QList<VideoDataPtr>& vids, int from, double itemWidth, TitlesAhead& titles);
    // Its tiles take their titles from titles, where made for them, rather than making them ahead itself;
    // called before LoadVideo.
    void takeTitlesFrom(TitlesAhead* titles) { m_titles = titles; }

    // Loads the next tile; the owner calls it once, after subscribing.
    void LoadVideo();

    // The room the strip's elements take downwards, pictures clipped to their boxes.
    double sliderHeight() const { return m_height; }
    bool isLoaded() const { return m_loaded; }
    bool IS_DRAGGING() const;

    QList<VideoDataPtr>* vidArray;
    double vidW;
    int TOTAL_VIDS;
    int cnt = 0;
    double start;
    QList<VideoTile*> thumbArray;
    bool IS_SEGMENT;
    // Which of the home screen's segment taxonomies the view-all tile stands for.
    int SEGMENT_NUMBER = -1;
    DisplayNode* slideHolder;
    Symbol* slideBack;
    Symbol* btn_ViewAll = nullptr;
    KineticScroller* scroller;

private:
    static QString thumbnailAddress(const VideoData& record);
    void onThumbComplete(Event& e);
    void finishStrip();
    void addViewAllTile();
    void SetupButtons();
    void onShowVideo(Event& e);
    void onViewAll(Event& e);
    bool tapsIgnored() const;

    CachedImage* m_loading = nullptr;
    // The pictures of the tiles still to build, in order, each reading its stored copy ahead.
    QList<CachedImage*> m_ahead;
    TitlesAhead* m_titles = nullptr;
    // The titles it makes ahead while its pictures are read, when given none.
    TitlesAhead m_ownTitles;
    VideoDataPtr m_loadingRecord;
    double m_height = 0;
    bool m_loaded = false;
    QColor m_backdrop;
};
