/*
 * Lays out the slide-in menu and turns presses into navigation. Layout runs from the fixed frame
 * to the category grid, then to the section titles, which share the height the grid leaves, and
 * last to the grid's scroller if the grid still does not fit. Categories and section titles carry
 * their taxonomy in the "tax" property; onGoTax copies it to CurrTax and raises the selection
 * event. Home, Contact and Terms call the main objects directly and do nothing while those are
 * null.
 */
#include "SideMenu.h"

#include "CategoriesSection.h"
#include "GlobalVarContainer.h"
#include "Main.h"
#include "MainInterface.h"
#include "SegmentsSection.h"
#include "ZUVEvent.h"
#include "platform/PointerEvent.h"
#include "platform/Symbol.h"
#include "platform/TextField.h"
#include "utilities/KineticScroller.h"
#include "utilities/UniformScale.h"

#include <QVariant>

namespace {
constexpr double DESIGN_WIDTH = 540;
constexpr double CLOSE_SHARE = 0.146;
constexpr int CLOSE_FRAME = 2;
constexpr double HOME_BUTTON_SHARE = 0.75;
constexpr double TITLE_SHARE = 0.542;
constexpr double TITLE_LEFT_SHARE = 0.05;
constexpr double COLUMN_GAP = 2;
constexpr double ROW_GAP = 2;
} // namespace

SideMenu::SideMenu()
    : art(Symbol::create(QStringLiteral("Side_Menu"), this)), grid(new DisplayNode(this)),
      m_windowWidth(GlobalVarContainer::ScreenW),
      m_width((1 - MainInterface::OVERLAY_X) * GlobalVarContainer::ScreenW),
      m_height(GlobalVarContainer::ScreenH), m_unit(GlobalVarContainer::ScreenW / DESIGN_WIDTH) {
    setName(QStringLiteral("SideMenu"));
    init();
}

void SideMenu::init() {
    back = art->child(QStringLiteral("back"));
    btn_close = art->symbol(QStringLiteral("btn_close"));
    btn_home = art->symbol(QStringLiteral("btn_home"));
    homeButton = btn_home->child(QStringLiteral("btn"));
    // The position in this list ties a title to SegmentsSection::blocks, for its frame as well as
    // its taxonomy, so the order must stay the same.
    for (int k = 0; k < SegmentsSection::BLOCKS; ++k)
        sectionTitles << art->symbol(QStringLiteral("btn_seg_%1").arg(k));
    segLines << art->child(QStringLiteral("segline_0")) << art->child(QStringLiteral("segline_1"));
    btn_Contact = art->child(QStringLiteral("btn_Contact"));
    btn_Terms = art->child(QStringLiteral("btn_Terms"));

    // The order of these four calls matters: the titles need the frame's heights and the grid's
    // height, and the scroller needs the grid's final y. The listeners come afterwards because the
    // kind bound to a category depends on whether the grid scrolls.
    layOutFrame();
    buildGrid();
    layOutTitles();
    scrollGridIfTooTall();

    answerOnPress(btn_close, &SideMenu::onClose);
    answerOnPress(btn_Contact, &SideMenu::onContact);
    answerOnPress(btn_Terms, &SideMenu::onTerms);
    homeButton->setHandCursor(true);
    homeButton->setMouseChildren(false);
    homeButton->addEventListener(PointerEvent::CLICK, this, &SideMenu::onGoHome);
    for (Symbol* title : sectionTitles) {
        bindSectionTitle(title);
        answerOnPress(title, &SideMenu::onGoTax);
    }
    // A press on a grid that scrolls may start a drag: its buttons then answer on a tap that is no drag.
    for (Symbol* category : categoryButtons) {
        if (gridScrolls())
            category->addEventListener(PointerEvent::CLICK, this, &SideMenu::onCategoryTapped);
        else
            answerOnPress(category, &SideMenu::onGoTax);
        category->setMouseChildren(false);
        category->setHandCursor(true);
    }
}

void SideMenu::answerOnPress(DisplayNode* node, void (SideMenu::*onPress)(Event&)) {
    node->setHandCursor(true);
    node->setMouseChildren(false);
    node->addEventListener(PointerEvent::MOUSE_DOWN, this, onPress);
}

// The panel back, the close button, the home bar and Contact and Terms along the bottom.
void SideMenu::layOutFrame() {
    back->setPos(0, 0);
    back->setWidth(m_width);
    back->setHeight(m_height);

    UniformScale::toWidth(btn_close, CLOSE_SHARE * m_width);
    btn_close->setPos(m_width - btn_close->width(), 0);
    btn_close->gotoAndStop(CLOSE_FRAME);
    m_closeHeight = btn_close->height();

    UniformScale::toWidth(btn_Contact, m_width / 2);
    UniformScale::toWidth(btn_Terms, m_width / 2);
    m_bottomHeight = btn_Contact->height();
    btn_Contact->setPos(0, m_height - m_bottomHeight);
    btn_Terms->setPos(m_width / 2, m_height - m_bottomHeight);

    // At scale 1 the children of the home bar can be sized in panel units. The bar spans the
    // window width, which is more than the panel's own width.
    btn_home->setScaleXY(1);
    btn_home->setPos(0, 0);
    DisplayNode* bar = btn_home->child(QStringLiteral("back"));
    bar->setPos(0, 0);
    bar->setWidth(m_windowWidth);
    bar->setHeight(m_closeHeight);
    // With a close button 60 high, the home button becomes 45 high and sits at y 7.5, centred in
    // the bar.
    UniformScale::toHeight(homeButton, HOME_BUTTON_SHARE * m_closeHeight);
    homeButton->setY((m_closeHeight - homeButton->height()) / 2);
}

void SideMenu::buildGrid() {
    const QList<TaxonomyEntry>& segments = GlobalVarContainer::SEGMENTS;
    for (int i = 0; i < segments.size(); ++i) {
        Symbol* category = Symbol::create(QStringLiteral("Btn_CatMenu"), grid);
        DisplayNode* categoryBack = category->child(QStringLiteral("back"));
        TextField* title = category->textField(QStringLiteral("title_txt"));
        title->setHtmlText(segments.at(i).Title);
        title->setY(categoryBack->y() + (categoryBack->height() - title->height()) / 2);
        const double designWidth = category->designSize().width();
        // A cell is one unit narrower than half the panel. At a panel width of 400 it is 199 wide,
        // and the right column runs from 202 to 401, one unit past the panel's edge. A symbol
        // without a design width keeps scale 1 to avoid dividing by zero.
        const double s = designWidth > 0 ? (m_width / 2 - 1) / designWidth : 1;
        category->setScaleXY(s);
        // Categories fill the grid in pairs, left then right. The integer division gives both of a
        // pair the same row: indices 2 and 3 land in row 1.
        category->setPos(i % 2 == 0 ? 0 : m_width / 2 + COLUMN_GAP,
                         (i / 2) * (BUTTON_DESIGN_HEIGHT * s + ROW_GAP));
        category->setProperty("tax", QVariant::fromValue(CategoriesSection::CreateTaxonomy(segments.at(i))));
        categoryButtons << category;
    }
}

// The titles shrink to share what the grid leaves; with very many categories they stop at a readable
// height and the grid scrolls instead.
void SideMenu::layOutTitles() {
    const double gridHeight = categoryButtons.isEmpty() ? 0 : grid->contentBounds().bottom();
    // Nine title heights cover the stack placed below: with equal titles of height h the grid
    // starts 8.67 h under the close button. For a height of 960, frame parts of 60 and 80 and a
    // grid of 300, the limit is 460 / 9, about 51.
    const double limit = (m_height - (m_closeHeight + m_bottomHeight + 20 + gridHeight + 40)) / 9;
    for (int k = 0; k < int(sectionTitles.size()); ++k) {
        Symbol* title = sectionTitles.at(k);
        UniformScale::toWidth(title, TITLE_SHARE * m_width);
        if (title->height() > limit)
            UniformScale::toHeight(title, std::max(limit, MIN_TITLE_HEIGHT * m_unit));
        title->gotoAndStop(SegmentsSection::blocks[k].frame);
        title->setX(TITLE_LEFT_SHARE * m_width);
    }
    const double h = sectionTitles.first()->height();
    Symbol* first = sectionTitles.at(0);
    Symbol* second = sectionTitles.at(1);
    Symbol* third = sectionTitles.at(2);
    // Gaps are multiples of the first title's height: the titles start at 0.67 h, 3.67 h and, if
    // all are equally high, 6.67 h below the close button. The separator lines and the grid follow
    // from these positions, so they are placed afterwards.
    first->setY(m_closeHeight + 0.67 * h);
    second->setY(first->y() + 3 * h);
    third->setY(second->y() + second->height() + 2 * h);
    for (int k = 0; k < int(segLines.size()); ++k) {
        Symbol* above = sectionTitles.at(k);
        segLines.at(k)->setPos(0, above->y() + above->height() + h - 1);
        segLines.at(k)->setWidth(m_width);
    }
    grid->setPos(0, third->y() + 2 * third->height());
}

void SideMenu::scrollGridIfTooTall() {
    const double bandBottom = m_height - m_bottomHeight;
    const double gridHeight = grid->contentBounds().bottom();
    // A grid that ends exactly at the band's bottom still counts as fitting; no mask or scroller
    // is made for it.
    if (grid->y() + gridHeight <= bandBottom)
        return;
    Symbol* mask = Symbol::create(QStringLiteral("Btn_Black"), this);
    mask->setPos(0, grid->y());
    // Wider than the panel by the column gap, so the right column's overhang is not cut off.
    mask->setWidth(m_width + COLUMN_GAP);
    mask->setHeight(bandBottom - grid->y());
    grid->setMask(mask);
    KineticScroller::Row row;
    row.minLength = bandBottom - grid->y();
    // Both ranges are the visible band between the titles and the bottom buttons.
    row.following = {grid->y(), bandBottom};
    row.throwing = row.following;
    row.release = &KineticScroller::goTaxMouseUp;
    m_gridScroller = new KineticScroller(row, grid, grid, this);
    m_gridScroller->SetupDragging();
}

// A title built before the home screen made its segment taxonomies takes its taxonomy once they exist.
void SideMenu::bindSectionTitle(DisplayNode* title) {
    // A title that has its taxonomy keeps it, so repeated calls are harmless. The argument must be
    // one of sectionTitles, as its index picks the entry: the first title takes entry 1, the third
    // entry 0.
    if (title->property("tax").value<TaxonomyPtr>())
        return;
    const int entry = SegmentsSection::blocks[sectionTitles.indexOf(title)].entry;
    const auto& taxonomies = GlobalVarContainer::SEGMENTS_TAXONOMIES;
    if (taxonomies && entry < taxonomies->size())
        title->setProperty("tax", QVariant::fromValue(taxonomies->at(entry)));
}

void SideMenu::onGoTax(Event& e) {
    auto* pressed = static_cast<DisplayNode*>(e.currentTarget());
    // A section title gets another chance to find its taxonomy at the press, since it may have had
    // none when the menu was built. If there is still none, the press has no effect and CurrTax
    // keeps its value.
    if (sectionTitles.contains(pressed))
        bindSectionTitle(pressed);
    const auto tax = pressed->property("tax").value<TaxonomyPtr>();
    if (!tax)
        return;
    CurrTax = tax;
    dispatchEvent(ZUVEvent(ZUVEvent::TAXONOMY_SELECTED));
}

void SideMenu::onCategoryTapped(Event& e) {
    // Bound in init just for a scrolling grid, so the scroller exists here. A click that ends a
    // drag is ignored.
    if (!m_gridScroller->IS_DRAGGING())
        onGoTax(e);
}

void SideMenu::onGoHome(Event&) {
    if (MainInterface* switcher = GlobalVarContainer::MAIN_INTERFACE)
        switcher->onGoHamburgerHome();
}

void SideMenu::onContact(Event&) {
    if (Main* base = GlobalVarContainer::MainBase)
        base->onShowContact();
}

void SideMenu::onTerms(Event&) {
    if (Main* base = GlobalVarContainer::MainBase)
        base->onShowTerms();
}

void SideMenu::onClose(Event&) {
    dispatchEvent(ZUVEvent(ZUVEvent::CLOSE_SCREEN));
}
