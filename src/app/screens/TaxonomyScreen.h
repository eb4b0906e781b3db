#pragma once

#include "VideoData.h"
#include "platform/DisplayNode.h"
#include "taxonomies/Taxonomy.h"

#include <QList>

class CachedImage;
class Event;
class KineticScroller;
class Symbol;
class VideoTile;

// Every video of one taxonomy as a two-column grid of tiles, 30 to a page, under a heading (the
// category's title, or the drawn title of a segment), with a status line that counts the first page's
// pictures in and a row of page buttons. Pictures come one at a time; a page change refills the first
// page's tiles and picture views, so there are never more than 30 of either. A tap on a tile opens its
// video; the switcher tears the screen down with onDispose.
class TaxonomyScreen : public DisplayNode {
    Q_OBJECT
public:
    static constexpr int MaxPerPage = 30;
    static constexpr double DESIGN_WIDTH = 540;

    explicit TaxonomyScreen(TaxonomyPtr t);

    // Stops the pictures, the scrolling and the taps; the second call does nothing.
    void onDispose();

    static QString statusText(int number, int total);
    static inline const QString NO_VIDEOS = QStringLiteral("There are no videos in this category");

    bool IS_DRAGGING() const;
    // A page (the first, or one tapped) is still filling in.
    bool isLoading() const { return m_loading; }
    bool isDisposed() const { return m_disposed; }
    double gridTop() const { return m_gridTop; }

    TaxonomyPtr taxonomy;
    QList<VideoDataPtr> videos;
    int TOTAL_IMAGES;
    int TOTAL_PAGES;
    int CURR_PAGE = 1;
    int BEGIN_COUNT = 0;
    int END_COUNT;
    int cnt = 0;
    double BUTTON_HEIGHT;
    QList<VideoTile*> thumbArray;
    QList<VideoTile*> activeArray;
    QList<Symbol*> pBtnArray;

    Symbol* whiteBack;
    // What scrolls: the heading, the status line, the page-button row and the grid.
    DisplayNode* content;
    Symbol* heading;
    Symbol* statusLine;
    Symbol* pageHolder = nullptr;
    DisplayNode* grid;
    KineticScroller* scroller;

private:
    bool isSegment() const;
    void buildHeading();
    double headingBottom() const;
    double gridTopUnderHeading() const;
    void placeStatusLine();
    void buildPageRow();
    void layOutPageButtons(double maxWidth);
    void placePageRow();
    void showEmpty();
    void setStatus(const QString& text);
    QString thumbnailAddress(int index) const;

    void LoadVideo();
    void onImageComplete(Event& e);
    void finishFirstPage();
    void onPaginate(Event& e);
    void clearPage();
    void markPage();
    void ReloadCachedImage();
    void onResetImageComplete(Event& e);
    void showTile(VideoTile* tile, int index);
    void onShowVideo(Event& e);

    double m_width;
    double m_unit;
    double m_gridTop = 0;
    CachedImage* m_pending = nullptr;
    bool m_loading = false;
    bool m_disposed = false;
};
