/*
 * Filters the catalogue while the user types and shows the matches as rows in a masked, scrolling
 * band. A change in the field runs onDetectSearch, which either clears the rows or has GoSearch
 * filter the videos and CreateRows set the full list height; buildRowsInBand then makes the rows,
 * at once and again after scroller steps. rows and m_listed share their indices, which is how a
 * tapped row finds its video, so ClearRows empties both together.
 */
#include "SearchBar.h"

#include "GlobalVarContainer.h"
#include "MainInterface.h"
#include "ZUVEvent.h"
#include "platform/DisplayEvent.h"
#include "platform/InputField.h"
#include "platform/PointerEvent.h"
#include "platform/RectNode.h"
#include "platform/Stage.h"
#include "platform/Symbol.h"
#include "platform/SymbolDefinition.h"
#include "platform/SymbolLibrary.h"
#include "platform/TextField.h"
#include "utilities/KineticScroller.h"
#include "utilities/TitleHighlight.h"
#include "utilities/UniformScale.h"

namespace {
constexpr double DESIGN_WIDTH = 540;
constexpr double CLOSE_SHARE = 0.146;
constexpr int CLOSE_FRAME = 2;
constexpr int SEARCH_FROM = 3;
constexpr double ROW_SHARE = 0.9;
constexpr double ROW_LEFT_SHARE = 0.05;
// Room between a row's title and its "Found in" line, in the row's design units.
constexpr double DESC_GAP = 6;

} // namespace

SearchBar::SearchBar()
    : rowHolder(new DisplayNode(this)), art(Symbol::create(QStringLiteral("Search_Bar"), this)),
      m_videos(GlobalVarContainer::VIDEOS), m_extent(new RectNode(0, 0, Qt::transparent, rowHolder)),
      m_width((1 - MainInterface::OVERLAY_X) * GlobalVarContainer::ScreenW),
      m_height(GlobalVarContainer::ScreenH), m_unit(GlobalVarContainer::ScreenW / DESIGN_WIDTH) {
    setName(QStringLiteral("SearchBar"));
    btn_Close = art->symbol(QStringLiteral("btn_Close"));
    searchBox = art->symbol(QStringLiteral("searchBox"));
    searchText = searchBox->inputField(QStringLiteral("searchText"));
    sText = searchBox->child(QStringLiteral("sText"));
    resultText = searchBox->textField(QStringLiteral("resultText"));
    wLine = art->child(QStringLiteral("wLine"));
    m_extent->setMouseEnabled(false);
    // The hint lies over the field: presses go through it to the field.
    sText->setMouseEnabled(false);
    layOut();

    btn_Close->setHandCursor(true);
    btn_Close->setMouseChildren(false);
    btn_Close->addEventListener(PointerEvent::MOUSE_DOWN, this, &SearchBar::onClose);
    searchText->addEventListener(DisplayEvent::CHANGE, this, &SearchBar::onDetectSearch);

    // Must come after layOut: the scroller's settings take R, which stays 0 until layOut has
    // placed the line under the search box.
    scroller = new KineticScroller(KineticScroller::row(KineticScroller::Owner::SearchBar, R), rowHolder,
                                   this, this);
    scroller->afterStep = [this](double) { buildRowsInBand(); };
    scroller->SetupDragging();
}

void SearchBar::layOut() {
    DisplayNode* back = art->child(QStringLiteral("back"));
    back->setPos(0, 0);
    back->setWidth(m_width);
    back->setHeight(m_height);

    UniformScale::toWidth(btn_Close, CLOSE_SHARE * m_width);
    btn_Close->setPos(m_width - btn_Close->width(), 0);
    btn_Close->gotoAndStop(CLOSE_FRAME);
    const double closeWidth = btn_Close->width();
    const double closeBottom = btn_Close->height();

    UniformScale::toWidth(searchBox, 0.8 * (m_width - closeWidth));
    DisplayNode* searchBack = searchBox->child(QStringLiteral("searchBack"));
    // Bottom edge of the box's background in panel units, used to align it with the bottom of the
    // close button. With the background at y 10, 40 high and a scale of 1.2 it is 60, so a close
    // button 69 high puts the box at y 9.
    const double backBottom = (searchBack->y() + searchBack->height()) * searchBox->scaleY();
    searchBox->setPos(0.1 * (m_width - closeWidth), closeBottom - backBottom);

    wLine->setY(searchBox->y() + searchBox->height() + 15 * m_unit);
    const QString os = GlobalVarContainer::OS_TYPE;
    // On these two systems the line is stretched across the panel; elsewhere it keeps its drawn
    // width and is centred.
    if (os == QStringLiteral("IOS") || os == QStringLiteral("AND")) {
        wLine->setX(0);
        wLine->setWidth(m_width);
    } else {
        wLine->setX((m_width - wLine->width()) / 2);
    }

    R = wLine->y() + wLine->height() + 10 * m_unit;
    // Every row has the drawn row's height at one scale, so row i lies at i rows' pitch.
    if (const auto row = SymbolLibrary::definition(QStringLiteral("Search_Row"));
        row && row->designSize.width() > 0) {
        // The height follows from the width because one scale serves both. A panel 400 wide and a
        // row drawn 450 by 100 give a scale of 0.8, a height of 80 and, at unit 1, a pitch of 90
        // with the gap.
        m_rowScale = ROW_SHARE * m_width / row->designSize.width();
        m_rowPitch = row->designSize.height() * m_rowScale + 10 * m_unit;
    }
    rowHolder->setPos(0, R);
    addChild(rowHolder);
    Symbol* mask = Symbol::create(QStringLiteral("Btn_Black"), this);
    mask->setPos(0, R);
    mask->setWidth(m_width);
    mask->setHeight(m_height - R);
    rowHolder->setMask(mask);
}

bool SearchBar::IS_DRAGGING() const {
    return scroller->IS_DRAGGING();
}

void SearchBar::SetSearch() {
    // Empties just the candidates. The rows on display depend on m_listed, so they stay and can
    // still be tapped after reopening.
    candidates.clear();
    if (Stage* stage = GlobalVarContainer::MainStage)
        stage->setFocus(searchText);
}

void SearchBar::onDetectSearch(Event&) {
    sText->setVisible(false);
    // The holder goes back to the top before new rows are made, since buildRowsInBand reads its
    // position: a list still scrolled up would count as a taller band and build more rows than are
    // visible. Stopping the animation keeps a throw of the old list from moving the new one.
    rowHolder->setY(R);
    scroller->stopAnimation();
    resultText->setHtmlText(QString());
    if (searchText->text().size() >= SEARCH_FROM)
        GoSearch();
    else
        ClearRows();
}

QList<VideoDataPtr> SearchBar::matchingVideos(const QList<VideoDataPtr>& videos, const QString& word) {
    QList<VideoDataPtr> found;
    for (const VideoDataPtr& video : videos) {
        for (const QString& searchWord : video->SEARCH_WORDS) {
            // The comparison lowers just the search word, so the caller must pass word in lower
            // case. The break keeps a video with several matching words from being listed twice.
            // An empty word is contained in any text and would match every video that has a search
            // word; onDetectSearch keeps short queries away.
            if (searchWord.toLower().contains(word)) {
                found.append(video);
                break;
            }
        }
    }
    return found;
}

void SearchBar::GoSearch() {
    ClearRows();
    word = searchText->text().toLower();
    candidates = matchingVideos(m_videos, word);
    resultText->setHtmlText(candidates.isEmpty()
                                ? QStringLiteral("0 results matching your search")
                                : QStringLiteral("Found ") + QString::number(candidates.size()) +
                                      QStringLiteral(" matches"));
    CreateRows();
}

// Rows are built as they come into the band; the holder has the whole list's height from the start, so
// the scroll bounds are those of the full list.
void SearchBar::CreateRows() {
    m_listed = candidates;
    if (m_listed.isEmpty())
        return;
    // The last row has no gap below it, so one gap is taken off: three matches at a pitch of 90
    // and unit 1 give 260, not 270.
    const double listHeight = m_listed.size() * m_rowPitch - 10 * m_unit;
    m_extent->setPos(ROW_LEFT_SHARE * m_width, 0);
    m_extent->setSize(ROW_SHARE * m_width, listHeight);
    buildRowsInBand();
}

void SearchBar::buildRowsInBand() {
    // The band's bottom in the holder's coordinates.
    const double bandBottom = m_height - rowHolder->y();
    // The number of rows built is also the index of the next one, so rows are made in order and
    // kept once made. With a band bottom of 760 and a pitch of 100, rows 0 to 7 are built;
    // scrolling up by 100 moves the bottom to 860, and row 8 at 800 follows.
    while (rows.size() < m_listed.size() && rows.size() * m_rowPitch < bandBottom)
        rows.append(buildRow(int(rows.size())));
}

Symbol* SearchBar::buildRow(int index) {
    const VideoDataPtr& video = m_listed.at(index);
    Symbol* row = Symbol::create(QStringLiteral("Search_Row"), rowHolder);
    TextField* title = row->textField(QStringLiteral("title_txt"));
    TextField* desc = row->textField(QStringLiteral("desc_txt"));
    title->setHtmlText(TitleHighlight::HiliteTitle(video->TITLE, word));
    desc->setHtmlText(video->NarrowSearch(word));
    // Measured after the title has its text, whose height decides where the second line starts.
    // Both are children of the row, so the gap is in unscaled units and shrinks or grows with the
    // row.
    desc->setY(title->y() + title->height() + DESC_GAP);
    row->setScaleXY(m_rowScale);
    row->setPos(ROW_LEFT_SHARE * m_width, index * m_rowPitch);
    row->setMouseChildren(false);
    row->setHandCursor(true);
    row->addEventListener(PointerEvent::CLICK, this, &SearchBar::onRowClicked);
    row->setCacheAsBitmap(true);
    return row;
}

void SearchBar::ClearRows() {
    qDeleteAll(rows);
    rows.clear();
    m_listed.clear();
    m_extent->setSize(0, 0);
}

void SearchBar::onRowClicked(Event& e) {
    // A press that turned into a drag must not open the row it ends on.
    if (scroller->IS_DRAGGING())
        return;
    const qsizetype index = rows.indexOf(static_cast<Symbol*>(e.currentTarget()));
    if (index < 0)
        return;
    if (MainInterface* switcher = GlobalVarContainer::MAIN_INTERFACE)
        switcher->ShowSearchedVideoScreen(m_listed.at(index));
}

void SearchBar::onClose(Event&) {
    dispatchEvent(ZUVEvent(ZUVEvent::CLOSE_SCREEN));
}
