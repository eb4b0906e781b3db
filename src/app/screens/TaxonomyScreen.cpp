/*
 * Lays out the page in the constructor, then fills its grid through a chain of picture loads in
 * which each completion event places one tile and asks for the next picture. The first page runs
 * through LoadVideo and onImageComplete, which make the tiles; a later page runs through
 * ReloadCachedImage and onResetImageComplete, which refill them. Both chains share cnt, the slot
 * on the page, and m_pending, the picture being awaited, so m_loading turns page taps away until
 * the chain has ended. Positions depend on one another: heading first, then status line, then page
 * row, then grid.
 */
#include "screens/TaxonomyScreen.h"

#include "GlobalVarContainer.h"
#include "MainInterface.h"
#include "VideoTile.h"
#include "ZUVEvent.h"
#include "platform/HtmlSubset.h"
#include "platform/PointerEvent.h"
#include "platform/Symbol.h"
#include "platform/TextField.h"
#include "taxonomies/TaxonomyType.h"
#include "utilities/CachedImage.h"
#include "utilities/KineticScroller.h"
#include "utilities/LoadedImageEvent.h"

#include <QVariant>
#include <algorithm>
#include <cmath>

namespace {
constexpr double HEADING_TOP = 40;
constexpr double STATUS_GAP = 20;
constexpr double CATEGORY_GRID_GAP = 20;
constexpr double SEGMENT_GAP = 40;
constexpr double ROW_GRID_GAP = 20;
constexpr double HEADING_X_SHARE = 0.05;
constexpr double ROW_WIDTH_SHARE = 0.9;
// Page buttons in the row, in the holder's design units.
constexpr double LABEL_GAP = 10;
constexpr double BUTTON_GAP = 8;
constexpr int STATUS_FRAME = 1;
constexpr int OTHER_PAGE_FRAME = 1;
constexpr int SHOWN_PAGE_FRAME = 2;
const char* const PAGE_ID = "ID";

// The drawn segment titles: which frame shows a server category.
int segmentTitleFrame(double id) {
    if (id == 37)
        return 2;
    if (id == 107)
        return 3;
    return 1;
}

void takeNoPointer(DisplayNode* node) {
    node->setMouseEnabled(false);
    node->setMouseChildren(false);
}

// What the drawn segment title covers, in the art's own units: the invisible box that keeps every frame
// one size is left out, as the titles stand at its left edge.
QRectF drawnTitleBounds(const Symbol* art) {
    // The box is told apart by its pointer, and hidden parts are skipped, so the union covers just
    // what the current frame shows. Choose the frame before calling this.
    const DisplayNode* box = art->child(QStringLiteral("box"));
    QRectF bounds;
    for (const QGraphicsItem* part : art->childItems())
        if (part != box && part->isVisible())
            bounds |= part->mapRectToParent(part->boundingRect());
    return bounds;
}

// The cast is unchecked: a tile given to this must hold a CachedImage as its thumb, as the tiles
// made in onImageComplete are meant to.
CachedImage* pictureOf(const VideoTile* tile) {
    return static_cast<CachedImage*>(tile->thumb);
}
} // namespace

// Members are set in the order the header declares them, so videos is read through taxonomy,
// because t has been moved from by then. TOTAL_PAGES rounds up: 61 videos give (61 + 29) / 30 = 3,
// 60 give 2 and none give 0. m_width and m_unit come last, which is why the earlier initialisers
// read ScreenW directly.
TaxonomyScreen::TaxonomyScreen(TaxonomyPtr t)
    : taxonomy(std::move(t)), videos(taxonomy->VIDEOS), TOTAL_IMAGES(int(videos.size())),
      TOTAL_PAGES((TOTAL_IMAGES + MaxPerPage - 1) / MaxPerPage),
      END_COUNT(std::min(MaxPerPage, TOTAL_IMAGES)),
      BUTTON_HEIGHT(VideoTile::GRID_SHARE * GlobalVarContainer::ScreenW * 9 / 16),
      whiteBack(Symbol::create(QStringLiteral("WhiteBack"), this)), content(new DisplayNode(this)),
      heading(nullptr), statusLine(Symbol::create(QStringLiteral("VidTitle"), content)), grid(nullptr),
      scroller(new KineticScroller(KineticScroller::row(KineticScroller::Owner::TaxonomyScreen), content,
                                   this, this)),
      m_width(GlobalVarContainer::ScreenW), m_unit(GlobalVarContainer::ScreenW / DESIGN_WIDTH) {
    whiteBack->setWidth(m_width);
    whiteBack->setHeight(GlobalVarContainer::ScreenH);
    buildHeading();
    statusLine->gotoAndStop(STATUS_FRAME);
    statusLine->setScaleXY(m_unit);
    takeNoPointer(statusLine);
    // An empty taxonomy ends here: grid stays null, dragging is not set up and no picture is
    // requested, yet the screen still reports itself loaded.
    if (TOTAL_IMAGES == 0) {
        showEmpty();
        dispatchEvent(ZUVEvent(ZUVEvent::SCREEN_LOADED));
        return;
    }
    // The text goes in before the line is placed, because a segment's line is centred by its
    // width. The category's page row later takes over this position.
    setStatus(statusText(1, TOTAL_IMAGES));
    placeStatusLine();
    m_gridTop = gridTopUnderHeading();
    if (TOTAL_IMAGES > MaxPerPage)
        buildPageRow();
    grid = new DisplayNode(content);
    grid->setY(m_gridTop);
    scroller->SetupDragging();
    m_loading = true;
    LoadVideo();
}

QString TaxonomyScreen::statusText(int number, int total) {
    return QStringLiteral("Loading %1 of %2 videos").arg(number).arg(total);
}

bool TaxonomyScreen::IS_DRAGGING() const {
    return scroller->IS_DRAGGING();
}

bool TaxonomyScreen::isSegment() const {
    return taxonomy->TYPE == TaxonomyType::SEGMENT;
}

// The heading

void TaxonomyScreen::buildHeading() {
    if (isSegment()) {
        heading = Symbol::create(QStringLiteral("SegmentTitles"), content);
        heading->gotoAndStop(segmentTitleFrame(taxonomy->ID));
        const double scale = GlobalVarContainer::SEG_HEIGHT;
        heading->setScaleXY(scale);
        const QRectF drawn = drawnTitleBounds(heading);
        // Centres the visible art and not the symbol's origin. With a width of 1000, a scale of 2
        // and art 200 wide starting at 10, x is 300 - 20 = 280, so the art covers 300 to 700.
        heading->setPos((m_width - drawn.width() * scale) / 2 - drawn.left() * scale, HEADING_TOP * m_unit);
    } else {
        heading = Symbol::create(QStringLiteral("Title_Label"), content);
        heading->textField(QStringLiteral("title_txt"))->setHtmlText(HtmlSubset::upperCase(taxonomy->TITLE));
        heading->setScaleXY(m_unit);
        heading->setPos(HEADING_X_SHARE * m_width, HEADING_TOP * m_unit);
    }
    takeNoPointer(heading);
}

// Reads the placed heading, so it holds good only after buildHeading has set its frame, scale and
// position.
double TaxonomyScreen::headingBottom() const {
    return heading->y() + heading->height();
}

// Where the grid starts when no page row stands between it and the heading.
double TaxonomyScreen::gridTopUnderHeading() const {
    return headingBottom() + (isSegment() ? SEGMENT_GAP : CATEGORY_GRID_GAP) * m_unit;
}

void TaxonomyScreen::setStatus(const QString& text) {
    statusLine->textField(QStringLiteral("title_txt"))->setText(text);
}

// A category's status line ends level with the title, after it; a segment's stands centred under the
// drawn title, on the grid's first row.
void TaxonomyScreen::placeStatusLine() {
    if (isSegment()) {
        statusLine->setPos((m_width - statusLine->width()) / 2, headingBottom() + SEGMENT_GAP * m_unit);
        return;
    }
    statusLine->setPos(heading->x() + heading->width() + STATUS_GAP * m_unit,
                       headingBottom() - statusLine->height());
}

void TaxonomyScreen::showEmpty() {
    setStatus(NO_VIDEOS);
    m_gridTop = gridTopUnderHeading();
    // The message takes the place where the grid would begin, at the heading's left margin,
    // instead of the place placeStatusLine would give it.
    statusLine->setPos(HEADING_X_SHARE * m_width, m_gridTop);
}

// The page-button row: made now, shown once the first page is in

void TaxonomyScreen::buildPageRow() {
    // The holder is owned by the screen but has no place in content yet; finishFirstPage adds it
    // there. Its size and position are settled now because the grid's top depends on them.
    pageHolder = Symbol::create(QStringLiteral("PageButtonHolder"));
    pageHolder->setParent(this);
    pageHolder->setScaleXY(m_unit);
    for (int page = 1; page <= TOTAL_PAGES; ++page) {
        Symbol* button = Symbol::create(QStringLiteral("PageButton"), pageHolder);
        button->setProperty(PAGE_ID, page);
        button->setMouseChildren(false);
        button->setHandCursor(true);
        button->addEventListener(PointerEvent::CLICK, this, &TaxonomyScreen::onPaginate);
        pBtnArray.append(button);
    }
    markPage();
    // A segment's row may use the middle 0.9 of the window, a category's runs from the status line
    // to the right margin. Dividing by m_unit turns this into the scaled holder's own units: at a
    // width of 1080 a segment gets (1026 - 54) / 2 = 486.
    const double rowLeft = isSegment() ? (1 - ROW_WIDTH_SHARE) / 2 * m_width : statusLine->x();
    const double rowRight = isSegment() ? m_width - rowLeft : (1 - HEADING_X_SHARE) * m_width;
    layOutPageButtons((rowRight - rowLeft) / m_unit);
    placePageRow();
    // Replaces the grid top worked out from the heading alone. The height includes each wrapped
    // line of buttons, so the layout has to be finished first.
    m_gridTop = pageHolder->y() + pageHolder->height() + ROW_GRID_GAP * m_unit;
}

// After the label, in lines no wider than maxWidth design units.
void TaxonomyScreen::layOutPageButtons(double maxWidth) {
    TextField* label = pageHolder->textField(QStringLiteral("title_txt"));
    const double lineStart = label->x() + label->width() + LABEL_GAP;
    double x = lineStart;
    double y = 0;
    for (Symbol* button : pBtnArray) {
        const QSizeF size = button->designSize();
        // The first test keeps a button that is wider than the whole line from wrapping onto yet
        // another empty line. With lineStart 100, buttons 40 wide and maxWidth 486, the eighth
        // button ends at 476 and stays, while the ninth would end at 524 and starts the next line.
        if (x > lineStart && x + size.width() > maxWidth) {
            x = lineStart;
            y += size.height() + BUTTON_GAP;
        }
        button->setPos(x, y);
        x += size.width() + BUTTON_GAP;
    }
}

// Call it after layOutPageButtons, since centring a segment's row needs the final width. A
// category's row takes the very spot of the status line, whose text is cleared before the row is
// shown.
void TaxonomyScreen::placePageRow() {
    if (isSegment())
        pageHolder->setPos((m_width - pageHolder->width()) / 2, headingBottom() + SEGMENT_GAP * m_unit);
    else
        pageHolder->setPos(statusLine->x(), statusLine->y());
}

void TaxonomyScreen::markPage() {
    for (Symbol* button : pBtnArray) {
        // The property set in buildPageRow is the link between a button and its page; onPaginate
        // reads the same one.
        const int page = button->property(PAGE_ID).toInt();
        button->gotoAndStop(page == CURR_PAGE ? SHOWN_PAGE_FRAME : OTHER_PAGE_FRAME);
        button->textField(QStringLiteral("title_txt"))->setText(QString::number(page));
    }
}

// The index counts through all videos, not the page's slots, so callers on a later page add
// BEGIN_COUNT. It must be in range.
QString TaxonomyScreen::thumbnailAddress(int index) const {
    return GlobalVarContainer::PATH + QStringLiteral("wp-content/uploads/") + videos.at(index)->THUMBNAIL;
}

// The first page: a new tile for each picture, one picture at a time

void TaxonomyScreen::LoadVideo() {
    setStatus(statusText(cnt + 1, TOTAL_IMAGES));
    m_pending = new CachedImage();
    m_pending->setParent(this);
    // Listening starts before SetImage, so that a completion raised during that call would be
    // heard too.
    m_pending->addEventListener(LoadedImageEvent::LOADED_IMAGE_COMPLETE, this,
                                &TaxonomyScreen::onImageComplete);
    m_pending->SetImage(thumbnailAddress(cnt));
}

void TaxonomyScreen::onImageComplete(Event&) {
    // Emptying m_pending first means onDispose will not treat a picture that now belongs to a tile
    // as one still loading.
    CachedImage* picture = std::exchange(m_pending, nullptr);
    // The same picture object loads again on a page change. Were this handler left on it, each
    // refill would also build a new tile.
    picture->removeEventListener(LoadedImageEvent::LOADED_IMAGE_COMPLETE, this,
                                 &TaxonomyScreen::onImageComplete);
    auto* tile = new VideoTile(videos.at(cnt), picture, VideoTile::taxonomyGridStyle());
    tile->setParent(this);
    thumbArray.append(tile);
    showTile(tile, cnt);
    ++cnt;
    if (cnt < END_COUNT)
        LoadVideo();
    else
        finishFirstPage();
}

void TaxonomyScreen::finishFirstPage() {
    setStatus(QString());
    if (pageHolder)
        content->addChild(pageHolder);
    // Listeners run while m_loading is still true, so a page tap or isLoading call made from
    // within them finds the page busy.
    dispatchEvent(ZUVEvent(ZUVEvent::SCREEN_LOADED));
    m_loading = false;
}

// Takes the slot on the page, from 0 to 29, and not the index of the video. Both chains end here
// for each tile, and clearPage undoes what is done here.
void TaxonomyScreen::showTile(VideoTile* tile, int index) {
    tile->setPos(VideoTile::gridPosition(index, m_width));
    grid->addChild(tile);
    tile->addEventListener(PointerEvent::CLICK, this, &TaxonomyScreen::onShowVideo);
    activeArray.append(tile);
}

// Page changes refill the first page's tiles

void TaxonomyScreen::onPaginate(Event& e) {
    const int page = static_cast<DisplayNode*>(e.currentTarget())->property(PAGE_ID).toInt();
    // A page tap during a load would reset cnt and the bounds under the running chain, so it is
    // dropped, not queued.
    if (m_loading || m_disposed || page == CURR_PAGE)
        return;
    CURR_PAGE = page;
    clearPage();
    m_loading = true;
    // The bounds are indexes into videos, END_COUNT being one past the last. Page 2 of 45 videos
    // gets 30 and 45, so 15 tiles are refilled and the other 15 wait in thumbArray, off the grid.
    BEGIN_COUNT = (page - 1) * MaxPerPage;
    END_COUNT = std::min(page * MaxPerPage, TOTAL_IMAGES);
    cnt = 0;
    markPage();
    ReloadCachedImage();
}

// Walks activeArray and not thumbArray, since after a short page some tiles are already off the
// grid. The tiles themselves stay in thumbArray for the next page, and the scale of 1 keeps the
// old picture's scaling out of the next fill.
void TaxonomyScreen::clearPage() {
    for (VideoTile* tile : std::as_const(activeArray)) {
        grid->removeChild(tile);
        tile->removeEventListener(PointerEvent::CLICK, this, &TaxonomyScreen::onShowVideo);
        pictureOf(tile)->DestroyBitmap();
        pictureOf(tile)->setScaleXY(1);
    }
    activeArray.clear();
}

void TaxonomyScreen::ReloadCachedImage() {
    m_pending = pictureOf(thumbArray.at(cnt));
    m_pending->addEventListener(LoadedImageEvent::LOADED_IMAGE_COMPLETE, this,
                                &TaxonomyScreen::onResetImageComplete);
    m_pending->SetImage(thumbnailAddress(BEGIN_COUNT + cnt));
}

void TaxonomyScreen::onResetImageComplete(Event&) {
    CachedImage* picture = std::exchange(m_pending, nullptr);
    picture->removeEventListener(LoadedImageEvent::LOADED_IMAGE_COMPLETE, this,
                                 &TaxonomyScreen::onResetImageComplete);
    VideoTile* tile = thumbArray.at(cnt);
    tile->refill(videos.at(BEGIN_COUNT + cnt), VideoTile::taxonomyGridStyle());
    showTile(tile, cnt);
    ++cnt;
    // END_COUNT is a video index here, so the slot has to be shifted by BEGIN_COUNT before the
    // comparison. On the first page BEGIN_COUNT is 0, which is why onImageComplete can compare cnt
    // alone.
    if (BEGIN_COUNT + cnt < END_COUNT)
        ReloadCachedImage();
    else
        m_loading = false;
}

void TaxonomyScreen::onShowVideo(Event& e) {
    // The end of a drag over a tile must not open its video.
    if (IS_DRAGGING() || m_disposed || !GlobalVarContainer::MAIN_INTERFACE)
        return;
    GlobalVarContainer::MAIN_INTERFACE->ShowTaxonomyVideoScreen(
        static_cast<VideoTile*>(e.currentTarget())->data);
}

// Teardown

void TaxonomyScreen::onDispose() {
    if (m_disposed)
        return;
    m_disposed = true;
    // The picture may be waiting in either chain, so both handlers are taken off before its bitmap
    // goes; a late completion then cannot touch the cleared lists.
    if (CachedImage* picture = std::exchange(m_pending, nullptr)) {
        picture->removeEventListener(LoadedImageEvent::LOADED_IMAGE_COMPLETE, this,
                                     &TaxonomyScreen::onImageComplete);
        picture->removeEventListener(LoadedImageEvent::LOADED_IMAGE_COMPLETE, this,
                                     &TaxonomyScreen::onResetImageComplete);
        picture->DestroyBitmap();
    }
    // The grid is missing when the taxonomy had no videos.
    if (grid)
        clearPage();
    scroller->StopSlider();
    scroller->stopListeningForPresses();
    thumbArray.clear();
    m_loading = false;
}
