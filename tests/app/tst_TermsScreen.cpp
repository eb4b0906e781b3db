/*
 * Runs the terms page on a stage of its own, with frames stepped by hand, and checks its loading,
 * layout, scrolling and closing. Window sets the clock and the global screen size before it builds
 * a page, owns that page, and plays the finger: a drag with release, the frames until the throw
 * has run out, a tap on the close button. The loaded text stays in GlobalVarContainer::TERMS,
 * which pages and tests share, so the global state is reset before and after each test.
 */
#include "CatalogueState.h"
#include "GlobalVarContainer.h"
#include "LogCapture.h"
#include "TestFiles.h"
#include "TestPaths.h"
#include "ZUVEvent.h"
#include "platform/FileRoots.h"
#include "platform/Stage.h"
#include "platform/Symbol.h"
#include "platform/SymbolLibrary.h"
#include "platform/TextField.h"
#include "platform/Ticker.h"
#include "screens/TermsScreen.h"
#include "utilities/KineticScroller.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {
// A window in which terms pages open as Main opens them.
struct Window {
    explicit Window(QSize size = {540, 960}) : stage(size) {
        Ticker::instance().useVirtualTime();
        GlobalVarContainer::ScreenW = size.width();
        GlobalVarContainer::ScreenH = size.height();
        GlobalVarContainer::MainStage = &stage;
    }
    ~Window() { page.reset(); }

    // A new page on the window; waits for its text when it is to come.
    TermsScreen* open(bool waitForText = true) {
        // The new page is built before the assignment deletes the old one, so a pointer got from
        // an earlier open is dead after this line.
        page = std::make_unique<TermsScreen>();
        stage.root()->addChild(page.get());
        // This wait runs the real event loop for up to 5 seconds and steps no virtual frames. On a
        // timeout the caller gets null, though the window still owns the page.
        if (waitForText && !QTest::qWaitFor([this] { return page->termsTxt != nullptr; }, 5000))
            return nullptr;
        return page.get();
    }

    // A drag of the body that moves dy a frame for steps frames, then the release.
    void fling(double dy, int steps) {
        QPointF at(270, 500);
        stage.pointerMove(at);
        stage.pointerPress(at);
        for (int i = 0; i < steps; ++i) {
            // One move a frame makes dy the finger's speed: fling(-60, 10) carries it 600 pixels
            // up, from y 500 to -100.
            at += QPointF(0, dy);
            stage.pointerMove(at);
            Ticker::instance().advanceFrames(1);
        }
        stage.pointerRelease(at);
    }
    void framesUntilStill() {
        // The limit of 2000 frames keeps a throw that never settles from hanging the test; the
        // loop then just ends, and the caller's next check has to notice.
        for (int i = 0; i < 2000 && page->scroller->speed() != 0; ++i)
            Ticker::instance().advanceFrames(1);
    }
    void pressClose() {
        const QPointF at = page->closeBtn->mapToScene(page->closeBtn->contentBounds().center());
        stage.pointerPress(at);
        stage.pointerRelease(at);
    }

    // Declared before the page, so it is destroyed after it.
    Stage stage;
    std::unique_ptr<TermsScreen> page;
};

QString fontTag(int size) {
    return QStringLiteral("<font size='%1px'>").arg(size);
}
} // namespace

class tst_TermsScreen : public QObject {
    Q_OBJECT
    QTemporaryDir folder;

private slots:
    void initTestCase() {
        QVERIFY(folder.isValid());
        SymbolLibrary::setFolder(QString(TestPaths::binDir) + "/data/art");
    }
    void init() {
        resetGlobalState();
        // Set again for each test, because two of them point it at folders of their own.
        FileRoots::setApplicationFolder(QString(TestPaths::binDir) + "/data");
    }
    void cleanup() { resetGlobalState(); }

    void readsThePackagedTermsOnceAndLaysThemOut() {
        Window window;
        LogCapture log;
        TermsScreen* page = window.open();
        QVERIFY(page);
        QCOMPARE(log.count("LOADING: terms.xml"), 1);
        QVERIFY(GlobalVarContainer::TERMS.startsWith("<p>"));
        QVERIFY(GlobalVarContainer::TERMS.contains("<ol><li>"));
        QVERIFY(GlobalVarContainer::TERMS.endsWith("</ol><br/><br/><br/>"));

        // On 540 by 960 the text is 486 wide, 540 less 27 on either side, and the mask is 864
        // high, from y 96 down to 960.
        QCOMPARE(page->titleLabel->pos(), QPointF(27, 48));
        QCOMPARE(page->termsTxt->pos(), QPointF(27, 96));
        QCOMPARE(page->termsTxt->textField("title_txt")->fieldWidth(), 486.0);
        QVERIFY(page->termsTxt->cacheAsBitmap());
        QCOMPARE(page->termsTxt->mask(), page->bodyMask);
        QCOMPARE(page->bodyMask->y(), 96.0);
        QCOMPARE(page->bodyMask->height(), 864.0);
        QCOMPARE(page->closeBtn->pos(), QPointF(486, 0));
        QCOMPARE(page->closeBtn->width(), 54.0);
        const double overflow = page->termsTxt->height() - 864;
        QVERIFY(overflow > 0);
        // RECT holds the range of y for the text: from 96 - overflow, where its end meets the
        // window's lower edge, to 96, where its top shows. A text 1000 high overflows by 136 and
        // may move between -40 and 96. The zero width leaves x no room to move.
        QCOMPARE(page->RECT, QRectF(27, 96 - overflow, 0, overflow));

        // The next page shows the kept text at once.
        log.clear();
        TermsScreen* second = window.open(false);
        QVERIFY(second->termsTxt != nullptr);
        // Gives a load that was merely queued the chance to start and show up in the log.
        QCoreApplication::processEvents();
        QCOMPARE(log.count("LOADING:"), 0);
    }

    void textSizesFollowTheWindowWidth_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("title");
        QTest::addColumn<int>("body");
        QTest::newRow("540") << 540 << 30 << 15;
        QTest::newRow("720") << 720 << 40 << 20;
        // Sizes scale from 540: 15 * 558 / 540 is 15.5, which must become 16, while the title
        // comes to exactly 31.
        QTest::newRow("558, halves up") << 558 << 31 << 16;
    }
    void textSizesFollowTheWindowWidth() {
        QFETCH(int, width);
        QFETCH(int, title);
        QFETCH(int, body);
        // With the text already kept, the page shows it instead of the packaged terms.
        GlobalVarContainer::TERMS = "Short.<br/><br/><br/>";
        Window window({width, 960});
        TermsScreen* page = window.open();
        QCOMPARE(page->titleLabel->textField("title_txt")->htmlText(),
                 fontTag(title) + "TERMS OF USE</font>");
        QVERIFY(page->termsTxt->textField("title_txt")->htmlText().startsWith(fontTag(body) + "Short."));
    }

    void aShortBodyStays() {
        GlobalVarContainer::TERMS = "Short.<br/><br/><br/>";
        Window window;
        TermsScreen* page = window.open();
        // Drags 200 pixels up, though the whole text fits under the title and has nowhere to go.
        window.fling(-20, 10);
        window.framesUntilStill();
        QCOMPARE(page->termsTxt->y(), page->TermsY);
        QVERIFY(!page->scroller->IS_DRAGGING());
    }

    void throwsEndExactlyAtEitherEnd() {
        Window window;
        TermsScreen* page = window.open();
        QVERIFY(page);
        window.fling(-60, 10);
        QVERIFY(page->termsTxt->y() < page->TermsY - 500);
        window.framesUntilStill();
        // The text's lower edge rests on the window's, with no rounding left over from the throw.
        QCOMPARE(page->termsTxt->y(), 960 - page->termsTxt->height());
        QCOMPARE(page->termsTxt->x(), 27.0);

        // Pulls 1600 pixels down, so the finger ends at y 2100, far below the window.
        window.fling(80, 20);
        window.framesUntilStill();
        QCOMPARE(page->termsTxt->y(), page->TermsY);
        QVERIFY(!page->scroller->IS_DRAGGING());
    }

    void theCloseButtonClosesDuringAThrow() {
        Window window;
        TermsScreen* page = window.open();
        QVERIFY(page);
        int closes = 0;
        // The listener takes the page out of the unique_ptr, so Window's destructor has nothing
        // left to delete. The raw pointer stays valid until the deferred delete is sent further
        // down.
        page->addEventListener(ZUVEvent::CLOSE_SCREEN, this, [&](Event&) {
            ++closes;
            // As the app does: the press that closes the page is still being handed out by its nodes.
            window.page.release()->deleteLater();
        });
        window.fling(-30, 5);
        Ticker::instance().advanceFrames(2);
        // Makes sure that the button is pressed while the text is still moving.
        QVERIFY(page->scroller->speed() != 0);
        LogCapture log;
        window.pressClose();
        QCOMPARE(closes, 1);
        QCOMPARE(log.count("CLOSING TERMS"), 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Had the deleted page left its throw on the ticker, these frames would run into freed
        // memory.
        Ticker::instance().advanceFrames(60);
    }

    void unreadableTermsStillHaveAWayOut() {
        // Nothing creates this folder, so there is no terms.xml to read.
        FileRoots::setApplicationFolder(folder.filePath("empty"));
        Window window;
        TermsScreen* page = window.open(false);
        // The text will never come, so a few rounds of events stand in for the wait and let the
        // load fail.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        QVERIFY(page->termsTxt == nullptr);
        QVERIFY(GlobalVarContainer::TERMS.isEmpty());
        QVERIFY(page->closeBtn->isOnStage());
        int closes = 0;
        page->addEventListener(ZUVEvent::CLOSE_SCREEN, this, [&closes](Event&) { ++closes; });
        window.pressClose();
        QCOMPARE(closes, 1);
    }

    void anEmptyTermsElementGivesOnlyTheLineBreaks() {
        // An element that is there but empty counts as loaded: the three closing line breaks alone
        // make TERMS non-empty, and the text field appears.
        put(folder.filePath("blank/terms.xml"), "<data><terms></terms></data>");
        FileRoots::setApplicationFolder(folder.filePath("blank"));
        Window window;
        TermsScreen* page = window.open();
        QVERIFY(page);
        QCOMPARE(GlobalVarContainer::TERMS, "<br/><br/><br/>");
        QVERIFY(page->titleLabel->isOnStage());
    }
};

QTEST_MAIN(tst_TermsScreen)
#include "tst_TermsScreen.moc"
