/*
 * Builds the strip in a loop driven by picture events: LoadVideo starts one picture,
 * onThumbComplete turns it into a tile and calls LoadVideo again, and finishStrip ends the strip
 * once cnt reaches TOTAL_VIDS. Pictures and titles can be prepared beforehand, by the owner or by
 * the slider itself when its first picture is due. Between tiles, start holds the next tile's x
 * position and m_height the tallest element so far.
 */
#include "utilities/VideoSlider.h"

#include "GlobalVarContainer.h"
#include "MainInterface.h"
#include "VideoTile.h"
#include "ZUVEvent.h"
#include "platform/PointerEvent.h"
#include "platform/Symbol.h"
#include "utilities/CachedImage.h"
#include "utilities/KineticScroller.h"
#include "utilities/LoadedImageEvent.h"

#include <QMetaObject>
#include <algorithm>

// Keeps the address of vids, so the list must outlive the loading. slideHolder has to stay
// declared before slideBack and scroller, whose initialisers use it. On a screen 1000 wide the
// first tile starts at 50.
VideoSlider::VideoSlider(QList<VideoDataPtr>& vids, double itemWidth, bool isSegment, QColor backdrop)
    : vidArray(&vids), vidW(itemWidth), TOTAL_VIDS(std::min<int>(VideoTile::SLIDER_LIMIT, int(vids.size()))),
      start(START_SHARE * GlobalVarContainer::ScreenW), IS_SEGMENT(isSegment),
      slideHolder(new DisplayNode(this)), slideBack(Symbol::create(QStringLiteral("Btn_Black"), slideHolder)),
      scroller(new KineticScroller(KineticScroller::row(KineticScroller::Owner::VideoSlider), slideHolder,
                                   slideHolder, this)),
      m_backdrop(backdrop) {
    // The backing stays invisible, and without size until finishStrip stretches it over the strip.
    slideBack->setAlpha(0);
    slideBack->setWidth(0);
    slideBack->setHeight(0);
    scroller->SetupDragging();
}

bool VideoSlider::IS_DRAGGING() const {
    return scroller->IS_DRAGGING();
}

void VideoSlider::LoadVideo() {
    // The list is the caller's and may have shrunk since the constructor counted it, so its
    // present size is tested before at(). TOTAL_VIDS then drops to the tiles really built.
    if (cnt >= TOTAL_VIDS || cnt >= vidArray->size()) {
        // Nothing (more) to show: the strip reports itself loaded, after this call.
        TOTAL_VIDS = cnt;
        QMetaObject::invokeMethod(
            this, [this] { finishStrip(); }, Qt::QueuedConnection);
        return;
    }
    // Held apart from the list, which may change before the picture arrives.
    m_loadingRecord = vidArray->at(cnt);
    if (m_ahead.isEmpty()) {
        // Nothing was read ahead for this strip: its pictures are wanted now.
        m_ahead = readAhead(*vidArray, cnt, this, BackgroundWork::Lane::Parallel);
        if (!m_titles) {
            queueTitles(*vidArray, cnt, vidW, m_ownTitles);
            m_titles = &m_ownTitles;
        }
    }
    // Has a picture to take: cnt is below the list's size and the slider limit here, so readAhead
    // made at least one.
    m_loading = m_ahead.takeFirst();
    // Subscribed before SetImage, so a picture that completes at once is not missed.
    m_loading->addEventListener(LoadedImageEvent::LOADED_IMAGE_COMPLETE, this, &VideoSlider::onThumbComplete);
    m_loading->SetImage(thumbnailAddress(*m_loadingRecord));
}

// Stored copies of the strip's pictures are read side by side while the tiles are built one at a time;
// the server is still asked for one picture at a time, as each tile's turn comes.
QList<CachedImage*> VideoSlider::readAhead(const QList<VideoDataPtr>& vids, int from, QObject* owner,
                                           BackgroundWork::Lane lane) {
    QList<CachedImage*> pictures;
    const int last = std::min<int>(VideoTile::SLIDER_LIMIT, int(vids.size()));
    for (int i = from; i < last; ++i) {
        auto* picture = new CachedImage();
        picture->setParent(owner);
        picture->ReadAhead(thumbnailAddress(*vids.at(i)), lane);
        pictures.append(picture);
    }
    return pictures;
}

// Pictures are matched to tiles by place alone, so they must have been read for the same list from
// its first tile on. The new parent ties their life to the slider instead of the former owner.
void VideoSlider::takeReadAhead(const QList<CachedImage*>& pictures) {
    for (CachedImage* picture : pictures)
        picture->setParent(this);
    m_ahead = pictures;
}

void VideoSlider::queueTitles(const QList<VideoDataPtr>& vids, int from, double itemWidth,
                              TitlesAhead& titles) {
    const VideoTile::Style style = VideoTile::sliderStyle(itemWidth);
    const int last = std::min<int>(VideoTile::SLIDER_LIMIT, int(vids.size()));
    for (int i = from; i < last; ++i) {
        // The inputs serve as the key under which onThumbComplete asks for the title again. The
        // lambda holds its own copy, so the title can be made after this loop has moved on.
        const VideoTile::TitleInputs inputs =
            VideoTile::titleInputs(*vids.at(i), style, GlobalVarContainer::ScreenW);
        titles.add(inputs, [inputs] { return VideoTile::makeTitle(inputs); });
    }
}

QString VideoSlider::thumbnailAddress(const VideoData& record) {
    return GlobalVarContainer::PATH + QStringLiteral("wp-content/uploads/") + record.THUMBNAIL;
}

void VideoSlider::onThumbComplete(Event&) {
    // The member is cleared and the listener removed first, because LoadVideo sets m_loading for
    // the next tile before this method returns.
    CachedImage* picture = m_loading;
    m_loading = nullptr;
    picture->removeEventListener(LoadedImageEvent::LOADED_IMAGE_COMPLETE, this,
                                 &VideoSlider::onThumbComplete);
    const VideoTile::Style style = VideoTile::sliderStyle(vidW, m_backdrop);
    // Taken before the tile is built, because the record the key is computed from is moved away
    // there.
    Symbol* title =
        m_titles
            ? m_titles->take(VideoTile::titleInputs(*m_loadingRecord, style, GlobalVarContainer::ScreenW))
            : nullptr;
    auto* tile = new VideoTile(std::move(m_loadingRecord), picture, style, title);
    slideHolder->addChild(tile);
    m_height = std::max(m_height, tile->tileHeight());
    // Listeners hear this while the tile is in the holder but not yet placed, and before cnt and
    // thumbArray include it.
    dispatchEvent(ZUVEvent(ZUVEvent::VIDEO_LOADED));
    tile->setPos(start, 0);
    // With tiles 200 wide and a first x of 50, the next ones stand at 255 and 460.
    start += vidW + TILE_GAP;
    thumbArray.append(tile);
    ++cnt;
    if (cnt >= TOTAL_VIDS)
        finishStrip();
    else
        LoadVideo();
}

void VideoSlider::finishStrip() {
    if (IS_SEGMENT && TOTAL_VIDS > 0)
        addViewAllTile();
    // Measured after the view-all tile is added, so the backing reaches under that one as well.
    slideBack->setWidth(slideHolder->contentBounds().right());
    slideBack->setHeight(m_height);
    SetupButtons();
    // Set before the event, so isLoaded() is already true for its listeners.
    m_loaded = true;
    dispatchEvent(ZUVEvent(ZUVEvent::SLIDER_LOADED));
}

void VideoSlider::addViewAllTile() {
    btn_ViewAll = Symbol::create(QStringLiteral("Btn_SliderAll"), slideHolder);
    // Fits the button to the height of a 16:9 box: tiles 160 wide give 90, so a design 180 high is
    // scaled by 0.5. A design without height keeps its scale, which avoids a division by zero.
    const double boxHeight = vidW * 9 / 16;
    const double designHeight = btn_ViewAll->contentBounds().height();
    if (designHeight > 0)
        btn_ViewAll->setScaleXY(boxHeight / designHeight);
    btn_ViewAll->setPos(start, 0);
    btn_ViewAll->setMouseChildren(false);
    btn_ViewAll->setHandCursor(true);
    btn_ViewAll->addEventListener(PointerEvent::CLICK, this, &VideoSlider::onViewAll);
    m_height = std::max(m_height, btn_ViewAll->height());
}

void VideoSlider::SetupButtons() {
    for (VideoTile* tile : thumbArray)
        tile->addEventListener(PointerEvent::CLICK, this, &VideoSlider::onShowVideo);
}

// Either this strip's own drag or the application-wide drag flag mutes a tap.
bool VideoSlider::tapsIgnored() const {
    return scroller->IS_DRAGGING() || GlobalVarContainer::IS_DRAGGING;
}

void VideoSlider::onShowVideo(Event& e) {
    if (tapsIgnored() || !GlobalVarContainer::MAIN_INTERFACE)
        return;
    // The cast holds because SetupButtons attaches this handler to VideoTile objects only.
    auto* tile = static_cast<VideoTile*>(e.currentTarget());
    GlobalVarContainer::MAIN_INTERFACE->ShowVideoScreen(tile->data);
}

void VideoSlider::onViewAll(Event&) {
    if (tapsIgnored())
        return;
    dispatchEvent(ZUVEvent(ZUVEvent::VIEW_ALL));
}
