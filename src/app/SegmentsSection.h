#pragma once

#include "platform/DisplayNode.h"
#include "taxonomies/Taxonomy.h"
#include "utilities/VideoSlider.h"

#include <QColor>
#include <QList>
#include <array>

class CachedImage;
class Event;
class Symbol;

// The home screen's segment blocks. Makes a "Segment" taxonomy of every server category but
// "Uncategorized", publishes them (SEGMENTS_TAXONOMIES, and the title scale as SEG_HEIGHT), and shows
// entries [1], [2] and [0] as blocks one after another: a drawn title, a view-all button, a loading
// counter and a video slider ending in a view-all tile. Raises "Section Loaded" once the third block's
// slider has loaded, and "Taxonomy Selected" (with SELECTED) at each view-all selection.
class SegmentsSection : public DisplayNode {
    Q_OBJECT
public:
    static constexpr int SlideMax = 10;
    static constexpr int BLOCKS = 3;
    static constexpr double TITLE_SHARE = 0.5;
    static constexpr double ITEM_SHARE = 0.36;
    struct Block {
        int entry;
        int frame;
    };
    // Block k shows this entry of the segment taxonomies on this frame of SegmentTitles; the side menu's
    // section titles follow the same order.
    static constexpr std::array<Block, BLOCKS> blocks{{{1, 1}, {2, 2}, {0, 3}}};

    // pageBack: the opaque colour under the whole section, where the owner knows one.
    explicit SegmentsSection(QColor pageBack = {});

    // Starts reading the stored pictures of the blocks' sliders and making their tiles' titles, before
    // init; init reads the pictures itself otherwise.
    void readAhead();
    void init();

    // One taxonomy for each category but "Uncategorized", holding the catalogue's videos of it.
    static QList<TaxonomyPtr> SortSegments();
    // The room the blocks take, from the section's top to the last slider's bottom.
    double sectionHeight() const { return m_height; }
    // The blocks built so far; fewer than three when there are fewer segment taxonomies.
    int blockCount() const { return int(m_sliders.size()); }

    TaxonomyPtr SELECTED;
    QList<TaxonomyPtr> segmentsArray;
    double TITLE_SCALE = 1;
    double START = 0;
    VideoSlider* slider_0 = nullptr;
    VideoSlider* slider_1 = nullptr;
    VideoSlider* slider_2 = nullptr;
    Symbol* slideCounter;
    int LoadCnt = 1;
    int vCnt = 0;

private:
    void ShowSegments(int block);
    void buildBlock(int block, const TaxonomyPtr& tax);
    void showCount();
    void onVideoLoaded(Event& e);
    void onSliderLoaded(Event& e);
    void onViewAllButton(Event& e);
    void onViewAll(Event& e);
    void finish();

    QList<VideoSlider*> m_sliders;
    // The pictures of each block's slider, reading their stored copies ahead from the start, so that no
    // block waits for its first picture.
    std::array<QList<CachedImage*>, BLOCKS> m_ahead;
    // The titles of all blocks' tiles, in the order of their turns.
    TitlesAhead m_titles;
    bool m_readAhead = false;
    int m_block = 0;
    double m_unit;
    double m_width;
    double m_height = 0;
    QColor m_pageBack;
};
