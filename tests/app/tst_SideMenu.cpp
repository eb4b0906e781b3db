/*
 * Opens the side menu on a 540 x 960 window and checks its layout, its choices and the ways it
 * closes. A test sets the global lists first, because the menu makes its category buttons when it
 * is first built and keeps them for later openings. open() shows the menu through the interface
 * and counts its selection events. Presses, taps and drags then go through the fixture, and the
 * ticker is moved on by hand, so a test can look at the menu in the middle of its slide.
 */
#include "CatalogueState.h"
#include "GlobalVarContainer.h"
#include "Main.h"
#include "MainInterface.h"
#include "OverlayFixture.h"
#include "SideMenu.h"
#include "ZUVEvent.h"
#include "platform/Stage.h"
#include "platform/Symbol.h"
#include "platform/TextField.h"
#include "platform/Ticker.h"
#include "screens/ContactScreen.h"
#include "screens/DownloadsScreen.h"
#include "screens/TaxonomyScreen.h"
#include "screens/TermsScreen.h"
#include "taxonomies/TaxonomyType.h"

#include <QJsonObject>
#include <QTest>

using G = GlobalVarContainer;

namespace {
VideoDataPtr record(double id, double segment) {
    // Only the segment is set, since that is the field the menu's category buttons collect videos
    // by.
    return std::make_shared<VideoData>(
        QJsonObject{{"id", id}, {"title", QString("Video %1").arg(id)}, {"segment", segment}});
}

TaxonomyPtr segmentTaxonomy(const QString& title) {
    // Has a title but neither id nor videos: the tests that use it only check which taxonomy was
    // opened.
    auto t = std::make_shared<Taxonomy>();
    t->TYPE = TaxonomyType::SEGMENT;
    t->TITLE = title;
    return t;
}

// Whether two nodes' areas in the window overlap.
bool overlap(DisplayNode* a, DisplayNode* b) {
    // Half a pixel is taken off each side, so parts that merely touch, or differ by rounding, do
    // not count as overlapping.
    const QRectF first = a->mapRectToScene(a->contentBounds()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QRectF second = b->mapRectToScene(b->contentBounds()).adjusted(0.5, 0.5, -0.5, -0.5);
    return first.intersects(second);
}
} // namespace

// The side menu on a 540 x 960 window, opened through the screen switcher.
class tst_SideMenu : public QObject {
    Q_OBJECT
    Ticker& ticker = Ticker::instance();
    std::unique_ptr<OverlayFixture> fx;
    SideMenu* menu = nullptr;
    int selections = 0;

    void useCategories(int count) {
        // The buttons called categories come from the global segments. Ids start at 10 and titles
        // at 0, so id 11 is "Category 1".
        G::SEGMENTS.clear();
        for (int i = 0; i < count; ++i)
            G::SEGMENTS << entry(10 + i, QString("Category %1").arg(i));
    }
    void open() {
        if (!fx->ui())
            fx->buildInterface();
        fx->ui()->ShowSideBar();
        ticker.advance(600);
        // The interface keeps its menu between openings. Listening only to a menu not seen before
        // keeps a second open() from counting each selection twice.
        if (menu != fx->ui()->sideBar) {
            menu = fx->ui()->sideBar;
            menu->addEventListener(ZUVEvent::TAXONOMY_SELECTED, this, [this](Event&) { ++selections; });
        }
    }
    // During the slide-out the menu still counts as open; both conditions fall only once it is
    // gone.
    bool menuOpen() const { return menu->parentNode() == fx->main() && fx->ui()->SHOWING_BAR; }

    void checkNothingOverlaps() {
        // The parts are listed from top to bottom, and each is compared with the next one only.
        QList<DisplayNode*> column{menu->btn_home,         menu->sectionTitles[0], menu->segLines[0],
                                   menu->sectionTitles[1], menu->segLines[1],      menu->sectionTitles[2]};
        for (int i = 0; i + 1 < column.size(); ++i)
            QVERIFY2(!overlap(column[i], column[i + 1]), qPrintable(QString("part %1 and the next").arg(i)));
        // Only the buttons' top edges are checked, against the bottom of the third title, as a
        // long grid may well run on below the window.
        for (Symbol* category : menu->categoryButtons)
            QVERIFY(
                category->mapToScene(QPointF()).y() >=
                menu->sectionTitles[2]->mapToScene(menu->sectionTitles[2]->contentBounds().bottomLeft()).y());
        QVERIFY(menu->btn_close->x() > menu->homeButton->x() + menu->homeButton->width());
    }

private slots:
    void init() {
        fx = std::make_unique<OverlayFixture>(540, 960);
        selections = 0;
        menu = nullptr;
    }
    void cleanup() {
        // The menu belongs to the interface, so its pointer is cleared before the fixture is
        // destroyed.
        menu = nullptr;
        fx.reset();
    }

    // Five categories: three rows, the last with only a left-column button.
    void layoutOfAnOddNumberOfCategories() {
        useCategories(5);
        open();
        // The panel is 472.5 px wide and begins at x = 67.5.
        const double P = 0.875 * 540;
        QCOMPARE(menu->x(), 0.125 * 540);
        QCOMPARE(menu->back->width(), P);
        QCOMPARE(menu->back->height(), 960.0);

        Symbol* close = menu->btn_close;
        QCOMPARE(close->currentFrame(), 2);
        QCOMPARE(close->width(), 0.146 * P);
        QCOMPARE(close->x() + close->width(), P);
        const double C = close->height();
        DisplayNode* bar = menu->btn_home->child("back");
        // The home bar is as wide as the window, 540, not as the panel, and as high as the close
        // button. The home button has three quarters of that height and is centred in it.
        QCOMPARE(bar->width(), 540.0);
        QCOMPARE(bar->height(), C);
        QCOMPARE(menu->homeButton->height(), 0.75 * C);
        QCOMPARE(menu->homeButton->y() + menu->homeButton->height() / 2, C / 2);

        // Contact and Terms share the panel's width, 236.25 px each, and stand on the window's
        // bottom edge.
        QCOMPARE(menu->btn_Contact->width(), P / 2);
        QCOMPARE(menu->btn_Terms->width(), P / 2);
        const double B = menu->btn_Contact->height();
        QCOMPARE(menu->btn_Contact->pos(), QPointF(0, 960 - B));
        QCOMPARE(menu->btn_Terms->pos(), QPointF(P / 2, 960 - B));

        QCOMPARE(menu->categoryButtons.size(), 5);
        // A button is drawn 235 wide and 57 high, so s = 235.25 / 235, about 1.001.
        const double s = (P / 2 - 1) / 235;
        for (int i = 0; i < 5; ++i) {
            Symbol* category = menu->categoryButtons[i];
            QCOMPARE(category->width(), P / 2 - 1);
            QCOMPARE(category->scaleY(), s);
            // Even numbers go left, odd ones right behind a small gap, and i / 2 is the row.
            // Button 4 is in the left column of row 2, at y = 2 * (57 * s + 2), about 118.1.
            QCOMPARE(category->pos(), QPointF(i % 2 == 0 ? 0 : P / 2 + 2, (i / 2) * (57 * s + 2)));
            QCOMPARE(category->textField("title_txt")->htmlText(), QString("Category %1").arg(i));
        }
        // Three rows and the two gaps of 2 px between them, about 175.2 px. There is no gap after
        // the last row.
        const double G_ = 2 * (57 * s + 2) + 57 * s;

        // The fixed parts are taken off the window's height and the rest is split into nine title
        // heights, three for each title with the space around it.
        const double T = (960 - (C + B + 20 + G_ + 40)) / 9;
        const double h = menu->sectionTitles[0]->height();
        // The height is also capped so that a title, drawn 270 x 40, is at most 0.542 of the panel
        // wide: 256.095 * 40 / 270, about 37.9 px.
        QCOMPARE(h, std::min(T, 0.542 * P * 40 / 270));
        for (int k = 0; k < 3; ++k) {
            QCOMPARE(menu->sectionTitles[k]->currentFrame(), k + 1);
            QCOMPARE(menu->sectionTitles[k]->height(), h);
        }
        QCOMPARE(menu->sectionTitles[0]->y(), C + 0.67 * h);
        QCOMPARE(menu->sectionTitles[1]->y(), menu->sectionTitles[0]->y() + 3 * h);
        QCOMPARE(menu->sectionTitles[2]->y(), menu->sectionTitles[1]->y() + 3 * h);
        // The divider's y is one title height below the title's bottom edge, less 1 px, so it lies
        // between two titles.
        QCOMPARE(menu->segLines[0]->y(), menu->sectionTitles[0]->y() + 2 * h - 1);
        QCOMPARE(menu->segLines[1]->y(), menu->sectionTitles[1]->y() + 2 * h - 1);
        QCOMPARE(menu->segLines[0]->width(), P);
        QCOMPARE(menu->grid->y(), menu->sectionTitles[2]->y() + 2 * h);
        QVERIFY(!menu->gridScrolls());
        QVERIFY(menu->grid->y() + G_ < 960 - B);
        checkNothingOverlaps();
    }

    void aCategoryOpensItsVideosOfTheFirstBuild() {
        useCategories(2);
        // Two of the three videos belong to id 11, with one of id 10 between them, so the order of
        // the list is tested too.
        G::VIDEOS = {record(1, 11), record(2, 10), record(3, 11)};
        open();
        // In a grid that does not scroll, a button answers on the press alone.
        fx->press(menu->categoryButtons[1]);
        QCOMPARE(selections, 1);
        QCOMPARE(menu->CurrTax->TYPE, TaxonomyType::CATEGORY);
        QCOMPARE(menu->CurrTax->ID, 11.0);
        QCOMPARE(menu->CurrTax->TITLE, QString("Category 1"));
        QCOMPARE(menu->CurrTax->VIDEOS, (QList<VideoDataPtr>{G::VIDEOS[0], G::VIDEOS[2]}));
        const TaxonomyPtr first = menu->CurrTax;
        ticker.advance(600);
        // The screen gets the very taxonomy object that was chosen, not a copy of it.
        QVERIFY(fx->ui()->taxScreen && fx->ui()->taxScreen->taxonomy == first);

        // The second opening shows the same buttons over the same lists.
        G::VIDEOS << record(4, 11);
        // Both additions come after the buttons were made, so neither shows: there are still two
        // buttons, and the list of id 11 still has two videos.
        G::SEGMENTS << entry(99, "Late");
        open();
        QCOMPARE(menu->categoryButtons.size(), 2);
        fx->press(menu->categoryButtons[1]);
        QVERIFY(menu->CurrTax == first);
        QCOMPARE(menu->CurrTax->VIDEOS.size(), 2);
    }

    // Titles 1, 2, 3 open entries 1, 2 and 0 of the segment taxonomies.
    void sectionTitlesOpenTheSegmentBlocksTaxonomies() {
        // Entry 0 is opened by the last title, the same order in which the home screen shows its
        // blocks.
        G::SEGMENTS_TAXONOMIES = QList<TaxonomyPtr>{segmentTaxonomy("Documentaries"),
                                                    segmentTaxonomy("Music"), segmentTaxonomy("Sports")};
        open();
        QStringList opened;
        for (int k = 0; k < 3; ++k) {
            fx->press(menu->sectionTitles[k]);
            opened << menu->CurrTax->TITLE;
        }
        QCOMPARE(opened, (QStringList{"Music", "Sports", "Documentaries"}));
        QCOMPARE(selections, 3);
    }

    // Built before the home screen made its segment taxonomies: a title does nothing until they exist.
    void titlesBuiltBeforeTheSegmentTaxonomiesTakeThemLater() {
        open();
        // The title is there and can be pressed, but without a taxonomy it sends no event.
        fx->press(menu->sectionTitles[0]);
        QCOMPARE(selections, 0);
        QVERIFY(!menu->CurrTax);
        G::SEGMENTS_TAXONOMIES =
            QList<TaxonomyPtr>{segmentTaxonomy("Documentaries"), segmentTaxonomy("Music")};
        // The same title works now without a rebuild, so it looks for its taxonomy again when
        // pressed.
        fx->press(menu->sectionTitles[0]);
        QCOMPARE(selections, 1);
        QCOMPARE(menu->CurrTax->TITLE, QString("Music"));
        // No entry 2: the second title stays without a taxonomy.
        fx->press(menu->sectionTitles[1]);
        // The failed choice leaves the count and the earlier choice as they were.
        QCOMPARE(selections, 1);
        QCOMPARE(menu->CurrTax->TITLE, QString("Music"));
    }

    // After a choice the menu slides out: a second choice wins, its close button does nothing.
    void theLastChoiceDuringTheSlideOutOpens() {
        useCategories(3);
        open();
        fx->press(menu->categoryButtons[0]);
        // The slide-out takes longer than 200, so the next two presses still meet the menu on its
        // way.
        ticker.advance(200);
        fx->press(menu->btn_close);
        fx->press(menu->categoryButtons[2]);
        ticker.advance(400);
        QVERIFY(!fx->ui()->SHOWING_BAR && menu->parentNode() == nullptr);
        // The screen opens for the choice that stands when the slide-out ends, so "Category 2"
        // replaces "Category 0".
        QCOMPARE(fx->ui()->taxScreen->taxonomy->TITLE, QString("Category 2"));
    }

    void theCloseButtonSlidesTheMenuOut() {
        open();
        fx->press(menu->btn_close);
        // After 250 the menu is still sliding; after 550 in total it is gone.
        ticker.advance(250);
        QVERIFY(menuOpen());
        ticker.advance(300);
        QVERIFY(menu->parentNode() == nullptr && !fx->ui()->SHOWING_BAR);
    }

    // Only the home button answers, on a tap; the bar beside it does nothing.
    void theHomeButtonNotTheBarGoesHome() {
        open();
        // The downloads screen is there from the start and gone after going home, which makes it
        // the sign that the home action ran.
        QVERIFY(fx->ui()->downloadsScreen != nullptr);
        DisplayNode* bar = menu->btn_home->child("back");
        // The point at 60% of the bar's width, 324 px, lies to the right of the home button.
        fx->tap(bar, {bar->contentBounds().width() * 0.6, bar->contentBounds().height() / 2});
        QVERIFY(menuOpen());
        fx->press(menu->homeButton);
        QVERIFY(menuOpen());
        // The press alone left the menu open; the release over the same button completes the tap.
        fx->stage()->pointerRelease(menu->homeButton->mapToScene(menu->homeButton->contentBounds().center()));
        QVERIFY(menu->parentNode() == nullptr && !fx->ui()->SHOWING_BAR);
        QVERIFY(fx->ui()->downloadsScreen == nullptr);
    }

    // Contact and Terms open over the menu; closing them shows the menu again.
    void contactAndTermsOpenOverTheMenu() {
        open();
        fx->press(menu->btn_Contact);
        ContactScreen* contact = fx->main()->contactScreen();
        QVERIFY(contact != nullptr);
        // A higher child index is drawn later, so the screen lies over the menu, which stays in
        // place below it.
        QVERIFY(fx->main()->childIndex(contact) > fx->main()->childIndex(menu));
        // The event is what the interface listens for, so sending it by hand closes the screen
        // without a press on it.
        contact->dispatchEvent(ZUVEvent(ZUVEvent::CLOSE_SCREEN));
        QVERIFY(fx->main()->contactScreen() == nullptr);
        QVERIFY(menuOpen());

        fx->press(menu->btn_Terms);
        TermsScreen* terms = fx->main()->termsScreen();
        QVERIFY(terms != nullptr);
        QVERIFY(fx->main()->childIndex(terms) > fx->main()->childIndex(menu));
        terms->dispatchEvent(ZUVEvent(ZUVEvent::CLOSE_SCREEN));
        QVERIFY(menuOpen());
        QCOMPARE(selections, 0);
    }

    void noCategoriesGiveAnEmptyGrid() {
        // No categories are set here, so the layout has to work with a grid of height 0.
        open();
        QVERIFY(menu->categoryButtons.isEmpty());
        QVERIFY(!menu->gridScrolls());
        checkNothingOverlaps();
    }

    // 40 categories leave the titles no room: they keep a readable height, and the grid scrolls
    // between them and Contact and Terms; a category answers on a tap that is no drag.
    void manyCategoriesScrollTheGrid() {
        useCategories(40);
        open();
        QVERIFY(menu->gridScrolls());
        // 40 buttons make 20 rows, 20 * 57.06 + 19 * 2 or about 1179 px, which is more than the
        // window. The room left for the titles would be negative, so their height stops at the
        // minimum.
        const double minimum = SideMenu::MIN_TITLE_HEIGHT;
        for (Symbol* title : menu->sectionTitles)
            QCOMPARE(title->height(), minimum);
        checkNothingOverlaps();
        DisplayNode* mask = menu->grid->mask();
        QVERIFY(mask != nullptr);
        QCOMPARE(mask->y(), menu->grid->y());
        // The mask ends where Contact begins, so rows scrolled past it do not show over the two
        // buttons.
        QCOMPARE(mask->y() + mask->height(), menu->btn_Contact->y());

        const double top = menu->grid->y();
        // In a scrolling grid a press may be the start of a drag, so it selects nothing yet. The
        // release far away from the button ends it without a tap.
        fx->press(menu->categoryButtons[2]);
        QCOMPARE(selections, 0);
        fx->stage()->pointerRelease({0, 0});
        const QPointF from =
            menu->categoryButtons[4]->mapToScene(menu->categoryButtons[4]->contentBounds().center());
        // The drag starts on a button and is longer than the grid, so it must select nothing and
        // run into the end of the list.
        fx->drag(from, -3000, 20);
        QCOMPARE(selections, 0);
        ticker.advanceFrames(200);
        const double gridHeight = menu->grid->contentBounds().bottom();
        // At rest the last row's bottom edge meets the top of Contact, with no empty space between
        // them.
        QCOMPARE(menu->grid->y(), menu->btn_Contact->y() - gridHeight);

        Symbol* last = menu->categoryButtons.last();
        // The last button can be reached only now that the grid is scrolled. The choice leaves the
        // scroll position where it is.
        fx->tap(last);
        QCOMPARE(selections, 1);
        QCOMPARE(menu->CurrTax->TITLE, QString("Category 39"));
        QVERIFY(menu->grid->y() < top);
    }
};

QTEST_MAIN(tst_SideMenu)
#include "tst_SideMenu.moc"
