/*
 * Drives KineticScroller through simulated presses, moves and releases and checks where the
 * content ends up. Each test builds a View, a small scene with one scroller set up for a given
 * owner, and steps the Ticker's virtual time frame by frame, so positions and frame counts come
 * out the same on each run. A gesture goes through three phases: the content follows the pointer,
 * the release throws it at its last speed, and friction slows it until it stops or meets a bound.
 * A drag mark set along the way keeps a release from counting as a tap. The owner decides the
 * axis, the bounds, the friction and whether following happens on pointer moves or on frames.
 */
#include "GlobalVarContainer.h"
#include "platform/PointerEvent.h"
#include "platform/RectNode.h"
#include "platform/Stage.h"
#include "platform/Ticker.h"
#include "utilities/KineticScroller.h"

#include <QTest>
#include <memory>

using Owner = KineticScroller::Owner;
// Lets an Owner be stored in the test data columns and read back with QFETCH.
Q_DECLARE_METATYPE(KineticScroller::Owner)

namespace {
constexpr double SW = 540;
constexpr double SH = 960;
constexpr double HH = 90;
constexpr double ROW_START = 150;

// A scrolling view in a 540 x 960 window: a press target with a window-sized back, the content in it
// with a back of the given length along the axis, and a tile on the content whose taps honour the mark.
struct View {
    std::unique_ptr<Stage> stage = std::make_unique<Stage>(QSize(SW, SH));
    DisplayNode* target = new DisplayNode();
    DisplayNode* content = new DisplayNode(target);
    RectNode* tile = nullptr;
    // Declared after the stage, so it is destroyed first, before the scene it was given goes.
    std::unique_ptr<KineticScroller> scroller;
    int taps = 0;

    // start is the content's first position along its axis. The tile is shifted the other way, so
    // it shows at (100, 300) in the window whatever the start: with -2000 it sits at 2300 in the
    // content, and 2300 - 2000 = 300.
    View(Owner owner, double length, double start = 0) {
        const KineticScroller::Row row = KineticScroller::row(owner, ROW_START);
        const bool vertical = row.axis == KineticScroller::Axis::Vertical;
        stage->root()->addChild(target);
        // The content is already a child of the target, so the back goes in at index 0 to lie
        // behind it.
        target->addChildAt(new RectNode(SW, SH, Qt::white), 0);
        // As the content's first child, this back is what childAt(0) finds in the shrinking test.
        new RectNode(vertical ? SW : length, vertical ? length : 100, Qt::gray, content);
        tile = new RectNode(200, 200, Qt::blue, content);
        tile->setPos(100 - (vertical ? 0 : start), 300 - (vertical ? start : 0));
        if (vertical)
            content->setY(start);
        else
            content->setX(start);
        scroller = std::make_unique<KineticScroller>(row, content, target);
        scroller->SetupDragging();
        // The handler reads the mark when the click arrives, so the mark must outlive the release.
        // It also holds this, so a View has to stay where it was built.
        tile->addEventListener(PointerEvent::CLICK, tile, [this](Event&) {
            if (!scroller->IS_DRAGGING())
                ++taps;
        });
    }
};
} // namespace

class tst_KineticScroller : public QObject {
    Q_OBJECT
    Ticker& ticker = Ticker::instance();

    // The video slider is the one owner that runs sideways; the others run vertically.
    static QPointF along(Owner owner, QPointF from, double distance) {
        return owner == Owner::VideoSlider ? from + QPointF(distance, 0) : from + QPointF(0, distance);
    }
    static double positionOf(Owner owner, const View& view) {
        return owner == Owner::VideoSlider ? view.content->x() : view.content->y();
    }
    // A press at p, a move of distance along the axis, one frame, then the release there.
    void flick(Owner owner, View& view, QPointF p, double distance) {
        view.stage->pointerPress(p);
        view.stage->pointerMove(along(owner, p, distance));
        // Rows that follow on frames read the pointer here. Without this frame the release would
        // come before they had moved at all.
        ticker.advanceFrames(1);
        view.stage->pointerRelease(along(owner, p, distance));
    }
    // Frames until the content stands still; returns how many moved it.
    int framesUntilStill(Owner owner, const View& view) {
        int moved = 0;
        // The limit ends the loop should a throw never stop. The frame that finds the content
        // still is not counted.
        for (int frame = 0; frame < 1000; ++frame) {
            const double before = positionOf(owner, view);
            ticker.advanceFrames(1);
            // Exact comparison works because a finished throw no longer changes the position.
            if (positionOf(owner, view) == before)
                return moved;
            ++moved;
        }
        return moved;
    }

private slots:
    void initTestCase() {
        ticker.useVirtualTime();
        GlobalVarContainer::ScreenW = SW;
        GlobalVarContainer::ScreenH = SH;
        GlobalVarContainer::HEADER_HEIGHT = HH;
    }
    // The home screen's mark lives in this global and outlasts its View, so a test could otherwise
    // start with the mark of the one before.
    void init() { GlobalVarContainer::IS_DRAGGING = false; }

    void throwRunsDownByFrictionUntilTheThreshold_data() {
        QTest::addColumn<Owner>("owner");
        QTest::addColumn<int>("steps");
        QTest::addColumn<double>("distance");
        // Each step multiplies the speed by the friction and then moves the content; the throw
        // ends with the first step slower than the threshold. From 10 at 0.9, step 43 moves 0.108
        // and step 44 moves 0.097, which is below 0.1. The sum is 90 * (1 - 0.9^44) = 89.13.
        QTest::newRow("0.9 and 0.1, slider, each frame") << Owner::VideoSlider << 44 << 89.13;
        QTest::newRow("0.9 and 0.1, contact page, each pointer move") << Owner::ContactScreen << 44 << 89.13;
        QTest::newRow("0.9 and 0.1, terms page, drag within a rectangle")
            << Owner::TermsScreen << 44 << 89.13;
        // The higher threshold ends this throw sooner than the rows below with the same friction:
        // step 76 still moves 0.203, step 77 moves 0.193.
        QTest::newRow("0.95 and 0.2, home screen") << Owner::HomeScreen << 77 << 186.34;
        QTest::newRow("0.95 and 0.1, taxonomy screen") << Owner::TaxonomyScreen << 90 << 188.12;
        QTest::newRow("0.95 and 0.1, search overlay") << Owner::SearchBar << 90 << 188.12;
    }
    void throwRunsDownByFrictionUntilTheThreshold() {
        QFETCH(Owner, owner);
        QFETCH(int, steps);
        QFETCH(double, distance);
        // Starts in the middle of a long content, so no bound cuts the throw short.
        View view(owner, 5000, -2000);
        flick(owner, view, {270, 500}, 10);
        const double released = positionOf(owner, view);
        QCOMPARE(released, -1990.0);
        // Speed is in pixels per frame: the content moved 10 in the one frame of the drag.
        QCOMPARE(view.scroller->speed(), 10.0);
        QCOMPARE(framesUntilStill(owner, view), steps);
        // Rounded to two decimals to match the table.
        QCOMPARE(qRound((positionOf(owner, view) - released) * 100) / 100.0, distance);
        QVERIFY(!view.scroller->IS_DRAGGING());
        QCOMPARE(view.taps, 0);
    }

    void movementBeyondTwoPixelsMarksADrag_data() {
        QTest::addColumn<double>("distance");
        QTest::addColumn<bool>("marked");
        QTest::newRow("no movement") << 0.0 << false;
        // Exactly 2 px in either direction is still a tap; the mark needs more than that.
        QTest::newRow("2 px") << 2.0 << false;
        QTest::newRow("-2 px") << -2.0 << false;
        QTest::newRow("3 px") << 3.0 << true;
        QTest::newRow("-3 px") << -3.0 << true;
    }
    void movementBeyondTwoPixelsMarksADrag() {
        QFETCH(double, distance);
        QFETCH(bool, marked);
        View view(Owner::TaxonomyScreen, 2000, -500);
        // The press lands in the middle of the tile, so an unmarked release is a click on it.
        flick(Owner::TaxonomyScreen, view, {200, 400}, distance);
        QCOMPARE(view.scroller->IS_DRAGGING(), marked);
        QCOMPARE(view.taps, marked ? 0 : 1);
        framesUntilStill(Owner::TaxonomyScreen, view);
        QVERIFY(!view.scroller->IS_DRAGGING());
    }

    void pressDuringAThrowStopsItWhereItIs() {
        View view(Owner::TaxonomyScreen, 5000, -2000);
        flick(Owner::TaxonomyScreen, view, {200, 350}, 10);
        // By now the throw has carried the content about 43 px, so the tile spans roughly 353 to
        // 553 and the press at 450 hits it.
        ticker.advanceFrames(5);
        QVERIFY(view.scroller->IS_DRAGGING());
        const double caught = view.content->y();
        view.stage->pointerPress({200, 450});
        // The press itself clears the mark, which is why the release below counts as a tap
        // although a throw was running.
        QVERIFY(!view.scroller->IS_DRAGGING());
        ticker.advanceFrames(5);
        QCOMPARE(view.content->y(), caught);
        view.stage->pointerRelease({200, 450});
        QCOMPARE(view.taps, 1);
        // The caught throw does not start again after the release.
        ticker.advanceFrames(20);
        QCOMPARE(view.content->y(), caught);
    }

    void dragHeldAtABoundThrowsNothing_data() {
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("distance");
        QTest::newRow("at the top, pulled down") << 0.0 << 80.0;
        // 870 is the window height less the header, 960 - 90, so content 2000 long has its lower
        // bound at -1130.
        QTest::newRow("at the bottom, pushed up") << 870.0 - 2000 << -80.0;
    }
    void dragHeldAtABoundThrowsNothing() {
        QFETCH(double, start);
        QFETCH(double, distance);
        View view(Owner::TaxonomyScreen, 2000, start);
        view.stage->pointerPress({200, 500});
        for (int step = 1; step <= 4; ++step) {
            view.stage->pointerMove({200, 500 + distance * step / 4});
            ticker.advanceFrames(1);
            QCOMPARE(view.content->y(), start);
        }
        view.stage->pointerRelease({200, 500 + distance});
        // The pointer moved 20 px in each frame, but the content stayed where it was, and the
        // release takes over no speed.
        QCOMPARE(view.scroller->speed(), 0.0);
        ticker.advanceFrames(30);
        QCOMPARE(view.content->y(), start);
        QCOMPARE(view.taps, 0);
    }

    // Content that becomes shorter than the view while the pointer is down (a page of tiles taken off
    // for the next) rests at its top and is not pushed down.
    void contentThatShrinksDuringADragRestsAtItsTop() {
        View view(Owner::TaxonomyScreen, 2000, -30);
        view.stage->pointerPress({200, 500});
        // Shrinks the back from 2000 to 200. The usual lower bound would then be 870 - 200 = 670,
        // below the top position of 0, and clamping to it would push the content down the screen.
        view.content->childAt(0)->setScaleY(0.1);
        // The tile reaches to 530 in the content, so it has to go for the content to end with the
        // back.
        delete view.tile;
        view.tile = nullptr;
        for (int step = 1; step <= 3; ++step) {
            view.stage->pointerMove({200, 500 - 5.0 * step});
            ticker.advanceFrames(1);
            QVERIFY(view.content->y() <= 0);
        }
        view.stage->pointerRelease({200, 485});
        ticker.advanceFrames(30);
        QCOMPARE(view.content->y(), 0.0);
    }

    void throwThatReachesABoundStopsExactlyThere() {
        View view(Owner::TaxonomyScreen, 2000, -30);
        flick(Owner::TaxonomyScreen, view, {200, 400}, 10);
        QVERIFY(view.scroller->IS_DRAGGING());
        // The drag leaves the content at -20 with speed 10. The steps of 9.5 and 9.025 bring it to
        // -10.5 and -1.475, and the third would pass 0, so it is cut off there.
        QCOMPARE(framesUntilStill(Owner::TaxonomyScreen, view), 3);
        QCOMPARE(view.content->y(), 0.0);
        // Meeting a bound ends the throw and clears the mark, just as running out of speed does.
        QVERIFY(!view.scroller->IS_DRAGGING());
    }

    void contentShorterThanItsViewIsNotScrolled_data() {
        QTest::addColumn<Owner>("owner");
        QTest::addColumn<double>("length");
        // This row is measured against the whole window. At 959 the page is longer than the 870
        // that sets its drag bound, which would allow it to move to -89, and still it must not
        // scroll.
        QTest::newRow("contact page shorter than the window") << Owner::ContactScreen << SH - 1;
        QTest::newRow("terms text shorter than 0.9 of the window") << Owner::TermsScreen << 0.9 * SH - 1;
        QTest::newRow("search rows shorter than the band") << Owner::SearchBar << SH - ROW_START - 1;
        QTest::newRow("few videos") << Owner::TaxonomyScreen << SH - HH - 1;
        QTest::newRow("short list") << Owner::DownloadsScreen << 300.0;
        QTest::newRow("video without related videos") << Owner::VideoScreen << SH - HH - 1;
        QTest::newRow("slider narrower than the window") << Owner::VideoSlider << SW - 1;
    }
    void contentShorterThanItsViewIsNotScrolled() {
        QFETCH(Owner, owner);
        QFETCH(double, length);
        View view(owner, length);
        flick(owner, view, {200, 400}, -40);
        ticker.advanceFrames(10);
        // Short content is left where it is, not even moved to the row's upper bound, which for
        // the terms page is 96 and for the search overlay 150.
        QCOMPARE(positionOf(owner, view), 0.0);
        QVERIFY(!view.scroller->IS_DRAGGING());
    }

    void eachRowClampsItsDragToItsBounds_data() {
        QTest::addColumn<Owner>("owner");
        QTest::addColumn<double>("upper");
        QTest::addColumn<double>("lower");
        // Content 1000 long.
        QTest::newRow("contact page") << Owner::ContactScreen << 0.0 << (SH - HH) - 1000;
        // The terms page has a margin at the top: it moves between 96 and -40.
        QTest::newRow("terms page") << Owner::TermsScreen << 0.1 * SH << SH - 1000;
        QTest::newRow("home screen") << Owner::HomeScreen << 0.0 << (SH - HH) - 1000;
        // The overlay's upper bound is the row start handed to row(), and its lower one leaves 20
        // px free at the bottom: 960 - 20 - 1000 = -60.
        QTest::newRow("search overlay") << Owner::SearchBar << ROW_START << SH - 20 - 1000;
        QTest::newRow("taxonomy screen") << Owner::TaxonomyScreen << 0.0 << (SH - HH) - 1000;
        QTest::newRow("list screen") << Owner::DownloadsScreen << 0.0 << (SH - HH) - 1000;
        QTest::newRow("video screen") << Owner::VideoScreen << 0.0 << (SH - HH) - 1000;
        QTest::newRow("video slider") << Owner::VideoSlider << 0.0 << SW - 1000;
    }
    void eachRowClampsItsDragToItsBounds() {
        QFETCH(Owner, owner);
        QFETCH(double, upper);
        QFETCH(double, lower);
        // A start of -20 lies between the bounds of each row in the table.
        View view(owner, 1000, -20);
        const bool vertical = owner != Owner::VideoSlider;
        // Clear of the tile: the pages also release on a pointer-out from any element.
        const QPointF low = vertical ? QPointF(450, 40) : QPointF(20, 700);
        const QPointF high = vertical ? QPointF(450, 920) : QPointF(520, 700);
        // Drags towards the upper bound first and then back to the lower one. The vertical drags
        // cover 880 px and the sideways ones 500, more than the widest ranges of 210 and 460.
        for (const auto& [from, to, bound] : {std::tuple(low, high, upper), std::tuple(high, low, lower)}) {
            view.stage->pointerPress(from);
            // For the vertical rows half the way, 440 px, already reaches the bound, so the second
            // move checks that the content is held there.
            view.stage->pointerMove((from + to) / 2);
            ticker.advanceFrames(1);
            view.stage->pointerMove(to);
            ticker.advanceFrames(1);
            QCOMPARE(positionOf(owner, view), bound);
            view.stage->pointerRelease(to);
            // The release must not carry the content past the bound.
            ticker.advanceFrames(5);
            QCOMPARE(positionOf(owner, view), bound);
        }
    }

    // The content ends where what it draws ends: a picture's part outside its mask and a hidden node
    // add nothing, so the view never scrolls into blank space.
    void theContentEndsWhereItsDrawingEnds() {
        // The back ends at 1000 and the box at 900 + 200 = 1100. The masked picture would reach
        // 3900 and the hidden node 5000, but neither counts, so the lower bound is 870 - 1100 =
        // -230.
        View view(Owner::HomeScreen, 1000);
        auto* picture = new RectNode(200, 3000, Qt::red, view.content);
        picture->setPos(0, 900);
        auto* box = new RectNode(200, 200, Qt::black, view.content);
        box->setPos(0, 900);
        picture->setMask(box);
        auto* hidden = new RectNode(100, 5000, Qt::green, view.content);
        hidden->setVisible(false);
        const double lower = (SH - HH) - 1100;
        view.stage->pointerPress({450, 920});
        // Eight moves of 110 px take the pointer from 920 to 40, far more than the 230 the content
        // can travel.
        for (int step = 1; step <= 8; ++step) {
            view.stage->pointerMove({450.0, 920.0 - 110 * step});
            ticker.advanceFrames(1);
        }
        QCOMPARE(view.content->y(), lower);
        view.stage->pointerRelease({450, 40});
        ticker.advanceFrames(30);
        QCOMPARE(view.content->y(), lower);
    }

    // Dragging stops at 870 - 2000 = -1130, but a throw may run on to 864 - 2000 = -1136.
    void contactPageThrowsToABoundOfItsOwn() {
        const double followLower = (SH - HH) - 2000;
        View view(Owner::ContactScreen, 2000, followLower);
        // Pushing further up at the drag bound leaves the content there.
        flick(Owner::ContactScreen, view, {450, 500}, -10);
        QCOMPARE(view.content->y(), followLower);
        view.stage->pointerPress({450, 500});
        // Moving down first takes the content 20 px off the bound, so that the next move can shift
        // it by -10 and give the release a speed. No frame is needed in between, since this page
        // follows the pointer moves.
        view.stage->pointerMove({450, 520});
        view.stage->pointerMove({450, 510});
        view.stage->pointerRelease({450, 510});
        QCOMPARE(view.scroller->speed(), -10.0);
        framesUntilStill(Owner::ContactScreen, view);
        // From -1120 the throw steps by -9 to -1129 and then by -8.1, which would give -1137.1 and
        // is cut off at -1136.
        QCOMPARE(view.content->y(), 0.9 * SH - 2000);
    }

    void pauseBeforeReleaseKeepsTheSpeedOnlyWhereMovesAreFollowed_data() {
        QTest::addColumn<Owner>("owner");
        QTest::addColumn<double>("firstStep");
        // The speed is set by pointer moves, so ten idle frames leave it at 10 and the first step
        // of the throw is 10 * 0.9 = 9.
        QTest::newRow("contact page follows pointer moves") << Owner::ContactScreen << 9.0;
        // The speed is taken anew on each frame, so holding still brings it down to 0 and nothing
        // is thrown.
        QTest::newRow("taxonomy screen follows each frame") << Owner::TaxonomyScreen << 0.0;
    }
    void pauseBeforeReleaseKeepsTheSpeedOnlyWhereMovesAreFollowed() {
        QFETCH(Owner, owner);
        QFETCH(double, firstStep);
        View view(owner, 5000, -2000);
        view.stage->pointerPress({270, 500});
        view.stage->pointerMove({270, 510});
        ticker.advanceFrames(10);
        view.stage->pointerRelease({270, 510});
        ticker.advanceFrames(1);
        QCOMPARE(view.content->y(), -1990 + firstStep);
    }

    void pointerOutReleasesThePages_data() {
        QTest::addColumn<Owner>("owner");
        QTest::newRow("contact page") << Owner::ContactScreen;
        QTest::newRow("terms page") << Owner::TermsScreen;
    }
    void pointerOutReleasesThePages() {
        QFETCH(Owner, owner);
        View view(owner, 5000, -2000);
        view.stage->pointerPress({270, 500});
        view.stage->pointerMove({270, 510});
        ticker.advanceFrames(1);
        // The pointer leaving the window counts as a release, so the next frame already makes the
        // first throw step.
        view.stage->pointerLeave();
        ticker.advanceFrames(1);
        QCOMPARE(view.content->y(), -1990 + 9.0);
        // No longer following: the pointer coming back does not move the page.
        view.stage->pointerMove({270, 900});
        ticker.advanceFrames(1);
        // The second step is 9 * 0.9 = 8.1: the throw goes on as if the pointer had not come back.
        QCOMPARE(view.content->y(), -1990 + 9.0 + 8.1);
    }

    void homeScreenLeavesSidewaysGesturesToItsSliders_data() {
        QTest::addColumn<QPointF>("movement");
        QTest::addColumn<double>("homeMoved");
        QTest::addColumn<double>("sliderMoved");
        QTest::addColumn<bool>("marked");
        // The home screen gives the gesture up when the sideways part is the larger one. The
        // slider takes its horizontal part in each of the three cases.
        QTest::newRow("mostly sideways") << QPointF(-30, -10) << 0.0 << -30.0 << false;
        QTest::newRow("mostly vertical") << QPointF(-10, -30) << -30.0 << -10.0 << true;
        // With equal parts the home screen keeps the gesture, so both move.
        QTest::newRow("diagonal") << QPointF(-20, -20) << -20.0 << -20.0 << true;
    }
    void homeScreenLeavesSidewaysGesturesToItsSliders() {
        QFETCH(QPointF, movement);
        QFETCH(double, homeMoved);
        QFETCH(double, sliderMoved);
        QFETCH(bool, marked);
        View home(Owner::HomeScreen, 3000);
        auto* strip = new DisplayNode(home.content);
        strip->setY(100);
        new RectNode(2000, 200, Qt::green, strip);
        // The strip is content and press target at once and lies inside the home content, so one
        // press reaches both scrollers.
        KineticScroller slider(KineticScroller::row(Owner::VideoSlider), strip, strip);
        slider.SetupDragging();

        const QPointF press(270, 200);
        home.stage->pointerPress(press);
        home.stage->pointerMove(press + movement);
        ticker.advanceFrames(1);
        QCOMPARE(home.content->y(), homeMoved);
        QCOMPARE(strip->x(), sliderMoved);
        // The global carries the home screen's mark. The slider keeps its own, which is set in
        // each case because its movement is over 2 px.
        QCOMPARE(GlobalVarContainer::IS_DRAGGING, marked);
        QVERIFY(slider.IS_DRAGGING());

        // Given up, the home screen no longer follows, and its release throws nothing.
        home.stage->pointerMove(press + movement * 2);
        ticker.advanceFrames(1);
        QCOMPARE(home.content->y(), homeMoved * 2);
        home.stage->pointerRelease(press + movement * 2);
        ticker.advanceFrames(1);
        // One frame after the release the home content has moved on exactly when it had followed
        // the gesture; if it gave up, it is still at 0.
        QCOMPARE(home.content->y() == homeMoved * 2, homeMoved == 0);
        // The slider is thrown in each case, so it ends beyond the dragged distance.
        QVERIFY(strip->x() < sliderMoved * 2);
    }

    void homeScreenOffTheDisplayNeitherFollowsNorThrows() {
        View home(Owner::HomeScreen, 3000, -1000);
        home.stage->pointerPress({270, 500});
        home.stage->pointerMove({270, 480});
        ticker.advanceFrames(1);
        QCOMPARE(home.content->y(), -1020.0);
        // Taken off the display in the middle of a drag: the move to 400 must not be followed and
        // the release must not throw.
        home.stage->root()->removeChild(home.target);
        home.stage->pointerMove({270, 400});
        ticker.advanceFrames(1);
        home.stage->pointerRelease({270, 400});
        ticker.advanceFrames(30);
        QCOMPARE(home.content->y(), -1020.0);

        // Putting the screen back must not revive the drag or a throw left over from it.
        home.stage->root()->addChild(home.target);
        ticker.advanceFrames(30);
        QCOMPARE(home.content->y(), -1020.0);
        // Nor does a press start anything while it is off the display.
        home.stage->root()->removeChild(home.target);
        PointerEvent press(PointerEvent::MOUSE_DOWN, {270, 500});
        // Calls the handler directly, since a press on the stage would not reach a node that is
        // not on it.
        home.scroller->onStartDrag(press);
        home.stage->root()->addChild(home.target);
        home.stage->pointerMove({270, 300});
        ticker.advanceFrames(1);
        QCOMPARE(home.content->y(), -1020.0);
    }

    void stopSliderEndsAThrowAndLeavesTheMark() {
        View view(Owner::VideoScreen, 5000, -2000);
        flick(Owner::VideoScreen, view, {270, 500}, 10);
        ticker.advanceFrames(3);
        const double stopped = view.content->y();
        view.scroller->StopSlider();
        ticker.advanceFrames(10);
        QCOMPARE(view.content->y(), stopped);
        // Unlike a press, or a throw that runs out, StopSlider leaves the mark set.
        QVERIFY(view.scroller->IS_DRAGGING());

        // Torn down: presses start nothing any more.
        view.scroller->stopListeningForPresses();
        // A flick of 30 px would show clearly if a press were still heard.
        flick(Owner::VideoScreen, view, {270, 500}, 30);
        ticker.advanceFrames(10);
        QCOMPARE(view.content->y(), stopped);
    }

    void hookSeesEveryFollowAndThrowStep() {
        View view(Owner::VideoScreen, 5000, -2000);
        QList<double> seen;
        view.scroller->afterStep = [&seen](double y) { seen << y; };
        view.stage->pointerPress({270, 500});
        view.stage->pointerMove({270, 505});
        ticker.advanceFrames(1);
        view.stage->pointerMove({270, 510});
        ticker.advanceFrames(1);
        view.stage->pointerRelease({270, 510});
        const int throwSteps = framesUntilStill(Owner::VideoScreen, view);
        // Two frames of following plus the throw steps. The still frame that ends the count adds
        // no call.
        QCOMPARE(seen.size(), 2 + throwSteps);
        // The hook gets the position after the step: -2000 + 5.
        QCOMPARE(seen.first(), -1995.0);
        QCOMPARE(seen.last(), view.content->y());
    }
};

QTEST_MAIN(tst_KineticScroller)
#include "tst_KineticScroller.moc"
