#pragma once

#include "VideoData.h"
#include "platform/DisplayNode.h"

#include <QColor>
#include <QList>
#include <QTimer>

class CategoriesSection;
class Event;
class HeroCarousel;
class KineticScroller;
class PointerEvent;
class SegmentsSection;
class Symbol;
class VideoSlider;

// The first screen under the header: the hero carousel, the trending videos on a faint band, the
// segment blocks and the category tiles, built one after another, each when the one before has
// loaded, in content that scrolls vertically. Lives for the whole run, keeping its content and scroll
// position while other screens are shown.
class HomeScreen : public DisplayNode {
    Q_OBJECT
public:
    static constexpr double DESIGN_WIDTH = 540;
    static constexpr double TITLE_X_SHARE = 0.05;
    static constexpr double BAND_ALPHA = 0.1;
    static constexpr double FADE_SECONDS = 1;

    HomeScreen();

    // Starts scrolling; called once the carousel has loaded.
    void SetupDragging();

    HeroCarousel* hero;
    Symbol* trendTitle = nullptr;
    Symbol* segTitle = nullptr;
    Symbol* catTitle = nullptr;
    QList<VideoDataPtr> trendingArray;
    VideoSlider* trendSlider = nullptr;
    Symbol* trendBack;
    SegmentsSection* segments = nullptr;
    CategoriesSection* categories = nullptr;
    DisplayNode* contentHolder;
    Symbol* bBack;
    Symbol* fixedBack;
    bool CONTENT_LOADING = true;
    bool ON_STAGE = false;
    KineticScroller* scroller;

private:
    // In the order they are made.
    enum class LaterPiece { TrendTitle, SegTitle, CatTitle, Segments, SegmentsReadAhead, Categories };
    static constexpr int LATER_PIECES = int(LaterPiece::Categories) + 1;

    void makeLaterPiecesByTurns();
    void makePiecesThrough(LaterPiece last);
    void makeNextPiece();
    Symbol* makeTitle(const QString& text);
    void place(DisplayNode* node, double x, double y);
    void placeTitle(Symbol* title, double y);
    static void fadeIn(DisplayNode* node);
    static double bottomOf(const DisplayNode* node);
    double heroBottom() const;

    void onHeroLoaded(Event& e);
    void onTrendingLoaded(Event& e);
    void onTrendVideoLoaded(Event& e);
    void onTrendSliderLoaded(Event& e);
    void onSegmentsLoaded(Event& e);
    void onCategoriesLoaded(Event& e);
    void onTaxonomySelected(Event& e);
    void setBandHeight();
    void stretchBack();

    void onPress(PointerEvent& e);
    void onAddedToStage(Event& e);
    void onRemovedFromStage(Event& e);

    double m_width;
    double m_height;
    double m_unit;
    QColor m_bandColour;
    QTimer m_pieceTurns;
    int m_piecesMade = 0;
};
