/*
 * Builds the home screen's blocks one at a time, each waiting for the slider before it. init takes
 * a fresh set of taxonomies, publishes it and calls ShowSegments, which hands the next existing
 * entry to buildBlock; when that slider reports that it has loaded, onSliderLoaded sets START
 * below it and calls ShowSegments again, until finish raises the end event. One counter symbol
 * moves from block to block, and m_block, LoadCnt and vCnt describe the block now loading.
 */
#include "SegmentsSection.h"

#include "GlobalVarContainer.h"
#include "ZUVEvent.h"
#include "platform/PointerEvent.h"
#include "platform/Symbol.h"
#include "platform/TextField.h"
#include "taxonomies/TaxonomyType.h"
#include "utilities/ValueConversion.h"
#include "utilities/VideoSlider.h"

#include <QMetaObject>
#include <QVariant>
#include <utility>

namespace {
constexpr double DESIGN_WIDTH = 540;
constexpr double TITLE_TOP = 20;
constexpr double SLIDER_GAP = 40;
constexpr double BLOCK_GAP = 40;
constexpr int COUNTER_FRAME = 1;
} // namespace

SegmentsSection::SegmentsSection(QColor pageBack)
    : slideCounter(Symbol::create(QStringLiteral("VidTitle"))),
      m_unit(GlobalVarContainer::ScreenW / DESIGN_WIDTH), m_width(GlobalVarContainer::ScreenW),
      m_pageBack(pageBack) {
    slideCounter->setParent(this);
    slideCounter->gotoAndStop(COUNTER_FRAME);
    slideCounter->setScaleXY(m_unit);
    slideCounter->setMouseEnabled(false);
    slideCounter->setMouseChildren(false);
}

QList<TaxonomyPtr> SegmentsSection::SortSegments() {
    QList<TaxonomyPtr> taxonomies;
    for (const TaxonomyEntry& entry : GlobalVarContainer::CATEGORIES) {
        // Skipped entries take no place in the result, so the entry numbers in blocks count the
        // remaining categories in server order. A category without videos still gets its taxonomy,
        // which keeps those numbers steady.
        if (entry.Title == QStringLiteral("Uncategorized"))
            continue;
        auto tax = std::make_shared<Taxonomy>();
        tax->TYPE = TaxonomyType::SEGMENT;
        tax->ID = ValueConversion::toNumber(entry.ID);
        tax->TITLE = entry.Title;
        for (const VideoDataPtr& video : GlobalVarContainer::VIDEOS)
            if (video->CATEGORY == tax->ID)
                tax->VIDEOS.append(video);
        taxonomies.append(tax);
    }
    return taxonomies;
}

void SegmentsSection::readAhead() {
    const QList<TaxonomyPtr> segments = SortSegments();
    for (int block = 0; block < BLOCKS; ++block)
        if (const int entry = blocks[block].entry; entry < segments.size()) {
            m_ahead[block] = VideoSlider::readAhead(segments.at(entry)->VIDEOS, 0, this);
            VideoSlider::queueTitles(segments.at(entry)->VIDEOS, 0, ITEM_SHARE * m_width, m_titles);
        }
    m_readAhead = true;
}

void SegmentsSection::init() {
    if (!m_readAhead)
        readAhead();
    // The catalogue as it is now: a picture read ahead for another address is read again when shown.
    segmentsArray = SortSegments();
    GlobalVarContainer::SEGMENTS_TAXONOMIES = segmentsArray;
    ShowSegments(0);
}

// Builds the next block that has a taxonomy; after the last, the section is loaded.
void SegmentsSection::ShowSegments(int block) {
    // The member itself is the loop variable, so it stays on the block being built and
    // onSliderLoaded can go on from the one after it.
    for (m_block = block; m_block < BLOCKS; ++m_block) {
        const int entry = blocks[m_block].entry;
        if (entry < segmentsArray.size()) {
            buildBlock(m_block, segmentsArray.at(entry));
            return;
        }
    }
    if (m_sliders.isEmpty()) {
        // No block at all: loaded after this call.
        QMetaObject::invokeMethod(
            this, [this] { finish(); }, Qt::QueuedConnection);
        return;
    }
    finish();
}

void SegmentsSection::buildBlock(int block, const TaxonomyPtr& tax) {
    Symbol* title = Symbol::create(QStringLiteral("SegmentTitles"), this);
    title->gotoAndStop(blocks[block].frame);
    title->setMouseEnabled(false);
    title->setMouseChildren(false);
    // The first block that is built sets the scale for all, and this need not be block 0: with a
    // single taxonomy it is block 2. At a width of 540, a title drawn 300 wide gets a scale of 0.9
    // and starts at y 18.
    if (m_sliders.isEmpty()) {
        const double designWidth = title->contentBounds().width();
        TITLE_SCALE = designWidth > 0 ? TITLE_SHARE * m_width / designWidth : 1;
        GlobalVarContainer::SEG_HEIGHT = TITLE_SCALE;
        START = TITLE_TOP * TITLE_SCALE;
    }
    title->setScaleXY(TITLE_SCALE);
    title->setPos(0.05 * m_width, START);
    const double titleBottom = START + title->height();

    Symbol* button = Symbol::create(QStringLiteral("BtnViewAll"), this);
    button->setScaleXY(TITLE_SCALE);
    button->setPos(0.95 * m_width - button->width(), titleBottom - button->height());
    button->setProperty("tax", QVariant::fromValue(tax));
    button->setMouseChildren(false);
    button->setHandCursor(true);
    button->addEventListener(PointerEvent::CLICK, this, &SegmentsSection::onViewAllButton);

    // The counter names the video being loaded, so it starts at 1: 25 videos show "1 / 10", and
    // the tenth loaded one raises LoadCnt to 11, which is no longer shown. With no videos the
    // counter is hidden.
    vCnt = std::min<int>(SlideMax, int(tax->VIDEOS.size()));
    LoadCnt = 1;
    addChild(slideCounter);
    slideCounter->setPos(button->x(), button->y() - slideCounter->height());
    slideCounter->setVisible(vCnt > 0);
    showCount();

    auto* slider = new VideoSlider(tax->VIDEOS, ITEM_SHARE * m_width, true, m_pageBack);
    // Holds the entry, not the block, because onViewAll looks the taxonomy up in segmentsArray by
    // this number.
    slider->SEGMENT_NUMBER = blocks[block].entry;
    (block == 0 ? slider_0 : block == 1 ? slider_1 : slider_2) = slider;
    m_sliders.append(slider);
    slider->addEventListener(ZUVEvent::VIDEO_LOADED, this, &SegmentsSection::onVideoLoaded);
    slider->addEventListener(ZUVEvent::SLIDER_LOADED, this, &SegmentsSection::onSliderLoaded);
    slider->addEventListener(ZUVEvent::VIEW_ALL, this, &SegmentsSection::onViewAll);
    // The exchange leaves the block's list empty, so the pictures are handed over once. This and
    // the listeners come before LoadVideo, which starts the work that needs them.
    slider->takeReadAhead(std::exchange(m_ahead[block], {}));
    slider->takeTitlesFrom(&m_titles);
    slider->LoadVideo();
    slider->setPos(0, titleBottom + SLIDER_GAP * TITLE_SCALE);
    addChild(slider);
}

void SegmentsSection::showCount() {
    slideCounter->textField(QStringLiteral("title_txt"))
        ->setText(QString::number(std::min(LoadCnt, vCnt)) + QStringLiteral(" / ") + QString::number(vCnt));
}

void SegmentsSection::onVideoLoaded(Event&) {
    ++LoadCnt;
    if (LoadCnt <= vCnt)
        showCount();
}

void SegmentsSection::onSliderLoaded(Event& e) {
    auto* slider = static_cast<VideoSlider*>(e.currentTarget());
    // From here on the counter belongs to the next block, so a late event of this slider must not
    // advance it or start another block. The view-all listener stays.
    slider->removeEventListener(ZUVEvent::VIDEO_LOADED, this, &SegmentsSection::onVideoLoaded);
    slider->removeEventListener(ZUVEvent::SLIDER_LOADED, this, &SegmentsSection::onSliderLoaded);
    // The height is taken once the slider has loaded. A slider at y 100 that is 200 high gives a
    // section height of 300 and, at unit 1, the next block starts at 340.
    m_height = slider->y() + slider->sliderHeight();
    START = m_height + BLOCK_GAP * m_unit;
    ShowSegments(m_block + 1);
}

void SegmentsSection::finish() {
    removeChild(slideCounter);
    dispatchEvent(ZUVEvent(ZUVEvent::SECTION_LOADED));
}

void SegmentsSection::onViewAllButton(Event& e) {
    auto* button = static_cast<DisplayNode*>(e.currentTarget());
    SELECTED = button->property("tax").value<TaxonomyPtr>();
    dispatchEvent(ZUVEvent(ZUVEvent::TAXONOMY_SELECTED));
}

void SegmentsSection::onViewAll(Event& e) {
    auto* slider = static_cast<VideoSlider*>(e.currentTarget());
    // Out of range, value() yields a null taxonomy rather than failing. SELECTED is set before the
    // event because listeners read it from there.
    SELECTED = segmentsArray.value(slider->SEGMENT_NUMBER);
    dispatchEvent(ZUVEvent(ZUVEvent::TAXONOMY_SELECTED));
}
