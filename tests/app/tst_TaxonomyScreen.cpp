/*
 * Opens the taxonomy screen through the home fixture's interface and checks its layout, page
 * loading, headings, scrolling and disposal. Each case calls open, which has the interface build
 * the screen, keeps a pointer to it and counts its load events; loaded then waits until the page
 * is complete. Taps and drags go through the stage as pointer events, and the results are read
 * from the screen's tile lists, status line and page row. The server's request log tells how many
 * pictures were fetched, so it is emptied before each case and wherever a fresh count is needed.
 */
#include "ContentServerFixture.h"
#include "EndToEnd.h"
#include "GlobalVarContainer.h"
#include "HomeFixture.h"
#include "MainInterface.h"
#include "OpenReplies.h"
#include "VideoTile.h"
#include "ZUVEvent.h"
#include "platform/PointerEvent.h"
#include "platform/Stage.h"
#include "platform/Symbol.h"
#include "platform/TextField.h"
#include "platform/Ticker.h"
#include "screens/TaxonomyScreen.h"
#include "taxonomies/TaxonomyType.h"
#include "utilities/CachedImage.h"
#include "utilities/KineticScroller.h"

#include <QCoreApplication>
#include <QImage>
#include <QTest>
#include <cmath>

namespace {
const QString PICTURE = "2024/05/thumb-small-01.jpg";
constexpr double W = 1080;
constexpr double H = 1920;
// Layout lengths in the checks are written in units of a 540 wide design: 20 * U is 40 px here.
constexpr double U = W / 540;

TaxonomyPtr taxonomy(const QString& type, int videos, double id = 3, const QString& title = "Nature") {
    auto t = std::make_shared<Taxonomy>();
    t->TYPE = type;
    t->ID = id;
    t->TITLE = title;
    // Ids run from 1000 in list order, so an id tells a video's place: 1030 is the first of page
    // 2. The records share one picture, yet the cases expect a request for each tile filled.
    for (int i = 0; i < videos; ++i)
        t->VIDEOS << HomeFixture::record(1000 + i, PICTURE, id, id, QString("Video %1").arg(i));
    return t;
}

// Where the window shows anything but the white page across the band a node stands in.
QRectF inkAcross(const DisplayNode* node) {
    const QImage shot = node->stage()->view()->grab().toImage();
    const QRectF band = node->mapRectToScene(node->contentBounds());
    // Starting values beyond both edges let the first dark pixel set left and right alike.
    int left = shot.width(), right = -1;
    for (int y = int(band.top()); y < int(band.bottom()); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (qGray(shot.pixel(x, y)) < 200) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    // The right column is inclusive, hence the + 1: ink from column 100 to column 199 is 100 wide.
    return QRectF(left, band.top(), right + 1 - left, band.height());
}

QString statusOf(const TaxonomyScreen* screen) {
    return screen->statusLine->textField("title_txt")->text();
}
} // namespace

// The taxonomy screen on a 1080 px window (u = 2) under the switcher, against the sample server's
// pictures.
class tst_TaxonomyScreen : public QObject {
    Q_OBJECT
    ContentServerFixture m_server;
    std::unique_ptr<HomeFixture> m_home;
    Ticker& ticker = Ticker::instance();
    // Borrowed from the interface inside m_home; cleanup drops it before that fixture is
    // destroyed.
    TaxonomyScreen* m_screen = nullptr;
    int m_loaded = 0;

    // Built as the switcher builds it, under the header.
    void open(const TaxonomyPtr& t) {
        // The screen is reachable only after this call returns, so events it sends while being
        // built are not counted in m_loaded.
        m_home->ui()->ShowTaxonomyScreen(t);
        m_screen = m_home->ui()->taxScreen;
        m_screen->addEventListener(ZUVEvent::SCREEN_LOADED, this, [this](Event&) { ++m_loaded; });
    }
    // Returns at once if nothing is loading and gives false when the limit runs out, so callers
    // wrap it in QVERIFY.
    bool loaded() {
        return HomeFixture::waitFor([this] { return !m_screen->isLoading(); }, 20000);
    }
    // Counts since the log was last cleared.
    int pictureRequests() const {
        const QStringList log = m_server.requestLog();
        return int(std::count_if(log.begin(), log.end(), [](const QString& line) {
            return line.startsWith("GET /wp-content/uploads/");
        }));
    }
    // Pages count from 1 and the array from 0. The button exists only when there is more than one
    // page.
    Symbol* pageButton(int page) const { return m_screen->pBtnArray.at(page - 1); }
    // Press and release fall on the same point with no frame between, so the screen cannot take it
    // for a drag.
    void tap(DisplayNode* node) {
        const QPointF at = node->mapToScene(node->contentBounds().center());
        m_home->stage()->pointerPress(at);
        m_home->stage()->pointerRelease(at);
    }
    // Pointer down on the node's centre, moved by dy over a frame each step, released there.
    void drag(DisplayNode* node, double dy, int steps) {
        Stage* stage = m_home->stage();
        // Fixed before the press, because the node may scroll along with the pointer. With dy =
        // -200 and 4 steps the pointer goes to -50, -100, -150 and -200 from here.
        const QPointF from = node->mapToScene(node->contentBounds().center());
        stage->pointerPress(from);
        for (int i = 1; i <= steps; ++i) {
            stage->pointerMove(from + QPointF(0, dy * i / steps));
            ticker.advanceFrames(1);
        }
        stage->pointerRelease(from + QPointF(0, dy));
    }
    QList<double> idsShown() const {
        QList<double> ids;
        for (VideoTile* tile : m_screen->activeArray)
            ids << tile->data->ID;
        return ids;
    }
    // The first argument is a place in the whole list, from 0: idsFrom(30, 30) gives 1030 to 1059.
    static QList<double> idsFrom(int first, int count) {
        QList<double> ids;
        for (int i = 0; i < count; ++i)
            ids << 1000 + first + i;
        return ids;
    }
    // Taps the page button and waits for the page.
    bool turnTo(int page) {
        // A tap that is ignored would still let loaded() succeed, so callers check the ids shown
        // as well.
        tap(pageButton(page));
        return loaded();
    }
    // Shown tiles: on the grid in grid order, tappable; the others off it.
    void checkGrid() {
        // Equal counts, with the parent check below, show that no tile of an earlier page was left
        // on the grid. A failed check returns from this helper only; the case that called it goes
        // on, though it is recorded as failed.
        QCOMPARE(m_screen->grid->numChildren(), m_screen->activeArray.size());
        for (int i = 0; i < m_screen->activeArray.size(); ++i) {
            VideoTile* tile = m_screen->activeArray.at(i);
            QCOMPARE(tile->parentNode(), m_screen->grid);
            QCOMPARE(tile->pos(), VideoTile::gridPosition(i, W));
            QVERIFY(tile->hasEventListener(PointerEvent::CLICK));
        }
    }

private slots:
    void initTestCase() { QVERIFY(m_server.start()); }
    void init() {
        m_server.clearLog();
        m_home = std::make_unique<HomeFixture>(m_server.baseUrl(), int(W), int(H));
        // 0.5 * 1080 / 270 = 2, the scale at which the segment heading fills half the window. It
        // has to be set before a case opens a screen.
        GlobalVarContainer::SEG_HEIGHT = 0.5 * W / 270;
        m_loaded = 0;
    }
    void cleanup() {
        m_screen = nullptr;
        m_home.reset();
    }

    void noVideos_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<double>("gap");
        // Gaps are in design units: 40 px under a category heading, 80 px under a segment heading.
        QTest::newRow("category") << TaxonomyType::CATEGORY << 20.0;
        QTest::newRow("segment") << TaxonomyType::SEGMENT << 40.0;
    }
    // The message where the grid would start; nothing loads, nothing scrolls.
    void noVideos() {
        QFETCH(QString, type);
        QFETCH(double, gap);
        open(taxonomy(type, 0));
        QVERIFY(!m_screen->isLoading());
        QCOMPARE(statusOf(m_screen), TaxonomyScreen::NO_VIDEOS);
        const double headingBottom = m_screen->heading->y() + m_screen->heading->height();
        QCOMPARE(m_screen->gridTop(), headingBottom + gap * U);
        // The message stands at the left margin of 54 px for both types, unlike a segment's
        // loading status, which is centred.
        QCOMPARE(m_screen->statusLine->pos(), QPointF(0.05 * W, m_screen->gridTop()));
        QVERIFY(m_screen->grid == nullptr && m_screen->pageHolder == nullptr);
        drag(m_screen->statusLine, -300, 10);
        QCOMPARE(m_screen->content->y(), 0.0);
        // No picture is asked for, so nothing is on its way. "Screen Loaded" went during construction,
        // before anyone could hear it; it comes no more.
        QVERIFY(m_screen->findChildren<CachedImage*>().isEmpty());
        QCoreApplication::processEvents();
        // Gives anything wrongly scheduled a chance to run before the counts are checked.
        Ticker::instance().advance(1000);
        QCOMPARE(m_loaded, 0);
        QCOMPARE(pictureRequests(), 0);
    }

    void firstPage_data() {
        QTest::addColumn<int>("videos");
        QTest::addColumn<int>("pages");
        // A page holds 30 videos, so 30 is the last count without a page row and 31 the first with
        // one.
        QTest::newRow("30: one page, no buttons") << 30 << 0;
        QTest::newRow("31: two") << 31 << 2;
        QTest::newRow("61: three") << 61 << 3;
    }
    // One picture at a time with the status line counting; then the page row and "Screen Loaded".
    void firstPage() {
        QFETCH(int, videos);
        QFETCH(int, pages);
        open(taxonomy(TaxonomyType::CATEGORY, videos));
        // The total is that of the whole taxonomy, not of the page being loaded.
        QCOMPARE(statusOf(m_screen), QString("Loading 1 of %1 videos").arg(videos));
        Symbol* heading = m_screen->heading;
        QCOMPARE(m_screen->statusLine->x(), heading->x() + heading->width() + 20 * U);
        QCOMPARE(m_screen->statusLine->y() + m_screen->statusLine->height(),
                 heading->y() + heading->height());
        // Wherever the chain stands, the status line names the picture being fetched, and the page row
        // waits.
        bool counting = true;
        QVERIFY(HomeFixture::waitFor(
            [&] {
                // Must come before the check below, because the status line is emptied once
                // loading ends.
                if (!m_screen->isLoading())
                    return true;
                const int built = int(m_screen->thumbArray.size());
                // With 4 tiles built, the line must name picture 5. The flag stays false after one
                // miss, so a passing wrong state is not lost between polls.
                counting = counting && statusOf(m_screen) == TaxonomyScreen::statusText(built + 1, videos) &&
                           !(m_screen->pageHolder && m_screen->pageHolder->parentNode());
                return false;
            },
            20000));
        QVERIFY(counting);
        QCOMPARE(statusOf(m_screen), QString());
        QCOMPARE(m_loaded, 1);
        // Later pages are not fetched ahead: 61 videos also cause 30 requests.
        QCOMPARE(pictureRequests(), 30);
        QCOMPARE(m_screen->thumbArray.size(), 30);
        QCOMPARE(m_screen->activeArray, m_screen->thumbArray);
        QCOMPARE(idsShown(), idsFrom(0, 30));
        checkGrid();

        QCOMPARE(m_screen->pBtnArray.size(), pages);
        if (pages == 0) {
            QVERIFY(m_screen->pageHolder == nullptr);
            // Without a page row the grid moves up to 20 units below the heading.
            QCOMPARE(m_screen->grid->y(), heading->y() + heading->height() + 20 * U);
            return;
        }
        Symbol* row = m_screen->pageHolder;
        QCOMPARE(row->parentNode(), m_screen->content);
        // The row takes the place that the status line held while loading.
        QCOMPARE(row->pos(), m_screen->statusLine->pos());
        QCOMPARE(row->scaleX(), U);
        QCOMPARE(m_screen->grid->y(), row->y() + row->height() + 20 * U);
        for (int page = 1; page <= pages; ++page) {
            // Frame 2 marks the page shown, frame 1 the others.
            QCOMPARE(pageButton(page)->currentFrame(), page == 1 ? 2 : 1);
            QCOMPARE(pageButton(page)->textField("title_txt")->text(), QString::number(page));
        }
        QVERIFY(row->textField("title_txt")->text().size() > 0);
        if (pages == 3)
            EndToEnd::saveScreenshot(m_home->stage(), "taxonomy-1080");
    }

    // The last page's single tile stands at the left of the first row; back on page 1 every tile is
    // refilled. The page shown and a page tapped while one loads do nothing.
    void pageChanges() {
        open(taxonomy(TaxonomyType::CATEGORY, 61));
        QVERIFY(loaded());
        const QList<VideoTile*> tiles = m_screen->thumbArray;
        // Scrolled on purpose: the last check of this case shows that turning pages leaves the
        // scroll position alone.
        m_screen->content->setY(-700);
        m_server.clearLog();

        tap(pageButton(1));
        QVERIFY(!m_screen->isLoading());

        tap(pageButton(2));
        QVERIFY(m_screen->isLoading());
        QCOMPARE(m_screen->CURR_PAGE, 2);
        // The old tiles leave the grid as soon as the button is tapped, before a new picture has
        // come.
        QCOMPARE(m_screen->grid->numChildren(), 0);
        QCOMPARE(pageButton(2)->currentFrame(), 2);
        QCOMPARE(pageButton(1)->currentFrame(), 1);
        tap(pageButton(3));
        QCOMPARE(m_screen->CURR_PAGE, 2);
        QVERIFY(loaded());
        QCOMPARE(idsShown(), idsFrom(30, 30));
        QCOMPARE(m_screen->activeArray.first()->title->textField("title_txt")->htmlText(),
                 VideoTile::titleHtml("Video 30", W));

        QVERIFY(turnTo(3));
        // A half-open range counted from 0: only the video at place 60 belongs to page 3.
        QCOMPARE(m_screen->BEGIN_COUNT, 60);
        QCOMPARE(m_screen->END_COUNT, 61);
        QCOMPARE(idsShown(), idsFrom(60, 1));
        QCOMPARE(m_screen->activeArray.first()->pos(), QPointF(0, 0));
        checkGrid();

        QVERIFY(turnTo(1));
        QCOMPARE(idsShown(), idsFrom(0, 30));
        checkGrid();
        // The same tile objects in the same order, although page 3 needed just one of them.
        QCOMPARE(m_screen->thumbArray, tiles);
        // 30 for page 2, 1 for page 3 and 30 for page 1, whose pictures are asked for again on
        // return.
        QCOMPARE(pictureRequests(), 61);
        // Only the first page sends the load event.
        QCOMPARE(m_loaded, 1);
        QCOMPARE(statusOf(m_screen), QString());
        QCOMPARE(m_screen->content->y(), -700.0);
    }

    // However many pages, the first page's 30 tiles and picture views are all there is.
    void aHundredPagesReuseThirtyTiles() {
        open(taxonomy(TaxonomyType::CATEGORY, 3000));
        QVERIFY(loaded());
        QCOMPARE(m_screen->pBtnArray.size(), 100);
        // The row wraps inside the window.
        for (Symbol* button : m_screen->pBtnArray)
            QVERIFY(button->mapRectToScene(button->contentBounds()).right() <= W);
        // Jumps from the last page back to the first. Page 57 starts at place 56 * 30 = 1680, so
        // its first id is 2680.
        for (int page : {100, 57, 2, 1}) {
            QVERIFY(turnTo(page));
            QCOMPARE(idsShown(), idsFrom((page - 1) * 30, 30));
            // Searches all descendants of the screen and not just the grid, so tiles made anew for
            // each page would show up in the count.
            QCOMPARE(m_screen->findChildren<VideoTile*>().size(), 30);
            QCOMPARE(m_screen->findChildren<CachedImage*>().size(), 30);
        }
    }

    void segmentHeading_data() {
        QTest::addColumn<double>("id");
        QTest::addColumn<int>("frame");
        QTest::newRow("2") << 2.0 << 1;
        QTest::newRow("37") << 37.0 << 2;
        QTest::newRow("107") << 107.0 << 3;
        // An id without art of its own falls back to frame 1.
        QTest::newRow("5, any other") << 5.0 << 1;
    }
    void segmentHeading() {
        QFETCH(double, id);
        QFETCH(int, frame);
        // 31 videos, so that a page row exists once loading is done.
        open(taxonomy(TaxonomyType::SEGMENT, 31, id));
        Symbol* art = m_screen->heading;
        QCOMPARE(art->symbolName(), QString("SegmentTitles"));
        QCOMPARE(art->currentFrame(), frame);
        QCOMPARE(art->scaleX(), GlobalVarContainer::SEG_HEIGHT);
        QCOMPARE(art->width(), W / 2);
        QCOMPARE(art->y(), 40 * U);
        // Centring is judged by the pixels drawn and not by x(), with 2 px allowed for the edges.
        const QRectF drawn = inkAcross(art);
        QVERIFY2(std::abs(drawn.center().x() - W / 2) <= 2, qPrintable(QString::number(drawn.center().x())));
        // Status line and page row share this height, one after the other.
        const double below = art->y() + art->height() + 40 * U;
        Symbol* status = m_screen->statusLine;
        QCOMPARE(status->x() + status->width() / 2, W / 2);
        QCOMPARE(status->y(), below);
        QVERIFY(loaded());
        Symbol* row = m_screen->pageHolder;
        QCOMPARE(row->x() + row->width() / 2, W / 2);
        QCOMPARE(row->y(), below);
        if (frame == 2)
            EndToEnd::saveScreenshot(m_home->stage(), "taxonomy-segment-1080");
    }

    // What the reader sees is upper-cased; entities and markup keep working.
    void categoryHeadingInCapitals() {
        open(taxonomy(TaxonomyType::CATEGORY, 0, 3, "Caf&eacute; &amp; <b>bar</b>&#x2019;s"));
        Symbol* title = m_screen->heading;
        QCOMPARE(title->symbolName(), QString("Title_Label"));
        QCOMPARE(title->scaleX(), U);
        QCOMPARE(title->pos(), QPointF(0.05 * W, 40 * U));
        TextField* field = title->textField("title_txt");
        // The named entity &eacute; becomes a capital letter, while &amp;, the numeric entity and
        // the tags stay as written; upper-casing them would break the markup.
        QCOMPARE(field->htmlText(), QString::fromUtf16(u"CAF\u00c9 &amp; <b>BAR</b>&#x2019;S"));
        QCOMPARE(field->text(), QString::fromUtf16(u"CAF\u00c9 & BAR\u2019S"));
    }

    // A drag of more than 2 px ending on a tile opens nothing; a tap after the throw, and a tap during
    // it (the press stops it), open the tile's video.
    void tapsAfterDragsAndDuringThrows() {
        open(taxonomy(TaxonomyType::CATEGORY, 30));
        QVERIFY(loaded());
        MainInterface* ui = m_home->ui();
        VideoTile* tile = m_screen->activeArray.at(2);

        // Three moves of 1 px each, just over the 2 px limit, with the release still over the
        // tile.
        drag(tile, -3, 3);
        QVERIFY(m_screen->IS_DRAGGING());
        QVERIFY(ui->vidScreen == nullptr);
        // Enough frames for the throw to run out and the dragging flag to drop; until then a tap
        // counts differently.
        ticker.advanceFrames(200);
        QVERIFY(!m_screen->IS_DRAGGING());
        tap(tile);
        QVERIFY(ui->vidScreen != nullptr);
        QCOMPARE(GlobalVarContainer::VIDEO_HISTORY.last(), tile->data);
        ZUVEvent back(ZUVEvent::CLOSE_SCREEN);
        ui->onCloseTaxVidScreen(back);
        QVERIFY(ui->vidScreen == nullptr && m_screen->isOnStage());

        drag(tile, -200, 4);
        // Just two frames, so the throw is still moving when the next tap comes.
        ticker.advanceFrames(2);
        QVERIFY(m_screen->IS_DRAGGING() && m_screen->scroller->speed() != 0);
        // Another tile than before, so the history entry left by the first tap cannot satisfy the
        // check.
        tap(m_screen->activeArray.at(4));
        QVERIFY(ui->vidScreen != nullptr);
        QCOMPARE(GlobalVarContainer::VIDEO_HISTORY.last(), m_screen->activeArray.at(4)->data);
    }

    // Tiles answer as soon as they are on the grid; the screen goes on loading behind the video.
    void aTileOpensWhileThePageLoads() {
        open(taxonomy(TaxonomyType::CATEGORY, 30));
        // With two tiles built the first is on the grid, while most of the 30 pictures are still
        // to come.
        QVERIFY(HomeFixture::waitFor([this] { return m_screen->thumbArray.size() >= 2; }));
        tap(m_screen->thumbArray.first());
        QVERIFY(m_home->ui()->vidScreen != nullptr);
        QVERIFY(loaded());
        QCOMPARE(m_screen->thumbArray.size(), 30);
    }

    void disposal_data() {
        QTest::addColumn<int>("page");
        QTest::newRow("first page loading") << 1;
        QTest::newRow("second page loading") << 2;
    }
    // With a picture on its way: the late picture changes nothing; a second call does nothing.
    void disposal() {
        QFETCH(int, page);
        open(taxonomy(TaxonomyType::CATEGORY, 40));
        if (page == 2) {
            QVERIFY(loaded());
            // Set only after page 1 is complete, so that the stall catches the pictures of page 2.
            QVERIFY(m_server.setFault("wp-content/uploads/*", "stall"));
            tap(pageButton(2));
        } else {
            QVERIFY(m_server.setFault("wp-content/uploads/*", "stall"));
        }
        QVERIFY(HomeFixture::waitFor([this] { return m_server.requestLog().size() > 0; }));
        // For page 2 this is the full 30; for page 1 it is whatever was finished before the stall.
        const int built = int(m_screen->thumbArray.size());
        m_screen->onDispose();
        QVERIFY(m_screen->isDisposed());
        QCOMPARE(m_screen->grid->numChildren(), 0);
        QVERIFY(!m_screen->hasEventListener(PointerEvent::MOUSE_DOWN));
        // Disposal takes the tiles off the grid but leaves them as children of the screen, so they
        // can still be found and checked.
        for (VideoTile* tile : m_screen->findChildren<VideoTile*>())
            QVERIFY(!tile->hasEventListener(PointerEvent::CLICK));
        m_screen->onDispose();
        m_server.clearLog();
        // Lifts the stall after disposal, so a held picture may now arrive and must find a screen
        // that ignores it.
        QVERIFY(m_server.clearFaults());
        // The picture on its way has been given up, or has come.
        QTRY_COMPARE(openRepliesOf(), 0);
        QCoreApplication::processEvents();
        QCOMPARE(m_screen->findChildren<VideoTile*>().size(), built);
        QCOMPARE(m_screen->grid->numChildren(), 0);
        // The 1 comes from page 1, which had finished; a first page cut short sends no load event.
        QCOMPARE(m_loaded, page == 2 ? 1 : 0);
    }
};

QTEST_MAIN(tst_TaxonomyScreen)
#include "tst_TaxonomyScreen.moc"
