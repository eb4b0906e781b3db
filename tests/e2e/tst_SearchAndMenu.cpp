/*
 * Runs the whole application against a local content server and drives it with pointer presses and
 * key clicks, as a user would. One server and one temporary folder serve all the runs, while
 * start() builds a new application for each data row and cleanup() destroys it. A test presses a
 * node, lets the overlay slide end with settle(), checks the state of the interface and saves a
 * screenshot. The steps within a test build on each other: the later ones rely on overlays and
 * screens that the earlier ones opened.
 */
#include "CatalogueState.h"
#include "ContentServerFixture.h"
#include "EndToEnd.h"
#include "GlobalVarContainer.h"
#include "Header.h"
#include "Main.h"
#include "MainInterface.h"
#include "RunLoop.h"
#include "SearchBar.h"
#include "SideMenu.h"
#include "ZuvApplication.h"
#include "platform/InputField.h"
#include "platform/Stage.h"
#include "platform/StageView.h"
#include "platform/Symbol.h"
#include "platform/TextField.h"
#include "platform/Ticker.h"
#include "screens/HomeScreen.h"
#include "screens/TaxonomyScreen.h"
#include "screens/VideoScreen.h"

#include <QCoreApplication>
#include <QGraphicsScene>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
using EndToEnd::saveScreenshot;
using RunLoop::runFor;
using RunLoop::runUntil;

// The whole app against the sample content server: a query typed into the search overlay opens a
// found video, and the side menu opens a category and goes home again. Screenshots of both overlays, at
// the design size and at twice it, go under the build folder (e2e-screens/).
class tst_SearchAndMenu : public QObject {
    Q_OBJECT
    Ticker& ticker = Ticker::instance();
    // Started once in initTestCase(), before the first start() asks it for its addresses.
    ContentServerFixture server;
    QTemporaryDir root;
    // Declared after the server and the folder, so it is destroyed before them if it still exists
    // when the test object goes.
    std::unique_ptr<ZuvApplication> app;

    // Starts the app at the size and lets it run until its home screen has loaded.
    bool start(const QString& size) {
        // The interface is reached through global variables, so they are reset before the next
        // application is built. Otherwise the wait below could look at what the previous run left
        // there.
        resetGlobalState();
        app = std::make_unique<ZuvApplication>(
            Settings::load({"zuv", "--path", server.baseUrl(), "--aws", server.videoStoreUrl(), "--probe",
                            server.probeUrl(), "--root", root.path(), "--size", size},
                           QProcessEnvironment()));
        app->show();
        // A graphics scene hands out keyboard focus only while it is active. Sending the
        // activation by hand keeps the typing tests independent of whether the window system
        // activates the window.
        QEvent activate(QEvent::WindowActivate);
        QCoreApplication::sendEvent(app->stage()->scene(), &activate);
        const bool loaded = runUntil(
            [] {
                // The interface and its home screen appear at some point during the wait, so both
                // are tested for null before the loading flag is read.
                MainInterface* ui = GlobalVarContainer::MAIN_INTERFACE;
                return ui && ui->home && !ui->home->CONTENT_LOADING;
            },
            30000);
        // Loaded content is not enough: the launch image must also have left its parent before the
        // tests start to press. This second wait is skipped when the first one failed.
        return loaded &&
               runUntil([this] { return app->main()->launchImage()->parentNode() == nullptr; }, 30000);
    }

    Stage* stage() const { return app->stage(); }
    static MainInterface* ui() { return GlobalVarContainer::MAIN_INTERFACE; }
    static QPointF centreOf(DisplayNode* node) { return node->mapToScene(node->contentBounds().center()); }
    // Presses and releases at the node's centre in scene coordinates, so the same code works at
    // both window sizes. The events posted by the click are handled before it returns, which lets
    // callers check some results without settling first.
    void press(DisplayNode* node) {
        stage()->pointerPress(centreOf(node));
        stage()->pointerRelease(centreOf(node));
        QCoreApplication::processEvents();
    }
    // Lets a slide of the overlays end and the pictures of what shows come in.
    void settle() {
        runFor(700);
        runFor(300);
    }

private slots:
    void initTestCase() {
        // The ticker is switched before any application exists, so no run begins on real time.
        ticker.useVirtualTime();
        QVERIFY(server.start());
        QVERIFY(root.isValid());
    }
    void cleanup() { app.reset(); }

    // Shared by the _data slots of both tests; Qt Test does not run a slot whose name ends in
    // _data as a test. The second size doubles both sides, 540 to 1080 and 960 to 1920, and the
    // suffix keeps its screenshots from overwriting those of the first.
    void sizes_data() {
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("design size") << "540x960"
                                     << "";
        QTest::newRow("twice the design size") << "1080x1920"
                                               << "-large";
    }

    void aQueryOpensAFoundVideoAndBackReturnsHome_data() { sizes_data(); }
    void aQueryOpensAFoundVideoAndBackReturnsHome() {
        QFETCH(QString, size);
        QFETCH(QString, suffix);
        QVERIFY(start(size));
        HomeScreen* home = ui()->home;
        press(ui()->header->btn_search);
        settle();
        SearchBar* bar = ui()->searchBar;
        // The focus matters for the next step, because the keys are sent to the view and reach the
        // field only through it.
        QVERIFY(bar && stage()->focus() == bar->searchText);
        saveScreenshot(stage(), "search-open" + suffix);

        QTest::keyClicks(stage()->view(), "harb");
        QCoreApplication::processEvents();
        // "Harbour" is the place of the first ten titles of every 120 that are not special titles.
        QCOMPARE(bar->resultText->text(), QString("Found 25 matches"));
        QVERIFY(bar->rows.size() > 3);
        settle();
        saveScreenshot(stage(), "search-results" + suffix);

        // The second row; the check for more than three rows above makes this index valid.
        Symbol* row = bar->rows[1];
        press(row);
        QVERIFY(ui()->vidScreen != nullptr);
        QCOMPARE(ui()->vidScreen->VD->TITLE, QString("Voices from the Harbour"));
        // The overlay is off the stage as soon as the press has been handled, before any settling.
        // The bar object itself lives on and is used again below.
        QVERIFY(bar->parentNode() == nullptr && !ui()->SHOWING_BAR);
        settle();
        saveScreenshot(stage(), "search-video" + suffix);

        press(ui()->header->btnBack);
        // Back leads to the same home screen object as before, not to a new one.
        QVERIFY(ui()->CURR_SCREEN == home && home->isOnStage());

        // Reopened as it was left; the next keystroke searches again.
        press(ui()->header->btn_search);
        settle();
        QCOMPARE(bar->searchText->text(), QString("harb"));
        QCOMPARE(bar->rows.size() > 3, true);
        // The key is added to the kept text, giving "harbx", which no title contains.
        QTest::keyClicks(stage()->view(), "x");
        QCoreApplication::processEvents();
        QCOMPARE(bar->resultText->text(), QString("0 results matching your search"));
        settle();
        saveScreenshot(stage(), "search-none" + suffix);
    }

    void theMenuOpensACategoryAndGoesHome_data() { sizes_data(); }
    void theMenuOpensACategoryAndGoesHome() {
        QFETCH(QString, size);
        QFETCH(QString, suffix);
        QVERIFY(start(size));
        HomeScreen* home = ui()->home;
        press(ui()->header->btn_sideMenu);
        settle();
        SideMenu* menu = ui()->sideBar;
        // One button for each segment in the same order, so button 1 is compared with segment 1
        // below.
        QCOMPARE(menu->categoryButtons.size(), GlobalVarContainer::SEGMENTS.size());
        saveScreenshot(stage(), "side-menu" + suffix);

        press(menu->categoryButtons[1]);
        settle();
        QVERIFY(ui()->taxScreen != nullptr);
        QCOMPARE(ui()->taxScreen->taxonomy->TITLE, GlobalVarContainer::SEGMENTS[1].Title);
        QVERIFY(!ui()->SHOWING_BAR && menu->parentNode() == nullptr);
        saveScreenshot(stage(), "side-menu-category" + suffix);

        // A section title opens the segment block's taxonomy.
        press(ui()->header->btn_sideMenu);
        settle();
        // The menu is reused when it opens again, so the pointer taken at the first opening still
        // holds.
        QCOMPARE(ui()->sideBar, menu);
        press(menu->sectionTitles[0]);
        settle();
        // The first section title leads to entry 1 of the list, not entry 0.
        QCOMPARE(ui()->taxScreen->taxonomy, GlobalVarContainer::SEGMENTS_TAXONOMIES->at(1));

        press(ui()->header->btn_sideMenu);
        settle();
        press(menu->homeButton);
        QVERIFY(ui()->CURR_SCREEN == home && home->isOnStage());
        // Going home drops the category screen at once, before the slide has ended.
        QVERIFY(ui()->taxScreen == nullptr && !ui()->SHOWING_BAR);
        settle();
        saveScreenshot(stage(), "side-menu-home" + suffix);
    }
};

QTEST_MAIN(tst_SearchAndMenu)
#include "tst_SearchAndMenu.moc"
