/*
 * Drives one running app with simulated pointer and key input and checks its contact and terms
 * pages through their fields. initTestCase starts the server and builds the app once, and the
 * tests share it in the order they are declared: the terms test taps an entry of the side menu
 * that the message test left open, and the last test enlarges the window. Input enters through the
 * Stage in scene coordinates, and runFor then gives the app time to react. Results are read from
 * the pages, or from the mails the server has received.
 */
#include "CatalogueState.h"
#include "ContentServerFixture.h"
#include "EndToEnd.h"
#include "GlobalVarContainer.h"
#include "Header.h"
#include "Main.h"
#include "MainInterface.h"
#include "RunLoop.h"
#include "SideMenu.h"
#include "ZuvApplication.h"
#include "platform/InputField.h"
#include "platform/Stage.h"
#include "platform/StageView.h"
#include "platform/Symbol.h"
#include "platform/TextField.h"
#include "platform/Ticker.h"
#include "screens/ContactScreen.h"
#include "screens/TermsScreen.h"
#include "utilities/KineticScroller.h"

#include <QCoreApplication>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
using EndToEnd::saveScreenshot;
using RunLoop::runFor;

// The whole app against the sample content server: from the side menu, a message sent from the contact
// page reaches the server, and the terms are read to their end.
class tst_ContactAndTerms : public QObject {
    Q_OBJECT
    ContentServerFixture server;
    QTemporaryDir root;
    // Declared after server and root, so it would be destroyed before them even if cleanupTestCase
    // had not already released it.
    std::unique_ptr<ZuvApplication> app;

    Stage* stage() const { return app->stage(); }
    static QPointF centreOf(DisplayNode* node) { return node->mapToScene(node->contentBounds().center()); }
    void tap(DisplayNode* node) {
        stage()->pointerMove(centreOf(node));
        stage()->pointerPress(centreOf(node));
        stage()->pointerRelease(centreOf(node));
        runFor(50);
    }
    void type(Symbol* field, const QString& keys) {
        // The keys go to the view and not to a particular field, so this tap must first put the
        // keyboard focus in the right input.
        tap(ContactScreen::inputOf(field));
        QTest::keyClicks(stage()->view(), keys);
        runFor(50);
    }

    // A drag up by step each frame, the release, and time for the throw.
    void dragUp(QPointF from, double step, int steps) {
        stage()->pointerMove(from);
        stage()->pointerPress(from);
        for (int i = 1; i <= steps; ++i) {
            stage()->pointerMove(from - QPointF(0, step * i));
            runFor(16);
        }
        // The release repeats the last move's point and adds no distance: step 3 with 100 steps
        // covers 300 units, 40 with 10 covers 400.
        stage()->pointerRelease(from - QPointF(0, step * steps));
        runFor(1500);
    }

private slots:
    void initTestCase() {
        Ticker::instance().useVirtualTime();
        QVERIFY(server.start());
        QVERIFY(root.isValid());
        resetGlobalState();
        // The server must be running by now, as its addresses go into the settings. The empty
        // environment keeps variables of the machine out of them.
        app = std::make_unique<ZuvApplication>(
            Settings::load({"zuv", "--path", server.baseUrl(), "--aws", server.videoStoreUrl(), "--probe",
                            server.probeUrl(), "--root", root.path(), "--size", "540x960"},
                           QProcessEnvironment()));
        app->show();
        // Tells the scene its window is active, so that inputs can take the keyboard focus without
        // waiting for the desktop to activate the window.
        QEvent activate(QEvent::WindowActivate);
        QCoreApplication::sendEvent(stage()->scene(), &activate);
        QTRY_VERIFY_WITH_TIMEOUT(GlobalVarContainer::MAIN_INTERFACE != nullptr, 20000);
        // The launch picture stays under the interface for about 1 s while that fades in; the next
        // check needs it gone.
        runFor(2500);
        QVERIFY(app->main()->launchImage()->parentNode() == nullptr);
    }
    void cleanupTestCase() {
        // The app is destroyed before the global state it works with is reset.
        app.reset();
        resetGlobalState();
    }

    void sendsAMessageWithASuggestedCountry() {
        MainInterface* ui = GlobalVarContainer::MAIN_INTERFACE;
        tap(ui->header->btn_sideMenu);
        runFor(1000);
        QVERIFY(ui->SHOWING_BAR);
        stage()->pointerPress(centreOf(ui->sideBar->btn_Contact));
        stage()->pointerRelease(centreOf(ui->sideBar->btn_Contact));
        ContactScreen* page = app->main()->contactScreen();
        QVERIFY(page);
        // Being the last child puts the page on top of the others, the open side menu included.
        QCOMPARE(app->main()->childIndex(page), app->main()->numChildren() - 1);
        QTRY_VERIFY(page->hero != nullptr);
        runFor(100);
        saveScreenshot(stage(), "contact");

        type(page->nameField, "Ann Lee");
        // Three letters must narrow the suggestions to one row; tapping it replaces them with the
        // full country name, which the server must receive later.
        type(page->countryField, "swi");
        QCOMPARE(page->rows.size(), 1);
        runFor(1100);
        saveScreenshot(stage(), "contact-suggestions");
        tap(page->rows.first());
        QCOMPARE(ContactScreen::inputOf(page->countryField)->text(), "Switzerland");
        runFor(600);
        type(page->emailField, "ann.lee@example.org");
        type(page->phoneField, "41445550123");
        type(page->subjectField, "Licensing");
        type(page->messageField, "Can we show your videos at our school?");

        // A drag up, in small steps that stay over the message box, brings the submit button into view.
        dragUp(centreOf(page->messageField), 3, 100);
        // Read after the drag, since scrolling moves the button. It must lie within the 960 high
        // window for the tap to reach it.
        const QPointF submit = centreOf(page->btnSubmit);
        QVERIFY(submit.y() > 0 && submit.y() < 960);

        // Comparing with this count makes the test fail on a message sent twice as well as on one
        // not sent.
        const int before = int(server.mails().size());
        tap(page->btnSubmit);
        QTRY_VERIFY(page->mssgTxt->htmlText().contains(ContactScreen::THANK_YOU));
        runFor(100);
        saveScreenshot(stage(), "contact-sent");
        const QList<QStringList> mails = server.mails();
        QCOMPARE(mails.size(), before + 1);
        // The server's order differs from the typing order: the phone number comes second, before
        // country and email.
        QCOMPARE(mails.last(), (QStringList{"Ann Lee", "41445550123", "Switzerland", "ann.lee@example.org",
                                            "Licensing", "Can we show your videos at our school?"}));

        // No time runs between the release and the check, so the page must be gone as soon as the
        // release returns.
        stage()->pointerPress(centreOf(page->closeBtn));
        stage()->pointerRelease(centreOf(page->closeBtn));
        QVERIFY(app->main()->contactScreen() == nullptr);
        runFor(100);
        // The side menu is still open under it.
        QVERIFY(ui->SHOWING_BAR && ui->sideBar->isOnStage());
    }

    void readsTheTermsToTheirEnd() {
        SideMenu* menu = GlobalVarContainer::MAIN_INTERFACE->sideBar;
        stage()->pointerPress(centreOf(menu->btn_Terms));
        stage()->pointerRelease(centreOf(menu->btn_Terms));
        TermsScreen* page = app->main()->termsScreen();
        QVERIFY(page);
        QCOMPARE(app->main()->childIndex(page), app->main()->numChildren() - 1);
        QTRY_VERIFY(page->termsTxt != nullptr);
        runFor(100);
        saveScreenshot(stage(), "terms");

        // The end is reached when the text's bottom meets the window's: a text 2960 high stops at
        // y = 960 - 2960 = -2000. The limit of ten drags keeps a page that doesn't scroll from
        // looping forever.
        for (int drag = 0; drag < 10 && page->termsTxt->y() > 960 - page->termsTxt->height(); ++drag)
            dragUp(QPointF(270, 800), 40, 10);
        QCOMPARE(page->termsTxt->y(), 960 - page->termsTxt->height());
        saveScreenshot(stage(), "terms-end");

        stage()->pointerPress(centreOf(page->closeBtn));
        stage()->pointerRelease(centreOf(page->closeBtn));
        QVERIFY(app->main()->termsScreen() == nullptr);
        QVERIFY(menu->isOnStage());
        saveScreenshot(stage(), "terms-closed");
    }

    // Both pages are laid out from the window size they are opened in.
    void fillALargeWindow() {
        stage()->resize(QSize(1080, 1920));
        runFor(200);
        QCOMPARE(GlobalVarContainer::ScreenW, 1080.0);
        app->main()->onShowContact();
        ContactScreen* contact = app->main()->contactScreen();
        // Checked without waiting, unlike at the first opening: the hero must be set by the time
        // onShowContact returns.
        QVERIFY(contact->hero != nullptr);
        // 0.8 * 1080 is 864; a page still laid out for the starting width of 540 would give 432.
        QCOMPARE(contact->nameField->width(), 0.8 * 1080);
        runFor(100);
        saveScreenshot(stage(), "contact-large");
        stage()->pointerPress(centreOf(contact->closeBtn));
        stage()->pointerRelease(centreOf(contact->closeBtn));

        app->main()->onShowTerms();
        TermsScreen* terms = app->main()->termsScreen();
        QVERIFY(terms->termsTxt != nullptr);
        runFor(100);
        saveScreenshot(stage(), "terms-large");
        stage()->pointerPress(centreOf(terms->closeBtn));
        stage()->pointerRelease(centreOf(terms->closeBtn));
        QVERIFY(app->main()->termsScreen() == nullptr);
    }
};

QTEST_MAIN(tst_ContactAndTerms)
#include "tst_ContactAndTerms.moc"
