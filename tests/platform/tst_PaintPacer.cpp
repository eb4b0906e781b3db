#include "platform/PaintPacer.h"
#include "platform/Ticker.h"

#include <QPaintEvent>
#include <QPainter>
#include <QTest>
#include <QWidget>

namespace {
// A window that counts its paints and keeps the area of the last.
class CountingWindow : public QWidget {
public:
    int paints = 0;
    QRegion lastPainted;

protected:
    void paintEvent(QPaintEvent* event) override {
        ++paints;
        lastPainted = event->region();
        QPainter(this).fillRect(event->rect(), Qt::white);
    }
};
} // namespace

class tst_PaintPacer : public QObject {
    Q_OBJECT
    Ticker& ticker = Ticker::instance();

    // Lets the window take every event posted to it, as the event loop would between two frames.
    static void settle() {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    void showPaced(CountingWindow& window) {
        window.resize(40, 30);
        new PaintPacer(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        ticker.advanceFrames(1);
        settle();
        window.paints = 0;
    }

private slots:
    void initTestCase() { ticker.useVirtualTime(); }

    void theFirstChangeOfAFrameIsPaintedAtOnce() {
        CountingWindow window;
        showPaced(window);
        window.update();
        settle();
        QCOMPARE(window.paints, 1);
    }

    void laterChangesOfTheFrameArePaintedTogetherWithTheNext() {
        CountingWindow window;
        showPaced(window);
        window.update(0, 0, 10, 10);
        settle();
        window.update(0, 20, 10, 10);
        settle();
        window.update(30, 20, 10, 10);
        settle();
        QCOMPARE(window.paints, 1);
        // Nothing is lost: the next frame draws every area held.
        ticker.advanceFrames(1);
        settle();
        QCOMPARE(window.paints, 2);
        QVERIFY(window.lastPainted.contains(QRect(0, 20, 10, 10)));
        QVERIFY(window.lastPainted.contains(QRect(30, 20, 10, 10)));
    }

    void aFrameWithNothingHeldPaintsNothing() {
        CountingWindow window;
        showPaced(window);
        window.update();
        settle();
        ticker.advanceFrames(3);
        settle();
        QCOMPARE(window.paints, 1);
        // A change after quiet frames is again painted at once.
        window.update();
        settle();
        QCOMPARE(window.paints, 2);
    }
};

QTEST_MAIN(tst_PaintPacer)
#include "tst_PaintPacer.moc"
