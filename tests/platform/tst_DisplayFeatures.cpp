/*
 * Checks what display nodes draw and how they meet the pointer: masks, tints, cached bitmaps,
 * images drawn off the stage, dragging, the hand cursor and sizes. Pictures come from rendering
 * the stage's scene into an image, from the shown window, or from a snapshot that needs no stage,
 * and are compared at chosen pixels inside and outside the shapes. Where it matters whether
 * something was drawn again, CountingRect counts its paint calls. The tests share no state; each
 * builds its own stage or nodes.
 */
#include "ShownWindow.h"
#include "platform/FontLibrary.h"
#include "platform/PointerEvent.h"
#include "platform/RectNode.h"
#include "platform/Stage.h"
#include "platform/StageView.h"
#include "platform/TextField.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>

namespace {
// Used as both source and target when rendering, so one scene unit is one pixel and pixelColor(x,
// y) reads scene point (x, y). Stages smaller than this are still rendered into an image of 200 by
// 200.
const QRectF WORLD(0, 0, 200, 200);

QImage renderScene(Stage& stage) {
    QImage image(WORLD.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    // A new image has undefined contents. Starting transparent makes each pixel that no node
    // covers read as NONE.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    stage.scene()->render(&painter, WORLD, WORLD);
    return image;
}

// The tree under world drawn by the stage's scene, or drawn into an image off the stage.
QImage draw(Stage& stage, DisplayNode* world, bool offStage) {
    if (offStage)
        return DisplayNode::snapshot(world, WORLD);
    // The first call puts the tree on the stage and later calls find it there, so a test can
    // change the tree and draw again.
    if (!world->isOnStage())
        stage.root()->addChild(world);
    return renderScene(stage);
}

// Blending and premultiplied storage round: half of 255 is 127.5 and may come out as 127 or 128.
// Each channel, alpha included, may therefore differ by 2.
bool near(QColor actual, QColor expected) {
    const int tolerance = 2;
    return std::abs(actual.red() - expected.red()) <= tolerance &&
           std::abs(actual.green() - expected.green()) <= tolerance &&
           std::abs(actual.blue() - expected.blue()) <= tolerance &&
           std::abs(actual.alpha() - expected.alpha()) <= tolerance;
}

// A macro, so that a failure is reported at the line of the test and leaves the test function.
// Both arguments occur twice in it, so an expression passed here may be evaluated more than once.
#define QCOMPARE_COLOR(actual, expected)                                                                     \
    QVERIFY2(near(actual, expected),                                                                         \
             qPrintable(QStringLiteral("%1 is not %2")                                                       \
                            .arg(actual.name(QColor::HexArgb), QColor(expected).name(QColor::HexArgb))))

// What a pixel without any drawing reads as in a rendered image or a snapshot; the shown window
// has black there instead.
const QColor NONE(0, 0, 0, 0);

RectNode* rectAt(qreal width, qreal height, QColor color, DisplayNode* parent, QPointF pos) {
    auto* rect = new RectNode(width, height, color, parent);
    rect->setPos(pos);
    return rect;
}

// Tells a node that is painted again from one whose kept bitmap is reused, which the picture alone
// cannot show.
class CountingRect : public RectNode {
public:
    using RectNode::RectNode;
    int paints = 0;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override {
        ++paints;
        RectNode::paint(painter, option, widget);
    }
};

// Sent straight to the viewport, so the real mouse pointer is not involved.
void sendMove(StageView* view, QPoint pos) {
    QMouseEvent move(QEvent::MouseMove, pos, view->viewport()->mapToGlobal(pos), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &move);
}
} // namespace

class tst_DisplayFeatures : public QObject {
    Q_OBJECT
private slots:
    // Runs a test once through the scene and once through a snapshot, as both must give the same
    // picture. The _data slots of such tests call it.
    void bothWays_data() {
        QTest::addColumn<bool>("offStage");
        QTest::newRow("on the stage") << false;
        QTest::newRow("off the stage") << true;
    }

    void maskClipsTheNodeAndFollowsTheMask_data() { bothWays_data(); }
    void maskClipsTheNodeAndFollowsTheMask() {
        QFETCH(bool, offStage);
        Stage stage({200, 200});
        // Declared after the stage and so destroyed before it, which matters because draw() may
        // make this local object a child of the stage's root.
        DisplayNode world;
        auto* content = new DisplayNode(&world);
        content->setPos(20, 20);
        new RectNode(100, 100, Qt::red, content); // window 20..120
        auto* mask = new RectNode(40, 40, Qt::blue, &world);
        mask->setPos(100, 100);
        content->setMask(mask);
        QVERIFY(mask->isMask());

        QImage image = draw(stage, &world, offStage);
        // The content covers 20..120 and the mask 100..140, so only 100..120 is left to see. Point
        // 110 lies in both, 60 only in the content and 130 only in the mask.
        QCOMPARE_COLOR(image.pixelColor(110, 110), QColor(Qt::red));
        QCOMPARE_COLOR(image.pixelColor(60, 60), NONE);   // the content outside the mask
        QCOMPARE_COLOR(image.pixelColor(130, 130), NONE); // the mask itself is not drawn

        // The mask now covers 30..70, which takes in 40 and leaves out 110.
        mask->setPos(30, 30);
        image = draw(stage, &world, offStage);
        QCOMPARE_COLOR(image.pixelColor(40, 40), QColor(Qt::red));
        QCOMPARE_COLOR(image.pixelColor(110, 110), NONE);

        // A change of size counts as well as a move: the mask now reaches from 30 to 130, so 110
        // shows again.
        mask->setSize(100, 100);
        image = draw(stage, &world, offStage);
        QCOMPARE_COLOR(image.pixelColor(110, 110), QColor(Qt::red));

        // Without its role the mask is an ordinary node again. It covers 30..130 and was added
        // after the content, so it hides the red at 60 but not at 25.
        content->setMask(nullptr);
        QVERIFY(!mask->isMask());
        image = draw(stage, &world, offStage);
        QCOMPARE_COLOR(image.pixelColor(25, 25), QColor(Qt::red));
        QCOMPARE_COLOR(image.pixelColor(60, 60), QColor(Qt::blue)); // drawn again, on top
    }

    void maskIsTheDrawnAreaOfItsSubtreeMappedIntoTheNode_data() { bothWays_data(); }
    void maskIsTheDrawnAreaOfItsSubtreeMappedIntoTheNode() {
        QFETCH(bool, offStage);
        Stage stage({200, 200});
        DisplayNode world;
        auto* content = new DisplayNode(&world);
        content->setPos(10, 10);
        content->setScaleXY(2);
        new RectNode(50, 50, Qt::red, content); // window 10..110
        auto* mask = new DisplayNode(content);
        // The mask sits inside the node it masks, so the node's position and scale apply to it
        // too: its left edge is at 10 + 2 * 5 = 20 in the window.
        mask->setPos(5, 5);
        new RectNode(10, 10, Qt::white, mask);                       // window 20..40
        rectAt(10, 10, Qt::white, mask, {20, 0});                    // window 60..80
        rectAt(10, 10, Qt::white, mask, {0, 20})->setVisible(false); // does not count
        content->setMask(mask);

        const QImage image = draw(stage, &world, offStage);
        QCOMPARE_COLOR(image.pixelColor(30, 30), QColor(Qt::red));
        QCOMPARE_COLOR(image.pixelColor(70, 30), QColor(Qt::red));
        // Point 50 lies in the gap between the two visible parts, 20..40 and 60..80. The mask is
        // the area its children draw, not the rectangle around them.
        QCOMPARE_COLOR(image.pixelColor(50, 30), NONE);
        // The hidden child would cover 20..40 across and 60..80 down; being hidden, it opens
        // nothing.
        QCOMPARE_COLOR(image.pixelColor(30, 70), NONE);
    }

    void maskedAwayPartsTakeNoPointer() {
        Stage stage({200, 200});
        auto* content = new DisplayNode(stage.root());
        content->setPos(20, 20);
        auto* face = new RectNode(100, 100, Qt::red, content);
        auto* mask = new RectNode(40, 40, Qt::blue, stage.root());
        mask->setPos(100, 100);
        content->setMask(mask);
        // The content covers 20..120 and the mask 100..140, so only their overlap can be hit.
        QCOMPARE(stage.hitTarget({110, 110}), face);
        QCOMPARE(stage.hitTarget({60, 60}), nullptr);
        QCOMPARE(stage.hitTarget({130, 130}), nullptr); // the mask, on top, takes no pointer either
        // The content now takes the pointer in place of its child, but still only where the mask
        // lets it show.
        content->setMouseChildren(false);
        QCOMPARE(stage.hitTarget({110, 110}), content);
        QCOMPARE(stage.hitTarget({60, 60}), nullptr);
        // The mask moves to 40..80, and the area that can be hit moves with it.
        mask->setPos(40, 40);
        QCOMPARE(stage.hitTarget({60, 60}), content);
        QCOMPARE(stage.hitTarget({110, 110}), nullptr);
    }

    void maskMovedLaterIsFollowedByTheWindow_data() {
        QTest::addColumn<bool>("maskInside");
        QTest::newRow("a sibling mask") << false;
        QTest::newRow("a child mask") << true;
    }
    // Looks at the shown window and not at a fresh rendering, so it also fails when a change of
    // the mask does not lead to a repaint. Both the area given up and the area gained are checked.
    void maskMovedLaterIsFollowedByTheWindow() {
        QFETCH(bool, maskInside);
        Stage stage({200, 200});
        stage.show();
        auto* content = new DisplayNode(stage.root());
        new RectNode(200, 200, Qt::red, content);
        auto* mask = new RectNode(50, 50, Qt::blue, maskInside ? content : stage.root());
        content->setMask(mask);
        QImage picture = shownWindow(stage);
        QCOMPARE_COLOR(picture.pixelColor(25, 25), QColor(Qt::red));
        QCOMPARE_COLOR(picture.pixelColor(125, 125), QColor(Qt::black));

        mask->setPos(100, 100);
        picture = shownWindow(stage);
        QCOMPARE_COLOR(picture.pixelColor(25, 25), QColor(Qt::black));
        QCOMPARE_COLOR(picture.pixelColor(125, 125), QColor(Qt::red));

        // The mask now covers 100..200 across but only 100..120 down, so the point at 190, 110
        // appears and the one at 125, 125 goes.
        mask->setSize(100, 20);
        picture = shownWindow(stage);
        QCOMPARE_COLOR(picture.pixelColor(190, 110), QColor(Qt::red));
        QCOMPARE_COLOR(picture.pixelColor(125, 125), QColor(Qt::black));
    }

    void changesOfMaskAndTintAreRepainted() {
        Stage stage({100, 100});
        stage.show();
        auto* content = new DisplayNode(stage.root());
        new RectNode(100, 100, Qt::blue, content);
        // Not a mask yet, so it is drawn as a white square over the corner. The point at 75, 75
        // lies outside it and shows the content alone.
        auto* mask = new RectNode(50, 50, Qt::white, stage.root());
        QCOMPARE_COLOR(shownWindow(stage).pixelColor(75, 75), QColor(Qt::blue));

        content->setTint(Qt::green);
        QCOMPARE_COLOR(shownWindow(stage).pixelColor(75, 75), QColor(Qt::green));
        // Half red over blue: 255 * 0.5 is about 128 in both the red and the blue channel.
        content->setTint(Qt::red, 0.5);
        QCOMPARE_COLOR(shownWindow(stage).pixelColor(75, 75), QColor(128, 0, 128));
        // The tint stays in force under the mask: the corner keeps the mixed colour, while the
        // rest falls back to the window's black.
        content->setMask(mask);
        QImage picture = shownWindow(stage);
        QCOMPARE_COLOR(picture.pixelColor(75, 75), QColor(Qt::black));
        QCOMPARE_COLOR(picture.pixelColor(25, 25), QColor(128, 0, 128));
        content->clearTint();
        QCOMPARE_COLOR(shownWindow(stage).pixelColor(25, 25), QColor(Qt::blue));
        // The former mask is drawn again, so the corner turns white while the content returns
        // around it.
        content->setMask(nullptr);
        picture = shownWindow(stage);
        QCOMPARE_COLOR(picture.pixelColor(75, 75), QColor(Qt::blue));
        QCOMPARE_COLOR(picture.pixelColor(25, 25), QColor(Qt::white));
    }

    void maskBelongsToOneNodeAndOutlivesNeither() {
        Stage stage({100, 100});
        auto* first = new RectNode(100, 100, Qt::red, stage.root());
        auto* second = new RectNode(100, 100, Qt::red, stage.root());
        auto* mask = new RectNode(10, 10, Qt::blue, stage.root());
        first->setMask(mask);
        // A mask serves one node at a time, so giving it to the second node takes it from the
        // first.
        second->setMask(mask);
        QCOMPARE(first->mask(), nullptr);
        QCOMPARE(second->mask(), mask);
        // The second node is on top but cut down to 10 by 10, so the point falls through to the
        // first, which is whole again.
        QCOMPARE(stage.hitTarget({50, 50}), first);

        // Deleting a mask clears the link in the node that used it. The second node is whole again
        // and, being on top, takes the pointer.
        delete mask;
        QCOMPARE(second->mask(), nullptr);
        QCOMPARE(stage.hitTarget({50, 50}), second);

        auto* other = new RectNode(10, 10, Qt::blue, stage.root());
        second->setMask(other);
        // In the other direction, deleting the masked node frees its mask, which then takes the
        // pointer like any other node.
        delete second;
        QVERIFY(!other->isMask());
        QCOMPARE(stage.hitTarget({5, 5}), other);
    }

    void tintPaintsVisiblePixelsKeepingAlpha_data() {
        QTest::addColumn<bool>("offStage");
        QTest::addColumn<qreal>("amount");
        QTest::addColumn<qreal>("alpha");
        QTest::addColumn<QColor>("opaque");
        QTest::addColumn<QColor>("half");
        // The tint is mixed in by its amount and the alpha stays. With red at 0.4 over blue, red
        // is 255 * 0.4 = 102 and blue 255 * 0.6 = 153. A node alpha of 0.5 then halves the alpha
        // of the pixels: 255 becomes 128, and 128 becomes 64.
        for (bool offStage : {false, true}) {
            const char* where = offStage ? "off the stage" : "on the stage";
            QTest::addRow("flat, %s", where)
                << offStage << 1.0 << 1.0 << QColor(255, 0, 0) << QColor(255, 0, 0, 128);
            QTest::addRow("0.4, %s", where)
                << offStage << 0.4 << 1.0 << QColor(102, 0, 153) << QColor(102, 0, 153, 128);
            QTest::addRow("node at alpha 0.5, %s", where)
                << offStage << 1.0 << 0.5 << QColor(255, 0, 0, 128) << QColor(255, 0, 0, 64);
        }
    }
    void tintPaintsVisiblePixelsKeepingAlpha() {
        QFETCH(bool, offStage);
        QFETCH(qreal, amount);
        QFETCH(qreal, alpha);
        QFETCH(QColor, opaque);
        QFETCH(QColor, half);
        Stage stage({200, 200});
        DisplayNode world;
        auto* icon = new DisplayNode(&world);
        // Three squares side by side: opaque, half transparent and wholly transparent. The tint
        // must not colour the third one, nor the empty space below them.
        new RectNode(20, 20, Qt::blue, icon);
        rectAt(20, 20, QColor(0, 0, 255, 128), icon, {20, 0});
        rectAt(20, 20, Qt::transparent, icon, {40, 0});
        icon->setAlpha(alpha);
        icon->setTint(Qt::red, amount);

        QImage image = draw(stage, &world, offStage);
        QCOMPARE_COLOR(image.pixelColor(10, 10), opaque);
        QCOMPARE_COLOR(image.pixelColor(30, 10), half);
        QCOMPARE_COLOR(image.pixelColor(50, 10), NONE);
        QCOMPARE_COLOR(image.pixelColor(10, 30), NONE);

        icon->clearTint();
        image = draw(stage, &world, offStage);
        // Clearing the tint brings back the blue but leaves the node's own alpha in place.
        QCOMPARE_COLOR(image.pixelColor(10, 10), QColor(0, 0, 255, qRound(255 * alpha)));
    }

    void tintAndMaskTogether() {
        Stage stage({100, 100});
        auto* content = new RectNode(100, 100, Qt::blue, stage.root());
        auto* mask = new RectNode(50, 50, Qt::white, stage.root());
        content->setMask(mask);
        content->setTint(Qt::green);
        // The tint must stay inside the mask: the point at 25, 25 is green, the one at 75, 75
        // empty.
        const QImage image = renderScene(stage);
        QCOMPARE_COLOR(image.pixelColor(25, 25), QColor(Qt::green));
        QCOMPARE_COLOR(image.pixelColor(75, 75), NONE);
    }

    void cachedNodeIsDrawnOnceUntilItChanges() {
        Stage stage({200, 200});
        auto* cached = new DisplayNode(stage.root());
        auto* face = new CountingRect(20, 20, Qt::red, cached);
        auto* plain = new DisplayNode(stage.root());
        // The same rectangle without a cache. Its count goes up with each rendering, which proves
        // that the scene really was drawn and that the count of 1 comes from the bitmap.
        auto* control = new CountingRect(20, 20, Qt::red, plain);
        plain->setPos(100, 100);
        cached->setCacheAsBitmap(true);

        renderScene(stage);
        QImage image = renderScene(stage);
        QCOMPARE(face->paints, 1);
        QCOMPARE(control->paints, 2);

        // Moving the node reuses the bitmap at the new place: the rectangle now covers 50..70, and
        // its old place is empty.
        cached->setPos(50, 0);
        image = renderScene(stage);
        QCOMPARE(face->paints, 1);
        QCOMPARE_COLOR(image.pixelColor(60, 10), QColor(Qt::red));
        QCOMPARE_COLOR(image.pixelColor(10, 10), NONE);

        // A change inside the node makes the bitmap out of date, so it is drawn once more.
        face->setColor(Qt::green);
        QCoreApplication::processEvents();
        image = renderScene(stage);
        QCOMPARE(face->paints, 2);
        QCOMPARE_COLOR(image.pixelColor(60, 10), QColor(Qt::green));

        cached->setScaleXY(2); // drawn again at the new resolution
        image = renderScene(stage);
        QCOMPARE(face->paints, 3);
        // At twice the scale the rectangle covers 50..90 across and 0..40 down, so this point
        // shows it only if the larger size was drawn.
        QCOMPARE_COLOR(image.pixelColor(85, 35), QColor(Qt::green));

        cached->setCacheAsBitmap(false);
        renderScene(stage);
        renderScene(stage);
        // Three paintings so far, and one more for each of the two renderings without a cache.
        QCOMPARE(face->paints, 5);
    }

    // More cached pixels than a shared picture cache holds by default (10 MB): each is kept all the same.
    void manyLargeCachedNodesAreEachDrawnOnce() {
        // Each node takes 200 * 200 pixels of 4 bytes, 160000 bytes, so 80 of them need 12.8
        // million bytes. If bitmaps were pushed out by later ones, the second rendering would
        // raise some of the counts to 2.
        Stage stage({200, 200});
        QList<CountingRect*> faces;
        for (int i = 0; i < 80; ++i) {
            auto* cached = new DisplayNode(stage.root());
            faces << new CountingRect(200, 200, QColor::fromHsv(i * 4, 255, 255, 128), cached);
            cached->setCacheAsBitmap(true);
        }
        renderScene(stage);
        // Moves one node, so the second rendering differs from the first while the bitmaps stay
        // usable.
        faces.last()->parentNode()->setY(50);
        renderScene(stage);
        for (const auto* face : faces)
            QCOMPARE(face->paints, 1);
    }

    // The changed nodes lie one or two levels below the cached one. Each kind of change there, to
    // position, alpha, children, visibility or tint, must reach the bitmap without a call on the
    // cached node itself.
    void cachedNodeFollowsChangesDeepInside() {
        Stage stage({100, 100});
        auto* cached = new DisplayNode(stage.root());
        auto* holder = new DisplayNode(cached);
        auto* face = new RectNode(20, 20, Qt::red, holder);
        cached->setCacheAsBitmap(true);
        renderScene(stage);

        face->setPos(40, 0);
        // The rectangle now covers 40..60, which leaves the corner free for the blue child added
        // below.
        QCOMPARE_COLOR(renderScene(stage).pixelColor(50, 10), QColor(Qt::red));
        holder->setAlpha(0.5);
        QCOMPARE_COLOR(renderScene(stage).pixelColor(50, 10), QColor(255, 0, 0, 128));
        new RectNode(10, 10, Qt::blue, holder);
        QCOMPARE_COLOR(renderScene(stage).pixelColor(5, 5), QColor(0, 0, 255, 128));
        face->setVisible(false);
        QCOMPARE_COLOR(renderScene(stage).pixelColor(50, 10), NONE);
        holder->setTint(Qt::green);
        // The new child gets the holder's tint and its alpha of 0.5: full green at alpha 128.
        QCOMPARE_COLOR(renderScene(stage).pixelColor(5, 5), QColor(0, 255, 0, 128));
    }

    // Over a known opaque backdrop, a cached node shows exactly what it shows uncached, its text's edges
    // included, and leaves what lies outside its drawn part (transparent children too) as it was.
    void cachedNodeOverItsBackdropDrawsAsTheWindowDoes() {
        Stage stage({200, 200});
        new RectNode(200, 200, Qt::white, stage.root());
        rectAt(100, 40, Qt::blue, stage.root(), {10.5, 60.25});
        auto* tile = new DisplayNode(stage.root());
        // Positions at fractions of a pixel give blended edges, where a bitmap drawn or placed
        // slightly differently would show up in the comparison.
        tile->setPos(10.5, 10.25);
        auto* picture = rectAt(100, 90, Qt::red, tile, {0, 0});
        auto* box = rectAt(100, 30, Qt::black, tile, {0, 0});
        // Cuts the picture from 90 down to 30 units high. The part cut away would reach over the
        // blue rectangle, so it must not count as drawn.
        picture->setMask(box);
        auto* field = new TextField(tile);
        field->setDefaultFormat({FontLibrary::DEFAULT_FAMILY, 13, QColor(Qt::black)});
        field->setAutoSize(TextField::AutoSize::Left);
        field->setY(32);
        field->setText("Rock & Roll Nights");
        // Drawn wholly transparent, a child over the blue adds nothing to the drawn part.
        rectAt(100, 40, Qt::green, tile, {0, 50})->setAlpha(0);
        auto opaqueScene = [&stage] {
            QImage image(WORLD.size().toSize(), QImage::Format_RGB32);
            QPainter painter(&image);
            // Uses the view's own hints, so edges and text are smoothed as in the window. The
            // white rectangle covers the whole image, which is why it needs no fill beforehand.
            painter.setRenderHints(stage.view()->renderHints());
            stage.scene()->render(&painter, WORLD, WORLD);
            return image;
        };
        const QImage uncached = opaqueScene();

        tile->setCacheAsBitmap(true, Qt::white);
        // The first rendering makes the bitmap, so that the comparison below is with one drawn
        // from the kept bitmap. It has to match pixel for pixel, without a tolerance.
        opaqueScene();
        QCOMPARE(opaqueScene(), uncached);
        field->setText("Rock & Roll Days");
        // This point lies in the blue rectangle, which begins at 60.25. If the backdrop's white
        // were painted over everything the tile's children span, it would be white here.
        QCOMPARE(opaqueScene().pixelColor(60, 80), QColor(Qt::blue));
        tile->setCacheAsBitmap(false);
        // Turning the cache off also forgets the backdrop colour.
        QCOMPARE(tile->cacheBackdrop(), QColor());
    }

    // A masked, cached or tinted node wholly off the picture is not drawn at all, and the picture is the
    // one without it; one that reaches into it by a fraction of a pixel is drawn.
    void nodesWithEffectsAreDrawnOnlyWhereThePictureShowsThem_data() {
        QTest::addColumn<bool>("inTheWindow");
        QTest::newRow("the window") << true;
        QTest::newRow("an image") << false;
    }
    void nodesWithEffectsAreDrawnOnlyWhereThePictureShowsThem() {
        QFETCH(bool, inTheWindow);
        Stage stage({200, 200});
        stage.show();
        // The same checks for both ways of drawing, as the window and an image may limit the drawn
        // area differently.
        const auto picture = [&] { return inTheWindow ? shownWindow(stage) : renderScene(stage); };
        // The nodes are 20 wide and high, so one at -19.5 reaches half a pixel into the picture
        // and one at 199.5 starts half a pixel before its end. Those in the second list miss the
        // picture on every side by at least 5.
        const QList<QPointF> reaching{{-19.5, 20}, {199.5, 60}, {60, -19.75}, {100, 199.5}, {-19.5, -19.5}};
        const QList<QPointF> outside{{-25, 20}, {205, 60}, {60, -40}, {100, 300}, {-600, -600}};
        QList<DisplayNode*> nodes;
        QList<CountingRect*> faces;
        for (const QPointF& at : reaching + outside) {
            auto* node = new DisplayNode(stage.root());
            node->setPos(at);
            faces << new CountingRect(20, 20, QColor::fromHsv(nodes.size() * 30, 255, 255), node);
            // The index decides the effect, in turn mask, cache and tint, so both lists contain
            // all three.
            if (nodes.size() % 3 == 0)
                node->setMask(new RectNode(20, 20, Qt::white, node));
            else if (nodes.size() % 3 == 1)
                node->setCacheAsBitmap(true);
            else
                node->setTint(Qt::white, 0.5);
            nodes << node;
        }
        for (qsizetype i = reaching.size(); i < nodes.size(); ++i)
            nodes[i]->setVisible(false);
        // Taken with the outside nodes hidden, as the reference for the picture in which they are
        // visible but out of view.
        const QImage withoutTheOutside = picture();
        for (qsizetype i = reaching.size(); i < nodes.size(); ++i)
            nodes[i]->setVisible(true);

        QCOMPARE(picture(), withoutTheOutside);
        // The nodes that reach in come first in the list, so the index tells which ones must have
        // been painted. The others must still be at 0 after both pictures.
        for (qsizetype i = 0; i < nodes.size(); ++i)
            QCOMPARE(faces[i]->paints > 0, i < reaching.size());

        // A node skipped until now must be drawn once it comes into view. The last one has index 9
        // and so a mask of its own size, which leaves its colour unchanged for the comparison.
        nodes.last()->setPos(150, 150);
        QCOMPARE_COLOR(picture().pixelColor(160, 160), faces.last()->color());
        QVERIFY(faces.last()->paints > 0);
    }

    // A bitmap covers only its own pixels: one that ends where the window begins is not made, one kept
    // and moved by a fraction of a pixel is drawn wherever it still covers a pixel of the window.
    void bitmapsAreDrawnOnlyWhereTheirPixelsShow() {
        Stage stage({200, 200});
        stage.show();
        // Each node ends or begins exactly on an edge of the window: 200 is just past the last
        // pixel, 199, and -20 plus a width of 20 ends at 0.
        const QList<QPointF> touching{{200, 60}, {-20, 60}, {60, 200}, {60, -20}};
        QList<DisplayNode*> nodes;
        QList<CountingRect*> faces;
        for (const QPointF& at : touching) {
            auto* node = new DisplayNode(stage.root());
            node->setPos(at);
            nodes << node;
            faces << new CountingRect(20, 20, Qt::red, node);
            // The size is read after adding, so the first and third nodes are tinted and the
            // second and fourth cached. The last one, used below, is therefore cached.
            if (faces.size() % 2 == 0)
                node->setCacheAsBitmap(true);
            else
                node->setTint(Qt::white, 0.5);
        }
        const QImage picture = shownWindow(stage);
        for (const CountingRect* face : faces)
            QCOMPARE(face->paints, 0);
        QCOMPARE_COLOR(picture.pixelColor(199, 70), QColor(Qt::black));

        // Kept at a fraction of 0.9, then moved so that it is shown from pixel 199 on.
        DisplayNode* kept = nodes.last();
        kept->setPos(10.9, 60);
        QCOMPARE_COLOR(shownWindow(stage).pixelColor(15, 70), QColor(Qt::red));
        const int made = faces.last()->paints;
        // The move is 200.3 - 10.9 = 189.4, which takes the bitmap's first pixel from 10 to 199.4.
        // The node itself now starts beyond the window, yet its bitmap still covers pixel 199, so
        // deciding by the node's bounds alone would leave it out.
        kept->setPos(200.3, 60);
        QVERIFY(shownWindow(stage).pixelColor(199, 70) != QColor(Qt::black));
        // The count has not changed, so what shows is the kept bitmap and not a new drawing.
        QCOMPARE(faces.last()->paints, made);
    }

    void drawToImageDrawsTheSubtreeFromItsContentBounds() {
        DisplayNode node; // on no scene at all
        // The position, alpha and visibility of the node itself must not affect the image; those
        // of its children do.
        node.setPos(500, 500);
        node.setAlpha(0.3);
        node.setVisible(false);
        rectAt(10, 10, Qt::red, &node, {-10, -5});
        auto* faded = new RectNode(10, 10, Qt::green, &node);
        faded->setAlpha(0.5);
        rectAt(3, 3, Qt::blue, &node, {2, 2})->setVisible(false);

        const QImage image = node.drawToImage(2);
        // The children span -10..10 across and -5..10 down, that is 20 by 15, and the scale of 2
        // makes it 40 by 30.
        QCOMPARE(image.size(), QSize(40, 30));
        QCOMPARE(image.format(), QImage::Format_ARGB32_Premultiplied);
        // Image pixels count from the top left of the content: pixel 1 is 1 / 2 - 10, about -9.5
        // across, inside the red child.
        QCOMPARE_COLOR(image.pixelColor(1, 1), QColor(Qt::red));
        QCOMPARE_COLOR(image.pixelColor(30, 20), QColor(0, 255, 0, 128));
        // Pixel 26, 16 is the point 3, 3 of the node, inside the hidden blue child, so the green
        // must show there unchanged.
        QCOMPARE_COLOR(image.pixelColor(26, 16), QColor(0, 255, 0, 128));
        QCOMPARE_COLOR(image.pixelColor(30, 2), NONE);

        // The rectangle is in the node's own coordinates, so pixel 2, 2 is the point -3, 2 in the
        // red child and pixel 7, 2 is the point 2, 2 in the green one.
        const QImage part = DisplayNode::snapshot(&node, QRectF(-5, 0, 10, 10));
        QCOMPARE(part.size(), QSize(10, 10));
        QCOMPARE_COLOR(part.pixelColor(2, 2), QColor(Qt::red));
        QCOMPARE_COLOR(part.pixelColor(7, 2), QColor(0, 255, 0, 128));

        // No content and no node both give a null image.
        QVERIFY(DisplayNode().drawToImage().isNull());
        QVERIFY(DisplayNode::snapshot(nullptr, QRectF(0, 0, 10, 10)).isNull());
    }

    void dragFollowsThePointerWithinBounds_data() {
        QTest::addColumn<bool>("lockCenter");
        QTest::addColumn<QPointF>("pointer");
        QTest::addColumn<QPointF>("position");
        // The press at 115, 65 is 15, 15 in the track, so the thumb at 10, 10 is held 5 from its
        // corner. A pointer at 135, 85 is 35, 35 in the track, less 5 gives 30, 30.
        QTest::newRow("keeps the offset") << false << QPointF(135, 85) << QPointF(30, 30);
        QTest::newRow("stops at left and top") << false << QPointF(-100, -100) << QPointF(0, 0);
        QTest::newRow("stops at right and bottom") << false << QPointF(1000, 1000) << QPointF(200, 100);
        QTest::newRow("origin on the pointer") << true << QPointF(160, 90) << QPointF(60, 40);
        // The pointer is at -10, 450 in the track, and the bounds bring it to 0, 100.
        QTest::newRow("origin on the pointer, clamped") << true << QPointF(90, 500) << QPointF(0, 100);
    }
    void dragFollowsThePointerWithinBounds() {
        QFETCH(bool, lockCenter);
        QFETCH(QPointF, pointer);
        QFETCH(QPointF, position);
        Stage stage({400, 300});
        auto* track = new DisplayNode(stage.root());
        track->setPos(100, 50);
        auto* thumb = new RectNode(20, 20, Qt::red, track);
        thumb->setPos(10, 10);
        // The drag starts from within the press, so the pointer's position at that moment sets the
        // offset to keep.
        thumb->addEventListener(PointerEvent::MOUSE_DOWN, &stage,
                                [&](Event&) { thumb->startDrag(QRectF(0, 0, 200, 100), lockCenter); });
        stage.pointerPress({115, 65});
        QVERIFY(thumb->isDragging());
        // With the origin locked to the pointer the thumb jumps there at once, before any move.
        if (lockCenter)
            QCOMPARE(thumb->pos(), QPointF(15, 15));

        stage.pointerMove(pointer);
        QCOMPARE(thumb->pos(), position);
        stage.pointerRelease(pointer);
        stage.pointerMove(pointer + QPointF(1, 1));
        QCOMPARE(thumb->isDragging(), true); // until stopDrag, as a release does not stop it

        thumb->stopDrag();
        const QPointF stopped = thumb->pos();
        stage.pointerMove({150, 80});
        // A stopped drag leaves the node where it was and ignores later moves.
        QCOMPARE(thumb->pos(), stopped);
    }

    void dragHearsMovesOverNodesAndOverNothing() {
        Stage stage({400, 300});
        auto* thumb = new RectNode(20, 20, Qt::red, stage.root());
        rectAt(100, 300, Qt::gray, stage.root(), {300, 0});
        stage.pointerPress({10, 10});
        thumb->startDrag(QRectF(0, 0, 400, 300));
        stage.pointerMove({200, 10}); // over nothing
        // The thumb was taken at 10, 10, so it follows 10 behind the pointer on both axes.
        QCOMPARE(thumb->pos(), QPointF(190, 0));
        stage.pointerMove({350, 10}); // over the grey node
        QCOMPARE(thumb->pos(), QPointF(340, 0));
        // Deletes the node in the middle of its drag; the move that follows must not reach it any
        // more.
        delete thumb;
        stage.pointerMove({360, 10});
    }

    void handCursorShowsOverTheNodeAndItsChildren_data() {
        QTest::addColumn<QPoint>("pointer");
        QTest::addColumn<Qt::CursorShape>("cursor");
        QTest::newRow("a child of a hand node") << QPoint(10, 10) << Qt::PointingHandCursor;
        QTest::newRow("a hit area at alpha 0") << QPoint(110, 10) << Qt::PointingHandCursor;
        QTest::newRow("a plain node") << QPoint(210, 10) << Qt::ArrowCursor;
        QTest::newRow("nothing") << QPoint(310, 10) << Qt::ArrowCursor;
    }
    void handCursorShowsOverTheNodeAndItsChildren() {
        QFETCH(QPoint, pointer);
        QFETCH(Qt::CursorShape, cursor);
        Stage stage({400, 100});
        stage.show();
        auto* button = new DisplayNode(stage.root());
        new RectNode(50, 50, Qt::red, button);
        button->setHandCursor(true);
        auto* hitArea = rectAt(50, 50, Qt::red, stage.root(), {100, 0});
        // Not visible, but still a target for the pointer, so it shows the hand as well.
        hitArea->setAlpha(0);
        hitArea->setHandCursor(true);
        rectAt(50, 50, Qt::red, stage.root(), {200, 0});

        // Begins over the button in each case, so the rows that expect an arrow also check that
        // the hand goes away again.
        sendMove(stage.view(), QPoint(10, 10));
        sendMove(stage.view(), pointer);
        QCOMPARE(stage.view()->viewport()->cursor().shape(), cursor);
    }

    void sizeIsContentBoundsTimesScale_data() {
        QTest::addColumn<QList<QRectF>>("children");
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<qreal>("widthWithFirstChildTripled");
        QTest::newRow("one child") << QList<QRectF>{{0, 0, 30, 10}} << QSizeF(30, 10) << 90.0;
        QTest::newRow("children away from the origin")
            << QList<QRectF>{{20, 0, 10, 10}, {50, 30, 10, 10}} << QSizeF(40, 40) << 40.0;
        QTest::newRow("no content") << QList<QRectF>{} << QSizeF(0, 0) << 0.0;
    }
    void sizeIsContentBoundsTimesScale() {
        QFETCH(QList<QRectF>, children);
        QFETCH(QSizeF, size);
        QFETCH(qreal, widthWithFirstChildTripled);
        DisplayNode node;
        for (const QRectF& rect : children)
            rectAt(rect.width(), rect.height(), Qt::red, &node, rect.topLeft());
        QCOMPARE(QSizeF(node.width(), node.height()), size);

        // Setting a size changes the scale: twice the width gives a scale of 2, half the height
        // one of 0.5.
        node.setWidth(size.width() * 2);
        node.setHeight(size.height() / 2);
        QCOMPARE(QSizeF(node.width(), node.height()), QSizeF(size.width() * 2, size.height() / 2));
        // Without content no scale can produce a size, so it stays at 1.
        QCOMPARE(node.scaleX(), size.isEmpty() ? 1.0 : 2.0);
        QCOMPARE(node.scaleY(), size.isEmpty() ? 1.0 : 0.5);

        if (node.numChildren() > 0) {
            node.childAt(0)->setScaleX(3);
            // The width follows the content at the scale set above: for one child, 30 * 3 = 90,
            // times 2 is 180.
            QCOMPARE(node.width(), widthWithFirstChildTripled * 2);
        }
    }
};

QTEST_MAIN(tst_DisplayFeatures)
#include "tst_DisplayFeatures.moc"
