/*
 * Runs a Worker with a real second thread and checks message order, thread use and each way of
 * ending it. Messages posted on the main thread reach EchoTask on the worker's thread, and its
 * answers return as events through the main event loop, where Received collects them. Nothing can
 * arrive before that loop runs, so the tests post first, check that nothing came during the calls
 * where that matters, and then wait with QTRY macros.
 */
#include "platform/Worker.h"
#include "platform/WorkerEvent.h"
#include "platform/WorkerTask.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <atomic>
#include <memory>

namespace {
// Answers each message with what it saw of it, on its own thread.
class EchoTask : public WorkerTask {
public:
    explicit EchoTask(std::shared_ptr<std::atomic_bool> ended = {}) : m_ended(std::move(ended)) {}
    // The flag is shared so that the test can still read it once the task is gone, and atomic
    // because two threads may touch it.
    ~EchoTask() override {
        if (m_ended)
            m_ended->store(true);
    }

    void onMessage(const QVariantMap& message) override {
        // QByteArray shares its buffer when copied, and constData() does not detach it, so the
        // address sent back tells whether the bytes were copied on the way.
        const QByteArray pixels = message.value("pixels").toByteArray();
        postToMain({{"key", message.value("key")},
                    {"onMainThread", QThread::currentThread() == QCoreApplication::instance()->thread()},
                    {"pixels", pixels},
                    {"pixelsAt", quintptr(pixels.constData())}});
    }

private:
    std::shared_ptr<std::atomic_bool> m_ended;
};

struct Received {
    QList<QVariantMap> messages;
    QStringList states;
    bool onMainThread = true;

    // The listeners capture this object, so it has to outlive the worker's events; the tests
    // declare it ahead of the worker or outside its block.
    void listenTo(Worker& worker) {
        worker.addEventListener(WorkerEvent::MESSAGE, this, [this](Event& e) {
            messages << static_cast<WorkerEvent&>(e).message();
            // With &= a single call on the wrong thread leaves the flag false for good.
            onMainThread &= QThread::currentThread() == QCoreApplication::instance()->thread();
        });
        worker.addEventListener(WorkerEvent::WORKER_STATE, this, [this, &worker](Event&) {
            states << worker.state();
            onMainThread &= QThread::currentThread() == QCoreApplication::instance()->thread();
        });
    }
};
} // namespace

class tst_Worker : public QObject {
    Q_OBJECT
private slots:
    // A message posted before start() is kept and handled first, so 1 + 20 answers come back and
    // answer i belongs to key i - 1.
    void roundTripKeepsOrderAndSharesTheBytes() {
        Worker worker(std::make_unique<EchoTask>());
        Received received;
        received.listenTo(worker);

        QByteArray pixels(1 << 20, Qt::Uninitialized);
        for (int i = 0; i < pixels.size(); ++i)
            pixels[i] = char(i * 7);
        worker.postMessage({{"key", "before start"}, {"pixels", pixels}});
        worker.start();
        for (int i = 0; i < 20; ++i)
            worker.postMessage({{"key", QString("k%1.jpg").arg(i)}, {"pixels", pixels}});
        QVERIFY(received.states.isEmpty() && received.messages.isEmpty()); // nothing during the calls

        QTRY_COMPARE(received.messages.size(), 21);
        QCOMPARE(received.states, QStringList{Worker::RUNNING});
        QVERIFY(received.onMainThread);
        for (int i = 0; i < received.messages.size(); ++i) {
            const QVariantMap& answer = received.messages[i];
            QCOMPARE(answer.value("key").toString(),
                     i == 0 ? QString("before start") : QString("k%1.jpg").arg(i - 1));
            QCOMPARE(answer.value("onMainThread").toBool(), false);
            // constData() again, since data() would detach the shared buffer and change the very
            // address being compared.
            QCOMPARE(answer.value("pixelsAt").value<quintptr>(), quintptr(pixels.constData()));
            QCOMPARE(answer.value("pixels").toByteArray(), pixels);
        }
    }

    void terminateEndsTheThreadAndItsChannel() {
        Worker worker(std::make_unique<EchoTask>());
        Received received;
        received.listenTo(worker);
        worker.start();
        worker.postMessage({{"key", "a"}});
        QTRY_COMPARE(received.messages.size(), 1);

        worker.terminate();
        worker.postMessage({{"key", "after terminate"}});
        // Termination is announced through the event loop, after RUNNING; the message posted after
        // terminate() gets no answer.
        QTRY_COMPARE(received.states, QStringList({Worker::RUNNING, Worker::TERMINATED}));
        QCOMPARE(worker.state(), Worker::TERMINATED);
        worker.start(); // no second life
        QCoreApplication::processEvents();
        QCOMPARE(received.messages.size(), 1);
        QCOMPARE(received.states.size(), 2);
    }

    // Without a start the state goes from NEW straight to TERMINATED, and only once the loop runs.
    // The worker is destroyed with the inner block, so the last checks also cover whatever its
    // destructor might report.
    void aWorkerNeverStartedEndsQuietly() {
        Received received;
        {
            Worker worker(std::make_unique<EchoTask>());
            received.listenTo(worker);
            worker.postMessage({{"key", "never handled"}});
            worker.terminate();
            QCOMPARE(worker.state(), Worker::NEW);
            QTRY_COMPARE(worker.state(), Worker::TERMINATED);
        }
        QCOMPARE(received.states, QStringList{Worker::TERMINATED});
        QVERIFY(received.messages.isEmpty());
    }

    void destroyingARunningWorkerEndsItsTaskAndItsMessages() {
        auto taskEnded = std::make_shared<std::atomic_bool>(false);
        Received received;
        auto worker = std::make_unique<Worker>(std::make_unique<EchoTask>(taskEnded));
        received.listenTo(*worker);
        worker->start();
        for (int i = 0; i < 100; ++i)
            worker->postMessage({{"key", i}, {"pixels", QByteArray(1000, 'x')}});
        // Waits for the first answers only, so that the worker is destroyed while more of the 100
        // may still be on their way.
        QTRY_VERIFY(!received.messages.isEmpty());

        // The destructor must not return before the task is destroyed, because the flag is read
        // straight afterwards. The event calls below would deliver any answer still queued.
        worker.reset();
        QVERIFY(taskEnded->load());
        const qsizetype heard = received.messages.size();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QCOMPARE(received.messages.size(), heard);
    }
};

QTEST_GUILESS_MAIN(tst_Worker)
#include "tst_Worker.moc"
