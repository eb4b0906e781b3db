/*
 * Loads the home screen's segment blocks against a local sample server and checks their order,
 * layout, counter and selections. The server starts once for the class, while the window and the
 * section are made anew for each test. A test fills the global categories and videos, then load()
 * puts the section on the stage, adds listeners, starts it and waits for its loaded event.
 * Meanwhile watchCounter() follows the blocks from one to the next and notes the counter's texts.
 * Categories and videos must be set before the section starts, because its taxonomies are sorted
 * from them.
 */
#include "ContentServerFixture.h"
#include "GlobalVarContainer.h"
#include "HomeFixture.h"
#include "SegmentsSection.h"
#include "TileTitleLook.h"
#include "VideoTile.h"
#include "ZUVEvent.h"
#include "platform/Stage.h"
#include "platform/Symbol.h"
#include "platform/TextField.h"
#include "taxonomies/TaxonomyType.h"
#include "utilities/VideoSlider.h"

#include <QJsonValue>
#include <QTest>

namespace {
// All records share one picture of the sample server, so the tiles differ only in title and id.
const QString PICTURE = "2024/05/thumb-small-01.jpg";
}

// The segment blocks on a 1080 px window (u = 2, title scale 2) against the sample server's pictures.
class tst_SegmentsSection : public QObject {
    Q_OBJECT
    ContentServerFixture m_server;
    std::unique_ptr<HomeFixture> m_home;
    // The section hangs in the window's stage, so it must go first. cleanup() does so, and the
    // order of these members gives the same on destruction.
    std::unique_ptr<SegmentsSection> m_section;
    // Holds the counter texts in the order they were seen, with "|" after each finished block.
    QStringList m_counts;
    int m_loaded = 0;
    QStringList m_selected;

    static void addVideos(double category, int count) {
        // The id runs on over the whole test run, so no two records made here share one.
        static int id = 1;
        for (int i = 0; i < count; ++i)
            GlobalVarContainer::VIDEOS << HomeFixture::record(id++, PICTURE, category);
    }
    // The server's categories as the tests use them: without "Uncategorized", 107, 2 and 37 first.
    static void sampleCategories() {
        // Ids come as numbers and as text on purpose, since both must find their videos. Without
        // "Uncategorized" the entries are 0 Documentaries, 1 Music, 2 Sports and 3 Travel.
        GlobalVarContainer::CATEGORIES = {{QJsonValue("1"), "Uncategorized"},
                                          {QJsonValue(107), "Documentaries"},
                                          {QJsonValue("2"), "Music"},
                                          {QJsonValue("37"), "Sports"},
                                          {QJsonValue(12), "Travel"}};
    }
    QString counter() const { return m_section->slideCounter->textField("title_txt")->text(); }
    // Notes the counter as each block starts and after each of its tiles.
    void watchCounter(VideoSlider* slider) {
        // The chain ends here when a block was never made, as block 2 is with only two taxonomies.
        if (!slider)
            return;
        // The first note is taken before a tile has loaded, so a block of n tiles gives n + 1
        // texts.
        m_counts << counter();
        slider->addEventListener(ZUVEvent::VIDEO_LOADED, this, [this](Event&) { m_counts << counter(); });
        slider->addEventListener(ZUVEvent::SLIDER_LOADED, this, [this, slider](Event&) {
            m_counts << "|";
            // Goes from slider_0 to slider_1 to slider_2; slider_2 yields itself, which ends the
            // chain. The members are read only when the event comes, because the blocks load one
            // after another.
            VideoSlider* next = slider == m_section->slider_0 ? m_section->slider_1 : m_section->slider_2;
            if (next != slider)
                watchCounter(next);
        });
    }
    bool load() {
        // A test that called readAhead() has made the section already, and that one has to be
        // kept.
        if (!m_section)
            m_section = std::make_unique<SegmentsSection>();
        m_home->stage()->root()->addChild(m_section.get());
        // The listeners are added before init(), so that an event sent while it runs is counted
        // too.
        m_section->addEventListener(ZUVEvent::SECTION_LOADED, this, [this](Event&) { ++m_loaded; });
        m_section->addEventListener(ZUVEvent::TAXONOMY_SELECTED, this,
                                    [this](Event&) { m_selected << m_section->SELECTED->TITLE; });
        m_section->init();
        // With a single taxonomy there is no slider_0 and block 3 is the first to load.
        watchCounter(m_section->slider_0 ? m_section->slider_0 : m_section->slider_2);
        // A loaded event sent from within init() makes this false: the section has to report
        // later, even when it has nothing to load.
        return m_loaded == 0 && HomeFixture::waitFor([this] { return m_loaded > 0; }, 20000);
    }
    void tap(DisplayNode* node) {
        const QPointF at = node->mapToScene(node->contentBounds().center());
        m_home->stage()->pointerPress(at);
        m_home->stage()->pointerRelease(at);
    }
    // Looks at direct children only and keeps their order, so index 0 is the title or button of
    // the topmost block.
    QList<Symbol*> childSymbols(const QString& name) const {
        QList<Symbol*> found;
        for (int i = 0; i < m_section->numChildren(); ++i)
            if (auto* symbol = qobject_cast<Symbol*>(m_section->childAt(i));
                symbol && symbol->symbolName() == name)
                found << symbol;
        return found;
    }

private slots:
    void initTestCase() { QVERIFY(m_server.start()); }
    void init() {
        m_home = std::make_unique<HomeFixture>(m_server.baseUrl(), 1080, 1920);
        m_counts.clear();
        m_selected.clear();
        m_loaded = 0;
    }
    void cleanup() {
        m_section.reset();
        m_home.reset();
    }

    void segmentTaxonomiesSkipOnlyTheExactUncategorized() {
        // Only the exact spelling "Uncategorized" is left out, so of five entries four remain, the
        // lower-case one among them.
        GlobalVarContainer::CATEGORIES = {{QJsonValue(107), "Documentaries"},
                                          {QJsonValue("1"), "Uncategorized"},
                                          {QJsonValue("37"), "Sports"},
                                          {QJsonValue(9), "uncategorized"},
                                          {QJsonValue("x"), "Other"}};
        // The videos of 37 lie on both sides of the one of 107, so the list below also shows that
        // catalogue order is kept.
        addVideos(37, 2);
        addVideos(107, 1);
        addVideos(37, 1);
        const QList<TaxonomyPtr> list = SegmentsSection::SortSegments();
        QCOMPARE(list.size(), 4);
        QCOMPARE(list[0]->TITLE, QString("Documentaries"));
        QCOMPARE(list[1]->TITLE, QString("Sports"));
        QCOMPARE(list[1]->ID, 37.0);
        QCOMPARE(list[1]->TYPE, TaxonomyType::SEGMENT);
        // The text "37" collects the records of the number 37, in catalogue order.
        QCOMPARE(list[1]->VIDEOS,
                 (QList<VideoDataPtr>{GlobalVarContainer::VIDEOS[0], GlobalVarContainer::VIDEOS[1],
                                      GlobalVarContainer::VIDEOS[3]}));
        QCOMPARE(list[2]->TITLE, QString("uncategorized"));
        // The text "x" is no number, so the id becomes NaN. NaN equals nothing, not even itself,
        // so no video can belong to this entry.
        QVERIFY(std::isnan(list[3]->ID));
        QVERIFY(list[3]->VIDEOS.isEmpty());
    }

    // Blocks for entries [1], [2] and [0], each with its counter running from 1 / n to n / n.
    void threeBlocksLoadOneAfterAnother() {
        sampleCategories();
        // 25 videos are more than a block shows: the slider makes 10 tiles, while the taxonomy
        // keeps the full list.
        addVideos(2, 25);
        addVideos(37, 3);
        addVideos(107, 2);
        addVideos(12, 1);
        QVERIFY(load());
        QCOMPARE(m_loaded, 1);
        QVERIFY(GlobalVarContainer::SEGMENTS_TAXONOMIES.has_value());
        QCOMPARE(*GlobalVarContainer::SEGMENTS_TAXONOMIES, m_section->segmentsArray);
        QCOMPARE(m_section->segmentsArray.size(), 4);
        // The fourth taxonomy, Travel, is sorted into the list but gets no block.
        QCOMPARE(m_section->blockCount(), 3);

        QStringList expected;
        // The counter shows the tile being loaded. It reads "1 / 10" at the start and "2 / 10"
        // after the first tile, and it stays at "10 / 10" after the last, so that text comes
        // twice.
        for (int k = 1; k <= 10; ++k)
            expected << QString("%1 / 10").arg(k);
        expected << "10 / 10"
                 << "|"
                 << "1 / 3"
                 << "2 / 3"
                 << "3 / 3"
                 << "3 / 3"
                 << "|"
                 << "1 / 2"
                 << "2 / 2"
                 << "2 / 2"
                 << "|";
        QCOMPARE(m_counts, expected);
        // The counter is taken off the section once the last block is done.
        QVERIFY(m_section->slideCounter->parentNode() == nullptr);

        const QList<VideoSlider*> sliders{m_section->slider_0, m_section->slider_1, m_section->slider_2};
        // Entry 0 goes to the last block, so the blocks show Music, Sports and Documentaries from
        // top to bottom.
        const QList<int> entries{1, 2, 0};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(sliders[i]->SEGMENT_NUMBER, entries[i]);
            QVERIFY(sliders[i]->IS_SEGMENT);
            QCOMPARE(sliders[i]->vidW, 0.36 * 1080);
            // The slider points at the taxonomy's own list instead of a copy, so the taxonomy has
            // to live as long as the slider.
            QCOMPARE(sliders[i]->vidArray, &m_section->segmentsArray[entries[i]]->VIDEOS);
        }
        QCOMPARE(sliders[0]->thumbArray.size(), 10);

        // Title scale s = 0.5 W / the title's width, used for titles and buttons alike.
        QCOMPARE(m_section->TITLE_SCALE, 2.0);
        QCOMPARE(GlobalVarContainer::SEG_HEIGHT, 2.0);
        const QList<Symbol*> titles = childSymbols("SegmentTitles");
        const QList<Symbol*> buttons = childSymbols("BtnViewAll");
        QCOMPARE(titles.size(), 3);
        QCOMPARE(buttons.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(titles[i]->currentFrame(), i + 1);
            // Titles start at 5% of the width, 0.05 * 1080 = 54, and the buttons end at 95%, 1026.
            // Title and button share their bottom edge, and the slider follows 40 * 2 = 80 px
            // below it.
            QCOMPARE(titles[i]->x(), 54.0);
            QCOMPARE(titles[i]->scaleX(), 2.0);
            const double titleBottom = titles[i]->y() + titles[i]->height();
            QCOMPARE(buttons[i]->scaleX(), 2.0);
            QCOMPARE(buttons[i]->x() + buttons[i]->width(), 0.95 * 1080);
            QCOMPARE(buttons[i]->y() + buttons[i]->height(), titleBottom);
            QCOMPARE(sliders[i]->y(), titleBottom + 40 * 2);
            QCOMPARE(sliders[i]->x(), 0.0);
        }
        QCOMPARE(titles[0]->y(), 40.0);
        QCOMPARE(titles[1]->y(), sliders[0]->y() + sliders[0]->sliderHeight() + 80);
        QCOMPARE(titles[2]->y(), sliders[1]->y() + sliders[1]->sliderHeight() + 80);
        // The height ends with the last slider, without the 80 px gap that separates the blocks.
        QCOMPARE(m_section->sectionHeight(), sliders[2]->y() + sliders[2]->sliderHeight());

        // Both view-all controls of a block select its whole taxonomy.
        tap(buttons[0]);
        QCOMPARE(m_section->SELECTED, m_section->segmentsArray[1]);
        // The selection holds the 25 videos of the taxonomy, not just the 10 that have tiles.
        QCOMPARE(m_section->SELECTED->VIDEOS.size(), 25);
        tap(sliders[2]->btn_ViewAll);
        QCOMPARE(m_section->SELECTED, m_section->segmentsArray[0]);
        tap(buttons[2]);
        QCOMPARE(m_section->SELECTED, m_section->segmentsArray[0]);
        // Choosing the same taxonomy again sends the event again, hence "Documentaries" twice.
        QCOMPARE(m_selected, QStringList({"Music", "Documentaries", "Documentaries"}));
    }

    // Titles are made while the section waits to start; a tile whose record or window changed since
    // shows a title made for what it is at its turn, exactly as one made then.
    void titlesMadeAheadServeOnlyTheirOwnInputs_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("nothing changed") << QString();
        QTest::newRow("a record renamed") << QString("rename");
        QTest::newRow("a narrower window") << QString("window");
    }
    void titlesMadeAheadServeOnlyTheirOwnInputs() {
        QFETCH(QString, change);
        sampleCategories();
        // Only Documentaries has videos, and as entry 0 it fills slider_2, where the tiles are
        // read below.
        addVideos(107, 3);
        m_section = std::make_unique<SegmentsSection>();
        m_section->readAhead();
        // The titles are made from the event loop, so it gets some turns before anything is
        // changed.
        for (int pass = 0; pass < 50; ++pass)
            QCoreApplication::processEvents();
        // The record is changed after its title was made, so that title no longer fits and must
        // not be used.
        if (change == "rename")
            GlobalVarContainer::VIDEOS[1]->TITLE = "Renamed since";
        // Half the width halves the tiles as well, 0.36 * 540 = 194.4 px, so the ready titles have
        // the wrong size.
        if (change == "window")
            GlobalVarContainer::ScreenW = 540;
        QVERIFY(load());
        const QList<VideoTile*> tiles = m_section->slider_2->thumbArray;
        QCOMPARE(tiles.size(), 3);
        const VideoTile::Style style = VideoTile::sliderStyle(m_section->slider_2->vidW);
        for (VideoTile* tile : tiles)
            QCOMPARE(titleLook(*tile->title), freshTitleLook(*tile, style));
    }

    // The counter sits over the view-all button while its block loads, and a selection works then too.
    void theCounterAndTheButtonWhileTheFirstBlockLoads() {
        // load() is not used, because it would wait until the counter is gone. The checks follow
        // init() directly, while the first tile is still loading.
        sampleCategories();
        addVideos(2, 3);
        m_section = std::make_unique<SegmentsSection>();
        m_home->stage()->root()->addChild(m_section.get());
        m_section->addEventListener(ZUVEvent::TAXONOMY_SELECTED, this,
                                    [this](Event&) { m_selected << m_section->SELECTED->TITLE; });
        m_section->init();
        Symbol* counterClip = m_section->slideCounter;
        Symbol* button = childSymbols("BtnViewAll").first();
        QCOMPARE(counterClip->currentFrame(), 1);
        QCOMPARE(counterClip->scaleX(), 2.0);
        QCOMPARE(counterClip->x(), button->x());
        // The counter stands on the button, its bottom edge on the button's top, and leaves it
        // free to be tapped.
        QCOMPARE(counterClip->y() + counterClip->height(), button->y());
        QCOMPARE(counter(), QString("1 / 3"));
        tap(button);
        QCOMPARE(m_selected, QStringList{"Music"});
    }

    void fewerThanThreeTaxonomiesAndEmptyBlocksStillLoad_data() {
        QTest::addColumn<int>("categories");
        QTest::addColumn<int>("blocks");
        QTest::newRow("none") << 0 << 0;
        QTest::newRow("one: block 3 alone") << 1 << 1;
        QTest::newRow("two: blocks 1 and 3") << 2 << 2;
    }
    void fewerThanThreeTaxonomiesAndEmptyBlocksStillLoad() {
        QFETCH(int, categories);
        QFETCH(int, blocks);
        const QList<TaxonomyEntry> all{{QJsonValue(107), "Documentaries"}, {QJsonValue(2), "Music"}};
        // Takes the first entries only: none, Documentaries alone, or Documentaries and Music.
        GlobalVarContainer::CATEGORIES = all.mid(0, categories);
        addVideos(2, 2); // Documentaries has none: its block shows no tile and no counter.
        QVERIFY(load());
        QCOMPARE(m_loaded, 1);
        QCOMPARE(m_section->blockCount(), blocks);
        QCOMPARE(childSymbols("SegmentTitles").size(), blocks);
        if (categories >= 1) {
            // Entry 0 belongs to slider_2 whatever the number of entries, which is why a single
            // taxonomy shows up as block 3.
            QCOMPARE(m_section->slider_2->SEGMENT_NUMBER, 0);
            QVERIFY(m_section->slider_2->thumbArray.isEmpty());
            // The view-all control inside a slider is made only for a block that has videos.
            QVERIFY(m_section->slider_2->btn_ViewAll == nullptr);
        }
        if (categories == 2)
            QCOMPARE(m_section->slider_0->thumbArray.size(), 2);
        QVERIFY(m_section->slideCounter->parentNode() == nullptr);
        if (blocks == 0)
            QCOMPARE(m_section->sectionHeight(), 0.0);
    }
};

QTEST_MAIN(tst_SegmentsSection)
#include "tst_SegmentsSection.moc"
