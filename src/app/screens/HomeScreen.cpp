#include "screens/HomeScreen.h"

#include "AppLogging.h"
#include "CategoriesSection.h"
#include "GlobalVarContainer.h"
#include "MainInterface.h"
#include "SegmentsSection.h"
#include "ZUVEvent.h"
#include "platform/DisplayEvent.h"
#include "platform/PointerEvent.h"
#include "platform/Symbol.h"
#include "platform/TextField.h"
#include "platform/Tween.h"
#include "utilities/HeroCarousel.h"
#include "utilities/KineticScroller.h"
#include "utilities/PhpUtility.h"
#include "utilities/PhpUtilityEvent.h"
#include "utilities/StartReport.h"
#include "utilities/ValueConversion.h"
#include "utilities/VideoSlider.h"
#include "utilities/XmlParser.h"

#include <QDebug>
#include <QImage>
#include <QPainter>
#include <algorithm>

namespace {
constexpr double TREND_TITLE_GAP = 20;
constexpr double TREND_SLIDER_GAP = 20;
constexpr double SEG_TITLE_GAP = 20;
constexpr double SEGMENTS_GAP = 10;
constexpr double CAT_TITLE_GAP = 40;
constexpr double CATEGORIES_GAP = 20;

Symbol* whiteBack(DisplayNode* parent, double width, double height) {
    Symbol* back = Symbol::create(QStringLiteral("WhiteBack"), parent);
    back->setWidth(width);
    back->setHeight(height);
    return back;
}

// The one colour the band shows over the white page back, blended as the window blends its black
// fill, so that what is kept over the band matches it to the last level.
QColor bandColour(double bandAlpha) {
    QImage pixel(1, 1, QImage::Format_RGB32);
    pixel.fill(Qt::white);
    QPainter painter(&pixel);
    painter.setOpacity(bandAlpha);
    painter.fillRect(pixel.rect(), Qt::black);
    painter.end();
    return pixel.pixelColor(0, 0);
}
} // namespace

HomeScreen::HomeScreen()
    : m_width(GlobalVarContainer::ScreenW), m_height(GlobalVarContainer::ScreenH),
      m_unit(GlobalVarContainer::ScreenW / DESIGN_WIDTH), m_bandColour(bandColour(BAND_ALPHA)) {
    qCInfo(lcSwitcher).noquote() << "LOADING HERO";
    // The carousel's first picture is asked for before the rest is built; it is placed where it stands.
    hero = new HeroCarousel(Qt::white);
    hero->addEventListener(ZUVEvent::SLIDER_LOADED, this, &HomeScreen::onHeroLoaded);
    hero->init();
    fixedBack = whiteBack(this, m_width, m_height);
    contentHolder = new DisplayNode(this);
    bBack = whiteBack(contentHolder, m_width, m_height);
    trendBack = Symbol::create(QStringLiteral("Btn_Black"), contentHolder);
    trendBack->setAlpha(BAND_ALPHA);
    trendBack->setWidth(m_width);
    trendBack->setHeight(1);
    trendBack->setVisible(false);
    scroller = new KineticScroller(KineticScroller::row(KineticScroller::Owner::HomeScreen), contentHolder,
                                   this, this);

    place(hero, 0, 0);
    fadeIn(hero);
    makeLaterPiecesByTurns();

    ON_STAGE = isOnStage();
    addEventListener(DisplayEvent::ADDED_TO_STAGE, this, &HomeScreen::onAddedToStage);
    addEventListener(DisplayEvent::REMOVED_FROM_STAGE, this, &HomeScreen::onRemovedFromStage);
}

// What nothing needs before the carousel's first picture is in is made one piece each pass of the event
// loop, so that the picture's reply is handled between two pieces instead of after all of them.
void HomeScreen::makeLaterPiecesByTurns() {
    m_pieceTurns.setInterval(0);
    connect(&m_pieceTurns, &QTimer::timeout, this, &HomeScreen::makeNextPiece);
    m_pieceTurns.start();
}

// A step that needs a piece before its turn makes it now, with those before it.
void HomeScreen::makePiecesThrough(LaterPiece last) {
    while (m_piecesMade <= int(last))
        makeNextPiece();
}

void HomeScreen::makeNextPiece() {
    switch (LaterPiece(m_piecesMade)) {
    case LaterPiece::TrendTitle:
        trendTitle = makeTitle(QStringLiteral("Trending Videos"));
        break;
    case LaterPiece::SegTitle:
        segTitle = makeTitle(QStringLiteral("Segments"));
        break;
    case LaterPiece::CatTitle:
        catTitle = makeTitle(QStringLiteral("Categories"));
        break;
    // The sections after the trending slider are made unplaced, on the white page back they lie on, so
    // that their stored pictures are read while the chain before them loads; each still starts when the
    // step before it has loaded.
    case LaterPiece::Segments:
        segments = new SegmentsSection(Qt::white);
        segments->setParent(this);
        break;
    case LaterPiece::SegmentsReadAhead:
        segments->readAhead();
        break;
    case LaterPiece::Categories:
        categories = new CategoriesSection();
        categories->setParent(this);
        categories->readAhead();
        break;
    }
    if (++m_piecesMade == LATER_PIECES)
        m_pieceTurns.stop();
}

Symbol* HomeScreen::makeTitle(const QString& text) {
    Symbol* title = Symbol::create(QStringLiteral("Title_Label"));
    title->setParent(this);
    title->textField(QStringLiteral("title_txt"))->setHtmlText(text);
    title->setScaleXY(m_unit);
    title->setMouseEnabled(false);
    title->setMouseChildren(false);
    // Every title is first shown on the white page back.
    title->setCacheAsBitmap(true, Qt::white);
    return title;
}

void HomeScreen::place(DisplayNode* node, double x, double y) {
    contentHolder->addChild(node);
    node->setPos(x, y);
}

void HomeScreen::placeTitle(Symbol* title, double y) {
    place(title, TITLE_X_SHARE * m_width, y);
}

void HomeScreen::fadeIn(DisplayNode* node) {
    node->setAlpha(0);
    node->setVisible(false);
    TweenVars vars;
    vars.to = {{"alpha", 1.0}};
    vars.autoAlpha = true;
    Tween::to(node, FADE_SECONDS, std::move(vars));
}

// The carousel's slides are window width x 9 / 16 high, and what follows is laid out from there,
// whatever the carousel shows.
double HomeScreen::heroBottom() const {
    return m_width * 9 / 16;
}

// Where what the node draws ends, in its parent's coordinates.
double HomeScreen::bottomOf(const DisplayNode* node) {
    return node->y() + node->contentBounds().bottom() * node->scaleY();
}

// The chain: each step starts when the one before has loaded

void HomeScreen::onHeroLoaded(Event&) {
    hero->removeEventListener(ZUVEvent::SLIDER_LOADED, this, &HomeScreen::onHeroLoaded);
    qCInfo(lcSwitcher).noquote() << "HERO LOADED";
    makePiecesThrough(LaterPiece::TrendTitle);
    contentHolder->addChild(hero);
    trendBack->setY(heroBottom());
    placeTitle(trendTitle, heroBottom() + TREND_TITLE_GAP * m_unit);
    if (PhpUtility* client = GlobalVarContainer::PHP_UTIL) {
        client->addEventListener(PhpUtilityEvent::PXML_UPDATED, this, &HomeScreen::onTrendingLoaded);
        client->GetTrending();
    }
    SetupDragging();
}

void HomeScreen::onTrendingLoaded(Event&) {
    PhpUtility* client = GlobalVarContainer::PHP_UTIL;
    client->removeEventListener(PhpUtilityEvent::PXML_UPDATED, this, &HomeScreen::onTrendingLoaded);
    qCInfo(lcSwitcher).noquote() << "******************************************";
    qCInfo(lcSwitcher).noquote() << "LOADING TREND SLIDER";
    const QDomElement data = XmlParser::data(client->myXML);
    for (auto item = data.firstChildElement(QStringLiteral("item")); !item.isNull();
         item = item.nextSiblingElement(QStringLiteral("item"))) {
        const double id = ValueConversion::toNumber(item.text());
        const auto& videos = GlobalVarContainer::VIDEOS;
        const auto found = std::find_if(videos.begin(), videos.end(),
                                        [id](const VideoDataPtr& video) { return video->ID == id; });
        if (found != videos.end())
            trendingArray.append(*found);
    }
    trendSlider = new VideoSlider(trendingArray, m_width / 2, false, m_bandColour);
    trendSlider->setParent(this);
    trendSlider->addEventListener(ZUVEvent::SLIDER_LOADED, this, &HomeScreen::onTrendSliderLoaded);
    trendSlider->addEventListener(ZUVEvent::VIDEO_LOADED, this, &HomeScreen::onTrendVideoLoaded);
    trendSlider->LoadVideo();
}

void HomeScreen::onTrendVideoLoaded(Event&) {
    trendSlider->removeEventListener(ZUVEvent::VIDEO_LOADED, this, &HomeScreen::onTrendVideoLoaded);
    qCInfo(lcSwitcher).noquote() << "TREND VIDEO LOADED";
    place(trendSlider, 0, bottomOf(trendTitle) + TREND_SLIDER_GAP * m_unit);
    fadeIn(trendSlider);
    trendBack->setVisible(true);
    trendTitle->setCacheAsBitmap(true, m_bandColour);
    setBandHeight();
}

void HomeScreen::setBandHeight() {
    trendBack->setHeight(trendSlider->y() + trendSlider->sliderHeight() - heroBottom());
}

void HomeScreen::onTrendSliderLoaded(Event&) {
    trendSlider->removeEventListener(ZUVEvent::SLIDER_LOADED, this, &HomeScreen::onTrendSliderLoaded);
    trendSlider->removeEventListener(ZUVEvent::VIDEO_LOADED, this, &HomeScreen::onTrendVideoLoaded);
    makePiecesThrough(LaterPiece::SegmentsReadAhead);
    double segTop = heroBottom() + SEG_TITLE_GAP * m_unit;
    if (trendSlider->thumbArray.isEmpty()) {
        // No trending video: neither the title nor the band shows.
        contentHolder->removeChild(trendTitle);
    } else {
        setBandHeight();
        segTop = bottomOf(trendBack) + SEG_TITLE_GAP * m_unit;
    }
    placeTitle(segTitle, segTop);
    place(segments, 0, bottomOf(segTitle) + SEGMENTS_GAP * m_unit);
    segments->addEventListener(ZUVEvent::SECTION_LOADED, this, &HomeScreen::onSegmentsLoaded);
    segments->init();
}

void HomeScreen::onSegmentsLoaded(Event&) {
    segments->removeEventListener(ZUVEvent::SECTION_LOADED, this, &HomeScreen::onSegmentsLoaded);
    segments->addEventListener(ZUVEvent::TAXONOMY_SELECTED, this, &HomeScreen::onTaxonomySelected);
    makePiecesThrough(LaterPiece::Categories);
    double catTop = segments->y() + segments->sectionHeight() + CAT_TITLE_GAP * m_unit;
    if (segments->blockCount() == 0) {
        // No segment block: the categories take the segments' place.
        contentHolder->removeChild(segTitle);
        catTop = segTitle->y();
    }
    placeTitle(catTitle, catTop);
    categories->addEventListener(ZUVEvent::SECTION_LOADED, this, &HomeScreen::onCategoriesLoaded);
    categories->init();
    place(categories, 0, bottomOf(catTitle) + CATEGORIES_GAP * m_unit);
}

void HomeScreen::onCategoriesLoaded(Event&) {
    categories->removeEventListener(ZUVEvent::SECTION_LOADED, this, &HomeScreen::onCategoriesLoaded);
    categories->addEventListener(ZUVEvent::TAXONOMY_SELECTED, this, &HomeScreen::onTaxonomySelected);
    if (categories->tiles.isEmpty())
        contentHolder->removeChild(catTitle);
    stretchBack();
    CONTENT_LOADING = false;
    StartReport::homeComplete();
}

void HomeScreen::stretchBack() {
    bBack->setHeight(std::max(m_height, contentHolder->contentBounds().bottom()));
}

void HomeScreen::onTaxonomySelected(Event& e) {
    if (GlobalVarContainer::IS_DRAGGING || !GlobalVarContainer::MAIN_INTERFACE)
        return;
    const bool fromSegments = e.currentTarget() == static_cast<EventDispatcher*>(segments);
    const TaxonomyPtr selected = fromSegments ? segments->SELECTED : categories->SELECTED;
    if (selected)
        GlobalVarContainer::MAIN_INTERFACE->ShowTaxonomyScreen(selected);
}

// Scrolling

void HomeScreen::SetupDragging() {
    addEventListener(PointerEvent::MOUSE_DOWN, this, &HomeScreen::onPress);
    scroller->SetupDragging();
}

// Runs before the scroller's own press handler.
void HomeScreen::onPress(PointerEvent&) {
    if (!ON_STAGE)
        return;
    if (CONTENT_LOADING)
        stretchBack();
    qCInfo(lcSwitcher).noquote() << "STARTING HOME DRAG";
}

void HomeScreen::onAddedToStage(Event&) {
    ON_STAGE = true;
}

void HomeScreen::onRemovedFromStage(Event&) {
    ON_STAGE = false;
    scroller->StopSlider();
}
