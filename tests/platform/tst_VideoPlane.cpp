/*
 * Checks where a stream's pictures appear when shown through a stage's video plane or a VideoNode,
 * and when status events arrive. A VideoStreamDouble stands at the source: the tests push pictures
 * in with showFrame and read from frameSize what size the display asked for. The result is
 * rendered into an image and probed at single pixels. Status events come through the event loop,
 * so the tests first check that nothing has arrived and then let the loop run.
 */
#include "VideoStreamDouble.h"

#include "platform/RectNode.h"
#include "platform/Stage.h"
#include "platform/VideoNode.h"
#include "platform/VideoPlane.h"
#include "platform/VideoPlanes.h"

#include <QGraphicsScene>
#include <QPainter>
#include <QTest>

namespace {
// Source and target rectangles are equal, so a pixel of the image has the same coordinates as the
// point on the stage. The black fill shows wherever nothing is drawn.
QImage renderStage(Stage& stage) {
    QImage image(stage.stageWidth(), stage.stageHeight(), QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    stage.scene()->render(&painter, image.rect(), image.rect());
    return image;
}

QImage solid(QColor color, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return image;
}
} // namespace

class tst_VideoPlane : public QObject {
    Q_OBJECT
private slots:
    void aWindowHasOnePlaneAndNoWindowNone() {
        QVERIFY(!VideoPlanes::of(nullptr));
        Stage stage({200, 100});
        VideoPlanes* planes = VideoPlanes::of(&stage);
        QCOMPARE(planes->planes().size(), 1);
        VideoPlane* plane = planes->planes().first();
        QCOMPARE(planes->planes().first(), plane);
        QVERIFY(plane->isOnStage());
    }

    // The view port spans x 20 to 119 and y 10 to 59, and the cover x 0 to 39. So (60, 30) shows
    // the stream alone, and (150, 30) lies outside both. The null hit target at (60, 30) means the
    // plane takes no part in hit testing.
    void planeLiesBeneathTheDisplayAtItsViewPort() {
        Stage stage({200, 100});
        VideoPlane* plane = VideoPlanes::of(&stage)->planes().first();
        VideoStreamDouble stream;
        plane->attachStream(&stream);
        plane->setViewPort({20, 10, 100, 50});
        QCOMPARE(stream.frameSize, QSize(100, 50));
        stream.showFrame(solid(Qt::green, {100, 50}));
        auto* cover = new RectNode(40, 100, Qt::red);
        stage.root()->addChild(cover);

        const QImage shown = renderStage(stage);
        QCOMPARE(shown.pixelColor(10, 30), QColor(Qt::red)); // the display above the plane
        QCOMPARE(shown.pixelColor(60, 30), QColor(Qt::green));
        QCOMPARE(shown.pixelColor(150, 30), QColor(Qt::black)); // outside the view port
        QCOMPARE(stage.hitTarget({60, 30}), nullptr);
    }

    void renderStateComesThroughTheEventLoopForTheAttachedStream() {
        Stage stage({200, 100});
        VideoPlane* plane = VideoPlanes::of(&stage)->planes().first();
        QStringList states;
        plane->addEventListener(VideoPlaneEvent::RENDER_STATE, &states, [&](Event& event) {
            states << static_cast<VideoPlaneEvent&>(event).status();
        });
        VideoStreamDouble stream;
        plane->attachStream(&stream);
        QVERIFY(states.isEmpty());
        QTRY_COMPARE(states, QStringList({VideoPlane::SOFTWARE}));

        // The stream is detached again before the loop runs, so the attachment in between must
        // report nothing. Detaching also sets the requested frame size back to the invalid
        // QSize().
        plane->attachStream(nullptr);
        plane->attachStream(&stream);
        plane->attachStream(nullptr);
        QCoreApplication::processEvents();
        QCOMPARE(states.size(), 1);
        QCOMPARE(stream.frameSize, QSize());
    }

    void availabilityIsReportedAfterEachSubscription() {
        Stage stage({200, 100});
        VideoPlanes* planes = VideoPlanes::of(&stage);
        QStringList reports;
        planes->watchAvailability(&reports, [&](VideoPlaneEvent& event) { reports << event.status(); });
        QVERIFY(reports.isEmpty());
        QTRY_COMPARE(reports, QStringList({"available"}));

        int dropped = 0;
        planes->watchAvailability(&dropped, [&](VideoPlaneEvent&) { ++dropped; });
        planes->unwatchAvailability(&dropped);
        // The second subscription causes a new report for the first watcher too, although the
        // second watcher has left before the loop delivers anything.
        QTRY_COMPARE(reports.size(), 2);
        QCOMPARE(dropped, 0);
    }

    // The frame size asked of the stream includes the scale: 40 x 20 at scale 2 gives 80 x 40.
    // Placed at x 10, the view covers x 10 to 89 and y 0 to 39, with (50, 20) near its middle.
    void videoViewShowsTheAttachedStreamUntilCleared() {
        QGraphicsScene scene;
        auto* view = new VideoNode;
        scene.addItem(view);
        QCOMPARE(view->boundingRect(), QRectF(0, 0, VideoNode::DEFAULT_WIDTH, VideoNode::DEFAULT_HEIGHT));
        view->setPos(10, 0);
        view->setScaleXY(2);
        VideoStreamDouble stream;
        view->attachStream(&stream);
        view->setSize(40, 20);
        QCOMPARE(stream.frameSize, QSize(80, 40));
        stream.showFrame(solid(Qt::blue, {80, 40}));
        QImage shown(100, 50, QImage::Format_RGB32);
        // Each pass starts from black; otherwise the picture of the pass before would remain and
        // clear() would seem to do nothing. The painter ends with the lambda, before the pixels
        // are read.
        const auto render = [&] {
            shown.fill(Qt::black);
            QPainter painter(&shown);
            scene.render(&painter, shown.rect(), shown.rect());
        };
        render();
        QCOMPARE(shown.pixelColor(50, 20), QColor(Qt::blue));
        view->clear();
        render();
        QCOMPARE(shown.pixelColor(50, 20), QColor(Qt::black));
        // clear() drops the picture but not the attachment, so the next frame shows again.
        stream.showFrame(solid(Qt::blue, {80, 40}));
        render();
        QCOMPARE(shown.pixelColor(50, 20), QColor(Qt::blue));
        view->attachStream(nullptr);
        QCOMPARE(stream.frameSize, QSize());
    }
};

QTEST_MAIN(tst_VideoPlane)
#include "tst_VideoPlane.moc"
