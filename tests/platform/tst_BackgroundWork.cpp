#include "platform/BackgroundWork.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QSemaphore>
#include <QStringList>
#include <QTest>
#include <QThread>
#include <atomic>
#include <memory>

Q_DECLARE_METATYPE(BackgroundWork::Lane)

namespace {
using Lane = BackgroundWork::Lane;

// Long enough for any machine to have started the other piece, were it free to.
constexpr int STARTED_MS = 200;
// A firm wait that still ends a test that went wrong instead of hanging it.
constexpr int STUCK_MS = 30000;

// A list that the work adds to from its thread.
struct SharedLog {
    QMutex mutex;
    QStringList entries;
    void add(const QString& entry) {
        const QMutexLocker lock(&mutex);
        entries << entry;
    }
    QStringList read() {
        const QMutexLocker lock(&mutex);
        return entries;
    }
};

// Once the answers of every piece asked before it on the file lane have come, this one's comes.
void waitForTheFileLane() {
    QObject context;
    bool reached = false;
    BackgroundWork::run(
        Lane::Files, &context, [] {}, [&] { reached = true; });
    QTRY_VERIFY_WITH_TIMEOUT(reached, STUCK_MS);
}

// Every piece on the lane has ended and every answer it posted has been handed out.
void waitForTheLane(Lane lane) {
    BackgroundWork::waitForDone(lane);
    QCoreApplication::sendPostedEvents();
}
} // namespace

class tst_BackgroundWork : public QObject {
    Q_OBJECT
    // Lives until the test object goes, before the application object: its work is still running then.
    QObject m_untilExit;

private slots:
    void fileLaneRunsOnePieceAtATimeInTheOrderAsked() {
        QObject context;
        SharedLog work;
        QStringList answers;
        QSemaphore secondStarted;
        bool returned = false;
        bool overlapped = true;
        BackgroundWork::run(
            Lane::Files, &context,
            [&] {
                work.add("0");
                return secondStarted.tryAcquire(1, STARTED_MS);
            },
            [&](bool secondRanAlongside) {
                QVERIFY2(returned, "answered during the call");
                overlapped = secondRanAlongside;
                answers << "0";
            });
        for (int i = 1; i < 20; ++i)
            BackgroundWork::run(
                Lane::Files, &context,
                [&, i] {
                    if (i == 1)
                        secondStarted.release();
                    work.add(QString::number(i));
                    return QThread::currentThread();
                },
                [&, i](QThread* ranOn) {
                    QCOMPARE(QThread::currentThread(), context.thread());
                    QVERIFY(ranOn != context.thread());
                    answers << QString::number(i);
                });
        returned = true;

        QTRY_COMPARE_WITH_TIMEOUT(answers.size(), 20, STUCK_MS);
        QVERIFY(!overlapped);
        QStringList inOrder;
        for (int i = 0; i < 20; ++i)
            inOrder << QString::number(i);
        QCOMPARE(work.read(), inOrder);
        QCOMPARE(answers, inOrder);
    }

    void parallelLanesRunSideBySideAndAnswerAsTheWorkFinishes_data() {
        QTest::addColumn<Lane>("lane");
        QTest::newRow("parallel") << Lane::Parallel;
        QTest::newRow("ahead") << Lane::Ahead;
    }

    void parallelLanesRunSideBySideAndAnswerAsTheWorkFinishes() {
        QFETCH(Lane, lane);
        QObject context;
        QSemaphore secondAnswered;
        QStringList answers;
        BackgroundWork::run(
            lane, &context, [&] { return secondAnswered.tryAcquire(1, STUCK_MS); },
            [&](bool waitedForTheSecond) {
                QVERIFY(waitedForTheSecond);
                answers << "first asked";
            });
        BackgroundWork::run(
            lane, &context, [] {},
            [&] {
                answers << "second asked";
                secondAnswered.release();
            });

        QTRY_COMPARE_WITH_TIMEOUT(answers.size(), 2, STUCK_MS);
        QCOMPARE(answers, QStringList({"second asked", "first asked"}));
    }

    void noAnswerOnceTheContextIsGoneThoughTheWorkEnds_data() {
        QTest::addColumn<Lane>("lane");
        QTest::newRow("files") << Lane::Files;
        QTest::newRow("parallel") << Lane::Parallel;
        QTest::newRow("ahead") << Lane::Ahead;
    }

    void noAnswerOnceTheContextIsGoneThoughTheWorkEnds() {
        QFETCH(Lane, lane);
        auto context = std::make_unique<QObject>();
        QSemaphore contextGone;
        std::atomic<bool> workEnded = false;
        bool answered = false;
        BackgroundWork::run(
            lane, context.get(),
            [&] {
                contextGone.tryAcquire(1, STUCK_MS);
                workEnded = true;
                return QByteArray(1 << 20, 'x');
            },
            [&](const QByteArray&) { answered = true; });
        context.reset();
        contextGone.release();

        if (lane == Lane::Files)
            waitForTheFileLane();
        else
            waitForTheLane(lane);
        QVERIFY(workEnded);
        QVERIFY(!answered);
    }

    // Runs last: the application object goes while this work still runs, which must neither crash
    // nor leave anything behind (the sanitized suite checks).
    void workStillRunningAtExit() {
        for (const Lane lane : {Lane::Files, Lane::Parallel, Lane::Ahead})
            BackgroundWork::run(
                lane, &m_untilExit,
                [] {
                    QSemaphore().tryAcquire(1, STARTED_MS);
                    return QByteArray(1 << 20, 'x');
                },
                [](const QByteArray&) {});
    }
};

QTEST_GUILESS_MAIN(tst_BackgroundWork)
#include "tst_BackgroundWork.moc"
