/*
 * Qt Test cases for a display tree hung under a Stage: stage membership, stacking order, size by
 * scale, pointer delivery and orientation events. The tests build small trees of nodes, drive the
 * stage through pointerPress, pointerRelease, pointerMove or changeOrientation, and compare what
 * listeners wrote to a log with the expected sequence. A node made with a parent belongs to that
 * parent, so deleting a parent takes its children along. A click needs a press and then a release
 * that both land on the same target.
 */
#include "platform/DisplayEvent.h"
#include "platform/PointerEvent.h"
#include "platform/RectNode.h"
#include "platform/Stage.h"

#include <QTest>

class tst_Stage : public QObject {
    Q_OBJECT
private slots:
    void addedAndRemovedFromStageReachEveryNodeOfTheSubtree() {
        Stage stage({400, 300});
        DisplayNode parent;
        auto* child = new RectNode(10, 10, Qt::red, &parent);
        QStringList log;
        parent.addEventListener(DisplayEvent::ADDED_TO_STAGE, &log, [&](Event&) { log << "parent+"; });
        child->addEventListener(DisplayEvent::ADDED_TO_STAGE, &log, [&](Event&) { log << "child+"; });
        child->addEventListener(DisplayEvent::REMOVED_FROM_STAGE, &log, [&](Event&) { log << "child-"; });
        stage.root()->addChild(&parent);
        QVERIFY(child->isOnStage());
        // The parent is a local that has to leave the stage for the second half: the child must
        // report being off stage although it is still attached to its own parent.
        parent.removeFromParent();
        QVERIFY(!child->isOnStage());
        QVERIFY(log.contains("parent+") && log.contains("child+") && log.contains("child-"));
    }

    void childrenStackInOrderOfAddition() {
        DisplayNode parent;
        auto* a = new DisplayNode(&parent);
        auto* b = new DisplayNode(&parent);
        QCOMPARE(parent.childAt(1), b);
        // Adding a node that is already a child moves it to the top, so a, b becomes b, a.
        // Inserting c at 0 then gives c, b, a, and the count of 3 shows that a was not entered
        // twice.
        parent.addChild(a);
        QCOMPARE(parent.childAt(1), a);
        auto* c = new DisplayNode;
        parent.addChildAt(c, 0);
        QCOMPARE(parent.childAt(0), c);
        QCOMPARE(parent.numChildren(), 3);
    }

    void sizeFollowsScale() {
        RectNode rect(100, 50, Qt::red);
        // Width is set through the scale: 200 over a natural 100 gives scaleX 2, while the height
        // stays at 50.
        rect.setWidth(200);
        QCOMPARE(rect.scaleX(), 2.0);
        QCOMPARE(rect.width(), 200.0);
        QCOMPARE(rect.height(), 50.0);
    }

    void pointerGoesToTopmostNodeAndBubbles() {
        Stage stage({400, 300});
        auto* button = new DisplayNode(stage.root());
        auto* face = new RectNode(100, 100, Qt::red, button);
        auto* hidden = new RectNode(100, 100, Qt::blue, stage.root());
        hidden->setAlpha(0); // still takes the pointer
        QCOMPARE(stage.hitTarget({50, 50}), hidden);
        hidden->setVisible(false);
        QCOMPARE(stage.hitTarget({50, 50}), face);
        // With mouseChildren off, a hit on face is credited to button. With face itself disabled
        // and mouseChildren on again, the hit still climbs to button.
        button->setMouseChildren(false);
        QCOMPARE(stage.hitTarget({50, 50}), button);
        face->setMouseEnabled(false);
        button->setMouseChildren(true);
        QCOMPARE(stage.hitTarget({50, 50}), button);
        // With both flags off, glass lets the pointer through to button beneath. With
        // mouseChildren on but the node itself disabled, it blocks: the result is null, not
        // button. It is deleted so that the presses below reach button.
        auto* glass = new RectNode(100, 100, Qt::green, stage.root());
        glass->setMouseEnabled(false);
        glass->setMouseChildren(false);
        QCOMPARE(stage.hitTarget({50, 50}), button);
        glass->setMouseChildren(true);
        QCOMPARE(stage.hitTarget({50, 50}), nullptr);
        delete glass;

        QStringList log;
        button->addEventListener(PointerEvent::CLICK, &log, [&](Event&) { log << "click"; });
        stage.addEventListener(PointerEvent::MOUSE_UP, &log, [&](Event&) { log << "stage up"; });
        stage.pointerPress({50, 50});
        stage.pointerRelease({60, 60});
        stage.pointerPress({50, 50});
        stage.pointerRelease({300, 200});
        // The first release, at 60,60, is still on button, so the stage hears the release and then
        // button hears the click. The second, at 300,200, is off the 100 x 100 area and gives no
        // click.
        QCOMPARE(log, QStringList({"stage up", "click", "stage up"}));
    }

    // A tap may tear down the screen it lands on: the nodes it passed through are not reached again,
    // a release that destroys its target makes no tap, and a pointer leaving a node may destroy the
    // one it moves onto.
    void listenersMayDestroyTheNodesTheyHear() {
        Stage stage({400, 300});
        QStringList log;
        stage.root()->addEventListener(PointerEvent::CLICK, &log, [&](Event& e) {
            log << QString("root heard the tap, target %1").arg(e.target() ? "left" : "gone");
        });
        auto* screen = new DisplayNode(stage.root());
        auto* tile = new RectNode(100, 100, Qt::red, screen);
        tile->addEventListener(PointerEvent::CLICK, &log, [&](Event&) {
            log << "tile";
            // Deletes the tile whose listener is running, along with its parent. Delivery must
            // skip screen, still reach root, and hand root a null target.
            delete screen;
        });
        screen->addEventListener(PointerEvent::CLICK, &log, [&](Event&) { log << "screen"; });
        stage.pointerPress({50, 50});
        stage.pointerRelease({50, 50});
        QCOMPARE(log, QStringList({"tile", "root heard the tap, target gone"}));

        log.clear();
        screen = new DisplayNode(stage.root());
        tile = new RectNode(100, 100, Qt::red, screen);
        tile->addEventListener(PointerEvent::MOUSE_UP, &log, [&](Event&) { delete screen; });
        stage.pointerPress({50, 50});
        stage.pointerRelease({50, 50});
        QVERIFY(log.isEmpty());

        auto* left = new RectNode(100, 100, Qt::red, stage.root());
        auto* right = new RectNode(100, 100, Qt::blue, stage.root());
        right->setX(200);
        left->addEventListener(PointerEvent::MOUSE_OUT, &log, [&](Event&) {
            log << "out";
            delete right;
        });
        right->addEventListener(PointerEvent::MOUSE_MOVE, &log, [&](Event&) { log << "moved onto right"; });
        stage.pointerMove({50, 50});
        // The move leaves left first, and that listener deletes right before right is told of the
        // pointer, so the log holds just "out".
        stage.pointerMove({250, 50});
        QCOMPARE(log, QStringList{"out"});
        QVERIFY(!stage.hitTarget({250, 50}));
    }

    void anOrientationChangeIsToldWithTheNewOrientation() {
        Stage stage({300, 200});
        QCOMPARE(stage.deviceOrientation(), Stage::Orientation::Default);
        QList<Stage::Orientation> heard;
        // The listener reads the orientation from the stage, so the stage must store the new value
        // before it sends the event.
        stage.addEventListener(DisplayEvent::ORIENTATION_CHANGE, &heard,
                               [&](Event&) { heard << stage.deviceOrientation(); });
        stage.changeOrientation(Stage::Orientation::RotatedLeft);
        stage.changeOrientation(Stage::Orientation::Unknown);
        QCOMPARE(heard, QList({Stage::Orientation::RotatedLeft, Stage::Orientation::Unknown}));
    }
};

QTEST_MAIN(tst_Stage)
#include "tst_Stage.moc"
