/*
 * Drives the frame clock, timers, the stall watch and tweens on virtual time, so whole seconds of
 * animation are checked without waiting. The tests share one Ticker instance, which initTestCase
 * switches over before the first of them runs. Time then moves when a test calls advance or
 * advanceFrames, and due callbacks run inside that call, so checks can follow it directly. The
 * clock is not set back between tests, so they work with differences from where it stands.
 */
#include "platform/RectNode.h"
#include "platform/StallTimeout.h"
#include "platform/Ticker.h"
#include "platform/Timer.h"
#include "platform/Tween.h"

#include <QPointer>
#include <QTest>

class tst_Time : public QObject {
    Q_OBJECT
    Ticker& ticker = Ticker::instance();

private slots:
    void initTestCase() { ticker.useVirtualTime(); }

    // The count runs on through all tests, so only its growth is compared.
    void framesFollowVirtualTimeAtSixtyASecond() {
        const quint64 before = ticker.frameCount();
        ticker.advance(1000);
        QCOMPARE(ticker.frameCount() - before, quint64(60));
    }

    // A callback reads its own due time even when one advance jumps past it: the call due at 10
    // notes 10, not 29. Had cancel failed, -1 would stand between 10 and 30.
    void callsRunInTimeOrderAtTheirOwnTime() {
        QList<double> at;
        const double start = ticker.now();
        ticker.callAfter(30, [&] { at << ticker.now() - start; });
        ticker.callAfter(10, [&] { at << ticker.now() - start; });
        const auto cancelled = ticker.callAfter(20, [&] { at << -1; });
        ticker.cancel(cancelled);
        ticker.advance(29);
        QCOMPARE(at, QList<double>({10}));
        ticker.advance(1);
        QCOMPARE(at, QList<double>({10, 30}));
    }

    // Fifteen ticks of 1000 ms end at 15000. One millisecond earlier the log holds 14 entries; the
    // last one brings tick 15 and then "complete", making 16. The counter is already raised when a
    // listener reads it.
    void timerTicksItsRepeatCountThenCompletes() {
        Timer timer(1000, 15);
        QStringList log;
        timer.addEventListener(TimerEvent::TIMER, &log,
                               [&](Event&) { log << QString::number(timer.currentCount()); });
        timer.addEventListener(TimerEvent::TIMER_COMPLETE, &log, [&](Event&) { log << "complete"; });
        timer.start();
        ticker.advance(14999);
        QCOMPARE(log.size(), 14);
        ticker.advance(1);
        QCOMPARE(log.mid(13), QStringList({"14", "15", "complete"}));
        QVERIFY(!timer.running());
        ticker.advance(5000);
        QCOMPARE(log.size(), 16);
    }

    // Left alone, this timer would tick ten times in the 1000 ms.
    void timerStoppedInItsListenerTicksNoMore() {
        Timer timer(100);
        int ticks = 0;
        timer.addEventListener(TimerEvent::TIMER, &ticks, [&](Event&) {
            if (++ticks == 2)
                timer.stop();
        });
        timer.start();
        ticker.advance(1000);
        QCOMPARE(ticks, 2);
        timer.reset();
        QCOMPARE(timer.currentCount(), 0);
    }

    // heard() at 900 moves the deadline to 1900. The second advance ends at 1800, still too early,
    // and the last 100 ms complete the silence.
    void stallTimeoutCallsBackOnlyAfterAWholeSilence() {
        int stalls = 0;
        StallTimeout stall(1000, [&stalls] { ++stalls; });
        stall.start();
        ticker.advance(900);
        stall.heard();
        ticker.advance(900);
        QCOMPARE(stalls, 0);
        ticker.advance(100);
        QCOMPARE(stalls, 1);
        ticker.advance(5000);
        QCOMPARE(stalls, 1); // once

        stall.start();
        stall.stop();
        ticker.advance(5000);
        QCOMPARE(stalls, 1);
    }

    // Tween durations are in seconds, while the ticker counts milliseconds.
    void tweenEasesToItsEndValueAndCompletesOnce() {
        RectNode node(10, 10, Qt::red);
        int completed = 0;
        TweenVars vars;
        vars.to = {{"x", 100}, {"alpha", 0.5}};
        vars.onComplete = [&] { ++completed; };
        Tween::to(&node, 1.0, vars);
        ticker.advance(500);
        // A strong ease-out is nearly there at half time.
        QVERIFY(node.x() > 90 && node.x() < 100);
        // Goes 100 ms past the end, so the exact end values don't depend on a frame falling on
        // 1000.
        ticker.advance(600);
        QCOMPARE(node.x(), 100.0);
        QCOMPARE(node.alpha(), 0.5);
        QCOMPARE(completed, 1);
        QVERIFY(!Tween::isTweening(&node));
    }

    // With a linear ease the position can be worked out: halfway gives 25, and 250 ms after
    // resuming three quarters give 37.5. One frame moves y by 50/60, about 0.83, so the tolerance
    // of 1.5 allows for less than two frames.
    void delayPauseResumeAndKill() {
        RectNode node(10, 10, Qt::red);
        TweenVars vars;
        vars.to = {{"y", 50}};
        vars.delay = 1.0;
        vars.ease = QEasingCurve(QEasingCurve::Linear);
        QPointer<Tween> tween = Tween::to(&node, 1.0, vars);
        ticker.advance(1000);
        QCOMPARE(node.y(), 0.0);
        ticker.advance(500);
        QVERIFY(qAbs(node.y() - 25) < 1.5);
        tween->pause();
        ticker.advance(3000);
        QVERIFY(qAbs(node.y() - 25) < 1.5);
        tween->resume();
        ticker.advance(250);
        QVERIFY(qAbs(node.y() - 37.5) < 1.5);
        Tween::killTweensOf(&node);
        const qreal stoppedAt = node.y();
        ticker.advance(1000);
        QCOMPARE(node.y(), stoppedAt);
    }

    void autoAlphaShowsAtStartAndHidesAtZero() {
        RectNode node(10, 10, Qt::red);
        node.setAlpha(0);
        node.setVisible(false);
        TweenVars in;
        in.to = {{"alpha", 1}};
        in.autoAlpha = true;
        Tween::to(&node, 0.6, in);
        // One frame is enough, because visibility is switched on when the fade starts, not when it
        // ends.
        ticker.advanceFrames(1);
        QVERIFY(node.isVisible());
        ticker.advance(700);
        QCOMPARE(node.alpha(), 1.0);
        TweenVars out = in;
        out.to = {{"alpha", 0}};
        Tween::to(&node, 1.0, out);
        ticker.advance(1100);
        QVERIFY(!node.isVisible());
    }

    // The first fade would run from 4000 to 5000. The second is made at 2000 with the same delay,
    // so it runs from 6000 to 7000. At 6100 it has barely begun, and at 7100 it is done.
    void laterTweenTakesOverTheSameProperty() {
        RectNode node(10, 10, Qt::red);
        TweenVars first;
        first.to = {{"alpha", 0}};
        first.delay = 4;
        Tween::to(&node, 1, first);
        ticker.advance(2000);
        node.setAlpha(1);
        TweenVars second = first;
        Tween::to(&node, 1, second);
        ticker.advance(4100);
        // The first fade would have ended by now; only the second one runs.
        QVERIFY(node.alpha() > 0.5);
        ticker.advance(1000);
        QCOMPARE(node.alpha(), 0.0);
    }

    void tweenOfADestroyedTargetEndsQuietly() {
        auto* node = new RectNode(10, 10, Qt::red);
        TweenVars vars;
        vars.to = {{"x", 10}};
        bool completed = false;
        vars.onComplete = [&] { completed = true; };
        Tween::to(node, 1, vars);
        delete node;
        ticker.advance(2000);
        QVERIFY(!completed);
    }

    // Also when no frame comes any more, as when the clock stops with the target's window.
    void tweenEndsWithItsTargetWithoutAFrame_data() {
        QTest::addColumn<double>("delay");
        QTest::newRow("waiting for its delay") << 4.0;
        QTest::newRow("running") << 0.0;
    }
    void tweenEndsWithItsTargetWithoutAFrame() {
        QFETCH(double, delay);
        auto* node = new RectNode(10, 10, Qt::red);
        TweenVars vars;
        vars.to = {{"alpha", 0}};
        vars.delay = delay;
        // QPointer turns null only when the tween object itself is gone, so this shows deletion
        // and not just a stop.
        QPointer<Tween> tween = Tween::to(node, 1, vars);
        ticker.advanceFrames(1);
        delete node;
        QVERIFY(tween.isNull());
    }

    void targetDestroyedByItsOwnTweenEndsTheTweenSafely() {
        auto* node = new RectNode(10, 10, Qt::red);
        TweenVars vars;
        vars.to = {{"x", 10}};
        int updates = 0;
        // The target goes away in the middle of its tween's own update. A second update would
        // delete it twice, hence the three frames and the count of one.
        vars.onUpdate = [&] {
            ++updates;
            delete node;
        };
        QPointer<Tween> tween = Tween::to(node, 1, vars);
        ticker.advanceFrames(3);
        QCOMPARE(updates, 1);
        // No event loop runs here, so a deletion put off with deleteLater has to be delivered by
        // hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(tween.isNull());
    }
};

QTEST_MAIN(tst_Time)
#include "tst_Time.moc"
