/*
 * Drives the search overlay with keys, taps and drags and checks what it lists, how the list
 * scrolls and what closes it. A test that needs records fills the global catalogue first, then
 * calls open(), which builds the interface if there is none yet and shows the bar, and only then
 * types. Rows, result line and scroll position are compared with values worked out from the 540 x
 * 960 window. The fixture is made anew for each test function and data row, so the bar pointer
 * holds only until cleanup().
 */
#include "CatalogueState.h"
#include "GlobalVarContainer.h"
#include "Main.h"
#include "MainInterface.h"
#include "OverlayFixture.h"
#include "SearchBar.h"
#include "ZUVEvent.h"
#include "platform/InputField.h"
#include "platform/Stage.h"
#include "platform/Symbol.h"
#include "platform/TextField.h"
#include "platform/Ticker.h"
#include "screens/VideoScreen.h"
#include "utilities/KineticScroller.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using G = GlobalVarContainer;

namespace {
// Expected strings are put together from these two, so a test states exactly which letters of a
// title are marked.
const QString ACCENT = "<font color='#009cff'>";
const QString END = "</font>";

// A catalogue record with its search words, as the catalogue load makes it.
VideoDataPtr record(double id, const QString& title, const QJsonArray& tags = {}, double category = 2,
                    double segment = 3) {
    // The default category 2 and segment 3 are entries of setUpTaxonomies(), so a record made
    // without them can still be found by "Music" or "Nature".
    auto video = std::make_shared<VideoData>(QJsonObject{
        {"id", id}, {"title", title}, {"tags", tags}, {"category", category}, {"segment", segment}});
    video->SetupSearch();
    return video;
}
} // namespace

// The search overlay on a 540 x 960 window, opened through the screen switcher, typed into with keys.
class tst_SearchBar : public QObject {
    Q_OBJECT
    Ticker& ticker = Ticker::instance();
    std::unique_ptr<OverlayFixture> fx;
    SearchBar* bar = nullptr;

    // Categories 2 "Music" and 12 "Harbour &amp; Food"; segment 3 "Nature"; tags 201 "harbour", 202 "live".
    void useCatalogue(const QList<VideoDataPtr>& videos) { G::VIDEOS = videos; }
    void setUpTaxonomies() {
        // The name keeps its character reference as raw text, which is what lets the query "amp"
        // find a record through its category.
        G::CATEGORIES = {entry(2, "Music"), entry(12, "Harbour &amp; Food")};
        G::SEGMENTS = {entry(3, "Nature"), entry(8, "City Life")};
        G::TAGS = {entry(201, "harbour"), entry(202, "live")};
    }
    // Works for a first opening and for a reopening: the interface is built only once, and the
    // ticker is moved on so that the opening has run before a test looks at the bar.
    void open() {
        if (!fx->ui())
            fx->buildInterface();
        fx->ui()->ShowSearchBar();
        ticker.advance(600);
        bar = fx->ui()->searchBar;
    }
    void closeByItsButton() {
        // The bar closes on the press already; the release only ends the pointer's press, away
        // from the button, before the ticker runs the closing.
        fx->press(bar->btn_Close);
        fx->stage()->pointerRelease({0, 0});
        ticker.advance(600);
    }
    // Reads the HTML text, not the plain text, so that the accent marks around the matched letters
    // are part of the comparison.
    QStringList listedTitles() const {
        QStringList titles;
        for (Symbol* row : bar->rows)
            titles << row->textField("title_txt")->htmlText();
        return titles;
    }
    QString resultLine() const { return bar->resultText->htmlText(); }
    // Many records whose titles all hold "harbour", for a list taller than the band.
    QList<VideoDataPtr> harbours(int count) const {
        QList<VideoDataPtr> videos;
        // Numbers start at 0, so the last of 300 records is "Harbour 299".
        for (int i = 0; i < count; ++i)
            videos << record(100 + i, QString("Harbour %1").arg(i));
        return videos;
    }

private slots:
    void init() {
        fx = std::make_unique<OverlayFixture>(540, 960);
        setUpTaxonomies();
    }
    void cleanup() {
        // The bar belongs to the interface inside the fixture, so the pointer is dropped before
        // the fixture goes.
        bar = nullptr;
        fx.reset();
    }

    void layoutUnderTheCloseButton_data() {
        QTest::addColumn<QString>("os");
        QTest::addColumn<bool>("fullWidthLine");
        QTest::newRow("desktop keeps the drawn divider") << "DESKTOP" << false;
        QTest::newRow("phone divider spans the panel") << "AND" << true;
    }
    void layoutUnderTheCloseButton() {
        QFETCH(QString, os);
        QFETCH(bool, fullWidthLine);
        // The system has to be set before open(), because the divider's width is settled when the
        // bar is laid out.
        G::OS_TYPE = os;
        open();
        // The panel is 472.5 px wide and starts at x = 67.5, so it ends at the window's right
        // edge.
        const double P = 0.875 * 540;
        QCOMPARE(bar->x(), 0.125 * 540);
        DisplayNode* back = bar->art->child("back");
        QCOMPARE(back->width(), P);
        QCOMPARE(back->height(), 960.0);

        Symbol* close = bar->btn_Close;
        QCOMPARE(close->currentFrame(), 2);
        QCOMPARE(close->width(), 0.146 * P);
        QCOMPARE(close->width(), close->height());
        // The close button is a square of 0.146 * 472.5 = 68.985 px in the panel's top right
        // corner, so its x is 403.515.
        QCOMPARE(close->x() + close->width(), P);
        QCOMPARE(close->y(), 0.0);

        Symbol* box = bar->searchBox;
        // The box takes the middle 80% of the room left of the close button: 0.8 * 403.515 =
        // 322.812 px wide, with 40.3515 px free on either side.
        QCOMPARE(box->width(), 0.8 * (P - close->width()));
        QCOMPARE(box->x(), 0.1 * (P - close->width()));
        DisplayNode* searchBack = box->child("searchBack");
        // The background's y and height are in the box's own coordinates, so they are scaled
        // before they are added to the box's y. Its drawn bottom edge is level with the close
        // button's.
        QCOMPARE(box->y() + (searchBack->y() + searchBack->height()) * box->scaleY(), close->height());

        DisplayNode* line = bar->wLine;
        QCOMPARE(line->y(), box->y() + box->height() + 15);
        if (fullWidthLine)
            QCOMPARE(line->width(), P);
        else
            QVERIFY(line->width() < P);
        // The list starts 10 px under the divider. Its mask starts at the same y and reaches the
        // window's bottom, so scrolled rows are cut off at the divider instead of running over the
        // search box.
        QCOMPARE(bar->R, line->y() + line->height() + 10);
        QCOMPARE(bar->rowHolder->y(), bar->R);
        QVERIFY(bar->rowHolder->mask() != nullptr);
        QCOMPARE(bar->rowHolder->mask()->y(), bar->R);
        QCOMPARE(bar->rowHolder->mask()->height(), 960 - bar->R);
        QVERIFY(bar->sText->isVisible());
        // The field has the focus as soon as the bar is open, without a tap on it.
        QVERIFY(fx->stage()->focus() == bar->searchText);
    }

    // Nothing is searched before the third character; deleting back to two empties the list again, and
    // the hint stays away even when the field is empty.
    void searchesFromTheThirdCharacter() {
        // "har" is in the first and third titles only, hence two matches below.
        useCatalogue({record(1, "Harbour Lights"), record(2, "Night Market"), record(3, "Old Harbour")});
        open();
        fx->type("ha");
        // The hint goes with the first characters, although two are still too few for a search.
        QVERIFY(!bar->sText->isVisible());
        QVERIFY(bar->rows.isEmpty());
        QCOMPARE(resultLine(), QString());
        fx->type("r");
        QCOMPARE(resultLine(), QString("Found 2 matches"));
        QCOMPARE(bar->rows.size(), 2);
        QCOMPARE(bar->word, QString("har"));
        fx->erase(1);
        QVERIFY(bar->rows.isEmpty());
        QCOMPARE(resultLine(), QString());
        fx->erase(2);
        QCOMPARE(bar->searchText->text(), QString());
        QVERIFY(!bar->sText->isVisible());
    }

    // Each row gives a query, the result line, the listed titles with their marks, and the line
    // under each title that names where the match was found. Titles and lines are in the same
    // order.
    void whatAQueryFinds_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QStringList>("foundIn");
        const QString foundTitle = "Found in " + ACCENT + "Title" + END;
        QTest::newRow("upper-case query, lower-case word")
            << "MARK"
            << "Found 1 matches" << QStringList{"Night " + ACCENT + "Mark" + END + "et"}
            << QStringList{foundTitle};
        QTest::newRow("lower-case query, upper-case word")
            << "river"
            << "Found 1 matches" << QStringList{"THE " + ACCENT + "RIVER" + END} << QStringList{foundTitle};
        // "Night Market" holds this text, yet nothing is found: the query is matched against
        // single words, and no word holds a blank.
        QTest::newRow("a blank inside") << "night m"
                                        << "0 results matching your search" << QStringList{} << QStringList{};
        QTest::newRow("a trailing blank")
            << "night "
            << "0 results matching your search" << QStringList{} << QStringList{};
        // Record 1 matches by its title, by tag 201 and by category 12. It still gets one row, and
        // the three places are joined in the order title, tags, category.
        QTest::newRow("title, tag and category: listed once")
            << "harbour"
            << "Found 1 matches" << QStringList{ACCENT + "Harbour" + END + " Lights"}
            << QStringList{foundTitle + ", " + ACCENT + "Tags" + END + ", " + ACCENT + "Category Name" + END};
        QTest::newRow("tag only: the title stays plain") << "live"
                                                         << "Found 1 matches" << QStringList{"Night Market"}
                                                         << QStringList{"Found in " + ACCENT + "Tags" + END};
        // The four records share the default segment 3, so the match says nothing about their
        // titles and these stay without marks.
        QTest::newRow("segment name for every video, in catalogue order")
            << "natu"
            << "Found 4 matches"
            << QStringList{"Harbour Lights", "Night Market", "THE RIVER", "Banana bandana &amp; Band"}
            << QStringList(4, "Found in " + ACCENT + "Segment Name" + END);
        // "Ban" in "Banana", "ban" in "bandana" and "Ban" in "Band" are marked one by one, each
        // with the letters as the title has them, not as typed.
        QTest::newRow("twice in a word, in several words, own letter case")
            << "ban"
            << "Found 1 matches"
            << QStringList{ACCENT + "Ban" + END + "ana " + ACCENT + "ban" + END + "dana &amp; " + ACCENT +
                           "Ban" + END + "d"}
            << QStringList{foundTitle};
        // Record 1 matches through "Harbour &amp; Food", record 4 through its own title. A mark
        // inside "&amp;" would break the reference and show its pieces as text, so the title is
        // listed unmarked although it is named as the place.
        QTest::newRow("a character reference matches but is never cut")
            << "amp"
            << "Found 2 matches" << QStringList{"Harbour Lights", "Banana bandana &amp; Band"}
            << QStringList{"Found in " + ACCENT + "Category Name" + END, foundTitle};
    }
    void whatAQueryFinds() {
        QFETCH(QString, query);
        QFETCH(QString, result);
        QFETCH(QStringList, titles);
        QFETCH(QStringList, foundIn);
        useCatalogue({record(1, "Harbour Lights", {201}, 12), record(2, "Night Market", {202}),
                      record(3, "THE RIVER"), record(4, "Banana bandana &amp; Band")});
        open();
        fx->type(query);
        QCOMPARE(resultLine(), result);
        QCOMPARE(listedTitles(), titles);
        QStringList lines;
        for (Symbol* row : bar->rows)
            lines << row->textField("desc_txt")->htmlText();
        QCOMPARE(lines, foundIn);
    }

    void rowsStackUnderTheBand() {
        useCatalogue(harbours(3));
        open();
        fx->type("harb");
        const double P = 0.875 * 540;
        QCOMPARE(bar->rows.size(), 3);
        // Rows are one row height plus a 10 px gap apart, measured from the top of the row holder:
        // 0, pitch, 2 * pitch.
        const double pitch = bar->rows[0]->height() + 10;
        for (int i = 0; i < 3; ++i) {
            Symbol* row = bar->rows[i];
            QCOMPARE(row->width(), 0.9 * P);
            QCOMPARE(row->x(), 0.05 * P);
            QCOMPARE(row->y(), i * pitch);
            QVERIFY(row->cacheAsBitmap());
            // With its children closed to the pointer, a press on the title or description counts
            // as a press on the row.
            QVERIFY(!row->mouseChildren());
            TextField* title = row->textField("title_txt");
            QVERIFY(row->textField("desc_txt")->y() > title->y() + title->height());
        }
    }

    // The list has the height of every match at once; rows are built as they come into the band.
    void aLongListBuildsItsRowsAsTheyScrollIn() {
        useCatalogue(harbours(300));
        open();
        fx->type("harb");
        QCOMPARE(resultLine(), QString("Found 300 matches"));
        QCOMPARE(bar->listedCount(), 300);
        const double pitch = bar->rows[1]->y() - bar->rows[0]->y();
        // 300 rows have 299 gaps between them, so the bottom is 299 pitches plus one row height,
        // however few rows are built.
        QCOMPARE(bar->rowHolder->contentBounds().bottom(), 299 * pitch + bar->rows[0]->height());
        const int firstBuilt = int(bar->rows.size());
        // Fewer rows than matches exist, but enough to fill the band from its top to the window's
        // bottom.
        QVERIFY(firstBuilt < 300 && firstBuilt * pitch >= 960 - bar->R);

        fx->drag({270, 800}, -600, 20);
        ticker.advanceFrames(200);
        const double y = bar->rowHolder->y();
        // The list ends more than the dragged 600 px up, because the throw carries it on after the
        // release.
        QVERIFY(y < bar->R - 600);
        QVERIFY(bar->rows.size() > firstBuilt);
        // The rows built by now still reach the window's bottom at the new scroll position, so no
        // empty space shows.
        QVERIFY(bar->rows.size() * pitch + y >= 960);

        // To the end: the last row's drawing rises to 20 px above the window's bottom.
        for (int i = 0; i < 40; ++i) {
            fx->drag({270, 900}, -800, 8);
            ticker.advanceFrames(100);
        }
        QCOMPARE(bar->rowHolder->y(), 960 - 20 - bar->rowHolder->visibleBounds().bottom());
        QCOMPARE(bar->rows.size(), 300);
        QCOMPARE(bar->rows.last()->textField("title_txt")->htmlText(), ACCENT + "Harb" + END + "our 299");
    }

    // A keystroke during a throw puts the rows back at the top and stops the throw.
    void typingDuringAThrowPutsTheRowsBack() {
        useCatalogue(harbours(60));
        open();
        fx->type("harb");
        fx->drag({270, 800}, -300, 5);
        ticker.advanceFrames(2);
        // Two frames after the release the throw must still be running, otherwise the rest of the
        // test would prove nothing.
        QVERIFY(bar->scroller->speed() != 0);
        // "harbo" matches the same 60 records, so the jump to the top comes from the keystroke and
        // not from a shorter list.
        fx->type("o");
        QCOMPARE(bar->rowHolder->y(), bar->R);
        QCOMPARE(bar->scroller->speed(), 0.0);
        QVERIFY(!bar->IS_DRAGGING());
        // More frames would show a throw that was only hidden and still moved the rows.
        ticker.advanceFrames(30);
        QCOMPARE(bar->rowHolder->y(), bar->R);
    }

    void closingAndReopeningShowsItAsItWasLeft() {
        useCatalogue(harbours(60));
        open();
        fx->type("harb");
        fx->drag({270, 800}, -250, 10);
        // The throw has to run out first, so that the position noted here is the one the bar is
        // closed with.
        ticker.advanceFrames(300);
        const double scrolled = bar->rowHolder->y();
        QVERIFY(scrolled < bar->R);
        const QStringList titles = listedTitles();
        closeByItsButton();
        QVERIFY(bar->parentNode() == nullptr);
        // The focus is cleared while the bar is away, so that the reopened bar cannot lean on
        // focus left from before.
        fx->stage()->setFocus(nullptr);

        open();
        QCOMPARE(fx->ui()->searchBar, bar);
        QCOMPARE(bar->searchText->text(), QString("harb"));
        QCOMPARE(resultLine(), QString("Found 60 matches"));
        QCOMPARE(listedTitles(), titles);
        QCOMPARE(bar->rowHolder->y(), scrolled);
        QVERIFY(bar->candidates.isEmpty());
        QVERIFY(!bar->sText->isVisible());
        // "harbx" is in no title: the kept text takes the new key at its end, and the new search
        // clears the rows and undoes the kept scroll position.
        fx->type("x");
        QCOMPARE(resultLine(), QString("0 results matching your search"));
        QVERIFY(bar->rows.isEmpty());
        QCOMPARE(bar->rowHolder->y(), bar->R);
    }

    void theCloseButtonAnswersOnPress() {
        open();
        int closes = 0;
        bar->addEventListener(ZUVEvent::CLOSE_SCREEN, this, [&closes](Event&) { ++closes; });
        fx->press(bar->btn_Close);
        QCOMPARE(closes, 1);
        // The listener writes to a local variable, so it has to go before this function returns.
        bar->removeEventListener(ZUVEvent::CLOSE_SCREEN, this);
    }

    void aTappedRowOpensItsVideo() {
        useCatalogue({record(1, "Harbour Lights"), record(2, "Old Harbour")});
        open();
        fx->type("harbour");
        // Two rows are shorter than the band, so this covers a tap on a list with nothing to
        // scroll.
        QVERIFY(bar->rowHolder->height() < 960 - bar->R);
        fx->tap(bar->rows[1]);
        MainInterface* ui = fx->ui();
        QVERIFY(ui->vidScreen != nullptr);
        QVERIFY(ui->vidScreen->VD == G::VIDEOS[1]);
        QVERIFY(bar->parentNode() == nullptr && !ui->SHOWING_BAR);
    }

    void aTapThatEndsADragOpensNothing() {
        useCatalogue(harbours(40));
        open();
        fx->type("harbour");
        Symbol* row = bar->rows[3];
        // A 3 px move from the row's centre ends on the same row, so only the drag state keeps the
        // release from counting as a tap.
        const QPointF from = row->mapToScene(row->contentBounds().center());
        fx->drag(from, -3, 3);
        QVERIFY(bar->IS_DRAGGING());
        QVERIFY(fx->ui()->vidScreen == nullptr);
        QVERIFY(bar->parentNode() == fx->main());
    }

    void anEmptyCatalogueFindsNothing() {
        // No catalogue is set here: a search over no records must end with the normal result line.
        open();
        fx->type("anything");
        QCOMPARE(resultLine(), QString("0 results matching your search"));
        QVERIFY(bar->rows.isEmpty());
    }
};

// The test class is declared in a .cpp, so the moc include below is needed to link its Q_OBJECT
// code.
QTEST_MAIN(tst_SearchBar)
#include "tst_SearchBar.moc"
