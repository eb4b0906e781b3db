#include "CategoriesSection.h"
#include "ContentServerFixture.h"
#include "GlobalVarContainer.h"
#include "Header.h"
#include "HomeFixture.h"
#include "MainInterface.h"
#include "SegmentsSection.h"
#include "ShownWindow.h"
#include "VideoTile.h"
#include "ZUVEvent.h"
#include "platform/Stage.h"
#include "platform/StageView.h"
#include "platform/Symbol.h"
#include "platform/Ticker.h"
#include "screens/HomeScreen.h"
#include "screens/TaxonomyScreen.h"
#include "screens/VideoScreen.h"
#include "utilities/CachedImage.h"
#include "utilities/HeroCarousel.h"
#include "utilities/PhpUtility.h"
#include "utilities/VideoSlider.h"

#include <QImage>
#include <QJsonValue>
#include <QRegularExpression>
#include <QTest>
#include <functional>

namespace {
// The sample server's trending list: 999999 names no record of its catalogue.
const QList<double> TRENDING{1013, 1052, 1100, 999999, 1007, 1175, 1361, 1616, 1028, 1232, 1901, 1451};
const QString PICTURE = "2024/05/thumb-small-01.jpg";

QStringList loggedLines;
void captureLog(QtMsgType, const QMessageLogContext&, const QString& line) {
    loggedLines << line;
}
} // namespace

// The home screen on a 1080 px window (u = 2) under the switcher, against the sample content server.
class tst_HomeScreen : public QObject {
    Q_OBJECT
    ContentServerFixture m_server;
    std::unique_ptr<HomeFixture> m_home;
    HomeScreen* m_screen = nullptr;
    Ticker& ticker = Ticker::instance();

    // A catalogue with the given trending records, two featured videos, three segment taxonomies with
    // two videos each and three category entries.
    // titleOf(i) gives record i its title.
    static void catalogue(
        const QList<double>& trendingIds,
        const std::function<QString(int)>& titleOf = [](int) { return QString(); }) {
        auto& videos = GlobalVarContainer::VIDEOS;
        for (double id : trendingIds)
            videos << HomeFixture::record(id, PICTURE, 0, 0, titleOf(videos.size()));
        for (int i = 0; i < 6; ++i)
            videos << HomeFixture::record(500 + i, PICTURE, QList<double>{107, 2, 37}[i % 3], 3 + i % 3,
                                          titleOf(videos.size()));
        GlobalVarContainer::FEATURED_VIDEOS = {videos.last(), videos.at(videos.size() - 2)};
        GlobalVarContainer::CATEGORIES = {
            {QJsonValue(107), "Documentaries"}, {QJsonValue(2), "Music"}, {QJsonValue(37), "Sports"}};
    }
    void categoryEntries() {
        for (int i = 0; i < 3; ++i)
            GlobalVarContainer::SEGMENTS << TaxonomyEntry(
                QJsonValue(3 + i), QString("Category %1").arg(i),
                m_server.baseUrl() + QString("wp-content/uploads/2024/04/segment-0%1.jpg").arg(i + 1));
    }
    // The home screen made as the switcher makes it: under the header, its home.
    void build() {
        MainInterface* ui = m_home->ui();
        m_screen = new HomeScreen();
        ui->home = m_screen;
        m_screen->setParent(ui);
        ui->addChild(m_screen);
        m_screen->setY(GlobalVarContainer::HEADER_HEIGHT);
        ui->addChild(ui->header);
    }
    bool complete() {
        build();
        return HomeFixture::waitFor([this] { return !m_screen->CONTENT_LOADING; }, 20000);
    }
    Stage* stage() const { return m_home->stage(); }
    MainInterface* ui() const { return m_home->ui(); }
    QList<double> trendingShown() const {
        QList<double> ids;
        for (VideoTile* tile : m_screen->trendSlider->thumbArray)
            ids << tile->data->ID;
        return ids;
    }
    static QPointF centreOf(DisplayNode* node) { return node->mapToScene(node->contentBounds().center()); }
    void tap(DisplayNode* node) {
        stage()->pointerPress(centreOf(node));
        stage()->pointerRelease(centreOf(node));
    }
    // A vertical drag, a step each frame; the pointer is left down.
    void dragBy(QPointF from, double dy, int steps = 10) {
        stage()->pointerPress(from);
        for (int i = 1; i <= steps; ++i) {
            stage()->pointerMove(from + QPointF(0, dy * i / steps));
            ticker.advanceFrames(1);
        }
    }
    Symbol* firstViewAllButton() const {
        for (int i = 0; i < m_screen->segments->numChildren(); ++i)
            if (auto* symbol = qobject_cast<Symbol*>(m_screen->segments->childAt(i));
                symbol && symbol->symbolName() == "BtnViewAll")
                return symbol;
        return nullptr;
    }
    static double bottomOf(DisplayNode* node) {
        return node->y() + node->contentBounds().bottom() * node->scaleY();
    }
    // The parts made after the carousel's start, in the order they are made: which of them are made now.
    QList<bool> laterPiecesMade() const {
        return {m_screen->trendTitle != nullptr,
                m_screen->segTitle != nullptr,
                m_screen->catTitle != nullptr,
                m_screen->segments != nullptr,
                m_screen->segments && !m_screen->segments->findChildren<CachedImage*>().isEmpty(),
                m_screen->categories != nullptr};
    }
    // The carousel's one picture is slow, so that the chain does not move on while the screen is built.
    void slowCarousel() {
        const QString heroPicture = "2024/06/thumb-hd-02.jpg";
        GlobalVarContainer::FEATURED_VIDEOS = {HomeFixture::record(800, heroPicture)};
        QVERIFY(m_server.setFault("wp-content/uploads/" + heroPicture, "throttle", 200000));
    }
    // The titles and tiles kept as bitmaps over the colour they lie on.
    QList<DisplayNode*> keptParts() const {
        QList<DisplayNode*> parts{m_screen->trendTitle, m_screen->segTitle, m_screen->catTitle};
        QList<VideoSlider*> sliders{m_screen->trendSlider};
        if (m_screen->segments)
            sliders << m_screen->segments->slider_0 << m_screen->segments->slider_1
                    << m_screen->segments->slider_2;
        for (VideoSlider* slider : sliders)
            if (slider)
                for (VideoTile* tile : slider->thumbArray)
                    parts << tile;
        return parts;
    }
    // What the window shows, once the fades are over, with the content scrolled to its top and to its
    // bottom (by whole pixels: a kept bitmap moved by a fraction is shown at the nearest pixel).
    QList<QImage> windowAtBothEnds() {
        ticker.advance(2000);
        QList<QImage> pictures;
        const double bottom = m_screen->contentHolder->contentBounds().bottom();
        for (double y : {0.0, std::floor(std::min(0.0, 1920 - GlobalVarContainer::HEADER_HEIGHT - bottom))}) {
            m_screen->contentHolder->setY(y);
            stage()->view()->update();
            pictures << shownWindow(*stage()).convertToFormat(QImage::Format_RGB32);
        }
        m_screen->contentHolder->setY(0);
        return pictures;
    }
    // Kept, each title and tile shows what it shows drawn straight into the window, the edges of its text
    // included, on the band as on the white page back.
    void checkKeptPartsMatchTheirDrawing() {
        stage()->show();
        const QList<QImage> kept = windowAtBothEnds();
        for (DisplayNode* part : keptParts()) {
            QVERIFY(part->cacheAsBitmap());
            part->setCacheAsBitmap(false);
        }
        const QList<QImage> drawn = windowAtBothEnds();
        QCOMPARE(kept[0], drawn[0]);
        QCOMPARE(kept[1], drawn[1]);
    }

private slots:
    void initTestCase() {
        QVERIFY(m_server.start());
        qInstallMessageHandler(captureLog);
    }
    void init() {
        loggedLines.clear();
        QVERIFY(m_server.clearFaults());
        QVERIFY(m_server.resetTrending());
        m_home = std::make_unique<HomeFixture>(m_server.baseUrl(), 1080, 1920);
    }
    void cleanup() {
        m_home.reset();
        m_screen = nullptr;
    }

    void theLayoutInDesignUnits() {
        catalogue(TRENDING);
        categoryEntries();
        QVERIFY(complete());
        const double u = 2;
        QCOMPARE(m_screen->hero->y(), 0.0);
        QCOMPARE(m_screen->hero->slideHeight(), 607.5);
        QCOMPARE(m_screen->trendTitle->pos(), QPointF(54, 647.5));
        QCOMPARE(m_screen->trendTitle->scaleX(), u);
        VideoSlider* slider = m_screen->trendSlider;
        QCOMPARE(slider->y(), bottomOf(m_screen->trendTitle) + 20 * u);
        QCOMPARE(slider->vidW, 540.0);
        QCOMPARE(slider->thumbArray[0]->x(), 54.0);
        QCOMPARE(slider->thumbArray[1]->x(), 599.0);
        QCOMPARE(slider->thumbArray[0]->boxHeight(), 303.75);
        // The band, 10 % black, from the carousel's bottom to the slider's.
        QVERIFY(m_screen->trendBack->isVisible());
        QCOMPARE(m_screen->trendBack->alpha(), 0.1);
        QCOMPARE(m_screen->trendBack->width(), 1080.0);
        QCOMPARE(m_screen->trendBack->y(), 607.5);
        QCOMPARE(bottomOf(m_screen->trendBack), slider->y() + slider->sliderHeight());
        QCOMPARE(m_screen->segTitle->y(), bottomOf(m_screen->trendBack) + 20 * u);
        QCOMPARE(m_screen->segments->y(), bottomOf(m_screen->segTitle) + 10 * u);
        QCOMPARE(m_screen->catTitle->y(),
                 m_screen->segments->y() + m_screen->segments->sectionHeight() + 40 * u);
        QCOMPARE(m_screen->categories->y(), bottomOf(m_screen->catTitle) + 20 * u);
        QCOMPARE(m_screen->categories->tiles.size(), 3);
        // The white back is stretched to the content's height.
        QCOMPARE(bottomOf(m_screen->bBack), m_screen->contentHolder->contentBounds().bottom());
        QVERIFY(bottomOf(m_screen->bBack) > bottomOf(m_screen->categories) - 1);
        QCOMPARE(m_screen->fixedBack->width(), 1080.0);
        QCOMPARE(m_screen->fixedBack->height(), 1920.0);

        QStringList chain;
        for (const QString& line : loggedLines)
            if (line.contains("HERO") || line.contains("TREND") || line.startsWith("****"))
                chain << (line.startsWith("****") ? "****" : line);
        QCOMPARE(chain, QStringList({"LOADING HERO", "HERO LOADED", "****", "LOADING TREND SLIDER",
                                     "TREND VIDEO LOADED"}));
    }

    // What nothing needs before the carousel's first picture is made after the constructor has returned, a
    // piece each pass of the event loop, in order, so that an answer that has come in is handled between
    // two pieces.
    void theLaterPartsAreMadeOneAPassInOrder() {
        catalogue(TRENDING.mid(0, 2));
        categoryEntries();
        slowCarousel();
        build();
        QList<bool> made = laterPiecesMade();
        QCOMPARE(made, QList<bool>(6, false));
        QList<bool> madeWhenAnswered;
        QMetaObject::invokeMethod(
            qApp, [&] { madeWhenAnswered = laterPiecesMade(); }, Qt::QueuedConnection);
        for (int pass = 0; pass < 100 && made.contains(false); ++pass) {
            QCoreApplication::processEvents();
            const QList<bool> now = laterPiecesMade();
            const qsizetype before = made.count(true);
            QVERIFY2(now.count(true) - before <= 1, qPrintable(QString("pass %1").arg(pass)));
            QCOMPARE(now.mid(0, before), made.mid(0, before));
            QVERIFY(!now.mid(now.count(true)).contains(true));
            made = now;
        }
        QVERIFY(!made.contains(false));
        QVERIFY(madeWhenAnswered.count(true) <= 1);
        // The chain then goes on as ever.
        QVERIFY(m_server.clearFaults());
        QVERIFY(HomeFixture::waitFor([this] { return !m_screen->CONTENT_LOADING; }, 20000));
        QCOMPARE(m_screen->categories->tiles.size(), 3);
    }

    // A screen destroyed before its later parts were made leaves nothing to run; the next one completes.
    void aScreenDestroyedBeforeItsLaterPartsLeavesNothingBehind() {
        catalogue(TRENDING.mid(0, 2));
        categoryEntries();
        build();
        QVERIFY(m_screen->trendTitle == nullptr);
        ui()->home = nullptr;
        delete m_screen;
        m_screen = nullptr;
        for (int pass = 0; pass < 20; ++pass)
            QCoreApplication::processEvents();
        QVERIFY(complete());
        QCOMPARE(m_screen->categories->tiles.size(), 3);
    }

    // The slider shows the answer's records in the answer's order, whatever the catalogue's order:
    // IDs that name no record are skipped, an ID named twice is shown twice, the first record of an ID
    // is the one shown, and at most ten are.
    void theTrendingAnswer_data() {
        QTest::addColumn<QList<qint64>>("answer");
        QTest::addColumn<QList<double>>("known");
        QTest::addColumn<QList<double>>("shown");
        QTest::newRow("known, unknown, known")
            << QList<qint64>{1013, 999999, 1100} << QList<double>{1100, 1013} << QList<double>{1013, 1100};
        QTest::newRow("an ID named twice") << QList<qint64>{1052, 1013, 1052} << QList<double>{1013, 1052}
                                           << QList<double>{1052, 1013, 1052};
        QTest::newRow("a record of the same ID later in the catalogue")
            << QList<qint64>{1013, 1052} << QList<double>{1052, 1013, 1013} << QList<double>{1013, 1052};
        QList<qint64> twelve;
        QList<double> reversed;
        for (double id : TRENDING) {
            twelve << qint64(id);
            if (id != 999999)
                reversed.prepend(id);
        }
        QList<double> firstTen = TRENDING.mid(0, 11);
        firstTen.removeAll(999999);
        QTest::newRow("eleven known of twelve") << twelve << reversed << firstTen;
    }
    void theTrendingAnswer() {
        QFETCH(QList<qint64>, answer);
        QFETCH(QList<double>, known);
        QFETCH(QList<double>, shown);
        QVERIFY(m_server.setTrending(answer));
        catalogue(known);
        QVERIFY(complete());
        QCOMPARE(trendingShown(), shown);
        const auto& videos = GlobalVarContainer::VIDEOS;
        for (const VideoDataPtr& record : m_screen->trendingArray)
            QCOMPARE(record, *std::find_if(videos.begin(), videos.end(),
                                           [&](const VideoDataPtr& v) { return v->ID == record->ID; }));
    }

    // The answer comes while another request of the client is still outstanding, and that one's answer
    // after it: the slider shows the trending answer alone.
    void theTrendingAnswerWhileALikeCountIsOutstanding() {
        QVERIFY(m_server.setTrending({1100, 1013}));
        QVERIFY(m_server.setFault("likehelper.php", "stall", 0, -1, "ui=getalllikes"));
        catalogue({1013, 1100});
        GlobalVarContainer::PHP_UTIL->GetVideoLikes(1013);
        QVERIFY(complete());
        QCOMPARE(trendingShown(), (QList<double>{1100, 1013}));
        QVERIFY(m_server.clearFaults());
        QVERIFY(HomeFixture::waitFor([this] {
            return m_server.requestLog().filter(QRegularExpression("ui=getalllikes.* 200 ")).size() == 1;
        }));
        QCoreApplication::processEvents();
        QCOMPARE(trendingShown(), (QList<double>{1100, 1013}));
        QCOMPARE(m_screen->trendingArray.size(), 2);
    }

    // A selection before its section has loaded opens nothing; afterwards it opens the taxonomy screen.
    // Slow pictures keep each section loading for a while.
    void selectionsBeforeSectionLoadedOpenNothing() {
        catalogue(TRENDING.mid(0, 2));
        categoryEntries();
        // Block 3 (Documentaries) has a second, slow picture; so has the second category tile.
        GlobalVarContainer::VIDEOS << HomeFixture::record(900, "2024/06/thumb-hd-01.jpg", 107);
        QVERIFY(m_server.setFault("wp-content/uploads/2024/06/thumb-hd-01.jpg", "throttle", 150000));
        QVERIFY(m_server.setFault("wp-content/uploads/2024/04/segment-02.jpg", "throttle", 15000));
        build();
        QVERIFY(HomeFixture::waitFor(
            [this] { return m_screen->segments && m_screen->segments->blockCount() == 3; }));
        QVERIFY(m_screen->segments->slider_2->thumbArray.size() < 2);
        tap(firstViewAllButton());
        QVERIFY(m_screen->segments->SELECTED != nullptr);
        QVERIFY(ui()->taxScreen == nullptr);

        QVERIFY(HomeFixture::waitFor(
            [this] { return m_screen->categories && m_screen->categories->tiles.size() == 1; }));
        tap(m_screen->categories->tiles.first());
        QVERIFY(m_screen->categories->SELECTED != nullptr);
        QVERIFY(ui()->taxScreen == nullptr);

        // The segments have loaded: their selections open the taxonomy screen now.
        tap(firstViewAllButton());
        QVERIFY(ui()->taxScreen != nullptr);
        QCOMPARE(ui()->taxScreen->taxonomy, m_screen->segments->SELECTED);
        QVERIFY(!m_screen->isOnStage());
        ui()->header->dispatchEvent(ZUVEvent(ZUVEvent::CLOSE_SCREEN));
        QVERIFY(m_screen->isOnStage());

        QVERIFY(HomeFixture::waitFor([this] { return !m_screen->CONTENT_LOADING; }));
        tap(m_screen->categories->tiles.first());
        QVERIFY(ui()->taxScreen != nullptr);
        QCOMPARE(ui()->taxScreen->taxonomy->TITLE, QString("Category 0"));
    }

    // The tap that ends a vertical drag of the home screen selects nothing; the mark goes with the throw.
    void aSelectionAtTheEndOfADragOpensNothing() {
        catalogue(TRENDING.mid(0, 2));
        QVERIFY(complete());
        Symbol* button = firstViewAllButton();
        dragBy(centreOf(button), -60);
        QVERIFY(GlobalVarContainer::IS_DRAGGING);
        stage()->pointerRelease(centreOf(button));
        QVERIFY(ui()->taxScreen == nullptr);
        ticker.advanceFrames(200);
        QVERIFY(!GlobalVarContainer::IS_DRAGGING);
        tap(button);
        QVERIFY(ui()->taxScreen != nullptr);
    }

    // Until the carousel has loaded a press scrolls nothing; then the content scrolls to its current
    // end, and further as it grows.
    void scrollingStartsWithTheCarouselAndFollowsTheContent() {
        catalogue(TRENDING.mid(0, 2));
        slowCarousel();
        build();
        dragBy({540, 1500}, -300);
        stage()->pointerRelease({540, 1200});
        QCOMPARE(m_screen->contentHolder->y(), 0.0);

        // Once the carousel is in, the content scrolls down to its current end.
        QVERIFY(HomeFixture::waitFor([this] { return m_screen->hero->isRotating(); }));
        const double visible = 1920 - GlobalVarContainer::HEADER_HEIGHT;
        dragBy({540, 1500}, -2000);
        const double firstEnd = m_screen->contentHolder->y();
        QCOMPARE(firstEnd, visible - m_screen->contentHolder->contentBounds().bottom());
        stage()->pointerRelease({540, 0});
        ticker.advanceFrames(5);

        // As the content grows, so does the range.
        QVERIFY(HomeFixture::waitFor([this] { return !m_screen->CONTENT_LOADING; }, 20000));
        dragBy({540, 1500}, -3000);
        QCOMPARE(m_screen->contentHolder->y(), visible - m_screen->contentHolder->contentBounds().bottom());
        QVERIFY(m_screen->contentHolder->y() < firstEnd);
        stage()->pointerRelease({540, 0});
    }

    // Another screen stops a throw; back home the content is where it stopped.
    void anotherScreenStopsTheThrow() {
        catalogue(TRENDING.mid(0, 2));
        QVERIFY(complete());
        dragBy({540, 1500}, -400);
        stage()->pointerRelease(stage()->pointerPosition());
        ticker.advanceFrames(3);
        const double stoppedAt = m_screen->contentHolder->y();
        QVERIFY(stoppedAt < -400);
        ui()->ShowVideoScreen(GlobalVarContainer::VIDEOS.first());
        QVERIFY(!m_screen->ON_STAGE);
        ticker.advanceFrames(60);
        QCOMPARE(m_screen->contentHolder->y(), stoppedAt);
        ui()->header->dispatchEvent(ZUVEvent(ZUVEvent::CLOSE_SCREEN));
        QVERIFY(m_screen->ON_STAGE);
        ticker.advanceFrames(60);
        QCOMPARE(m_screen->contentHolder->y(), stoppedAt);
    }

    // With nothing to show a part still reports itself loaded, and its title does not show.
    // A catalogue of titles made to freeze the layout or to spill out of their boxes still gives the
    // home screen, with every title inside its tile or slide.
    void hostileTitlesGiveABoundedHomeScreen() {
        const QStringList titles{QString("word ").repeated(40000), "<font size='2000px'>Huge</font>",
                                 QString(40000, u'x'), QString("<br/>").repeated(100000),
                                 "<font size='1e9px'>" + QString("&amp;").repeated(50000) + "</font>"};
        catalogue(TRENDING, [&](int i) { return titles.at(i % titles.size()); });
        categoryEntries();
        QVERIFY(complete());
        const double u = 2;
        QCOMPARE(m_screen->hero->slides().size(), 3);
        for (DisplayNode* slide : m_screen->hero->slides()) {
            DisplayNode* title = slide->childAt(slide->numChildren() - 1);
            const QRectF box = title->mapRectToParent(title->contentBounds());
            QVERIFY(box.top() >= 0 && box.bottom() <= m_screen->hero->slideHeight() + 1e-9);
        }
        QList<VideoTile*> tiles = m_screen->trendSlider->thumbArray;
        for (VideoSlider* slider :
             {m_screen->segments->slider_0, m_screen->segments->slider_1, m_screen->segments->slider_2})
            tiles << slider->thumbArray;
        QCOMPARE(tiles.size(), 10 + 6);
        for (VideoTile* tile : tiles)
            QVERIFY(tile->tileHeight() <= tile->boxHeight() + 60 * u + 1e-9);
        QVERIFY(m_screen->trendSlider->sliderHeight() <= 303.75 + 60 * u + 1e-9);
    }

    void keptTitlesAndTilesShowWhatTheyDraw() {
        catalogue(TRENDING, [](int i) { return QString("Rock & Roll Nights %1").arg(i); });
        categoryEntries();
        QVERIFY(complete());
        checkKeptPartsMatchTheirDrawing();
    }

    void partsWithNothingToShowStillComplete_data() {
        QTest::addColumn<bool>("featured");
        QTest::addColumn<bool>("trending");
        QTest::addColumn<bool>("segments");
        QTest::addColumn<bool>("categories");
        QTest::newRow("no featured video") << false << true << true << true;
        QTest::newRow("no trending video") << true << false << true << true;
        QTest::newRow("no segment taxonomy") << true << true << false << true;
        QTest::newRow("no category") << true << true << true << false;
        QTest::newRow("nothing at all") << false << false << false << false;
    }
    void partsWithNothingToShowStillComplete() {
        QFETCH(bool, featured);
        QFETCH(bool, trending);
        QFETCH(bool, segments);
        QFETCH(bool, categories);
        catalogue(trending ? TRENDING.mid(0, 2) : QList<double>());
        if (!featured)
            GlobalVarContainer::FEATURED_VIDEOS.clear();
        if (!segments)
            GlobalVarContainer::CATEGORIES.clear();
        if (categories)
            categoryEntries();
        QVERIFY(complete());
        DisplayNode* content = m_screen->contentHolder;
        QCOMPARE(m_screen->hero->slides().isEmpty(), !featured);
        QCOMPARE(content->containsNode(m_screen->trendTitle), trending);
        QCOMPARE(m_screen->trendBack->isVisible(), trending);
        QCOMPARE(content->containsNode(m_screen->segTitle), segments);
        QCOMPARE(content->containsNode(m_screen->catTitle), categories);
        if (trending)
            QCOMPARE(m_screen->trendTitle->y(), 647.5);
        const double segTop = trending ? bottomOf(m_screen->trendBack) + 40 : 647.5;
        if (segments)
            QCOMPARE(m_screen->segTitle->y(), segTop);
        if (categories)
            QCOMPARE(m_screen->catTitle->y(),
                     segments ? m_screen->segments->y() + m_screen->segments->sectionHeight() + 80 : segTop);
        QVERIFY(bottomOf(m_screen->bBack) >= 1920);
        checkKeptPartsMatchTheirDrawing();
    }
};

QTEST_MAIN(tst_HomeScreen)
#include "tst_HomeScreen.moc"
