#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QtConcurrent/QtConcurrentRun>
#include <type_traits>
#include <utility>

class QThreadPool;

// The one way to run work off the user-interface thread and answer on it. run() hands work to a lane
// and, once it is done, calls answer with its result on the thread of context, through that thread's
// event loop: never during the call that asked, and never once context is destroyed (the work itself
// still runs to its end). Call run on context's thread.
//
// Order:
// - Files: one thread. Work runs one piece at a time, in the order it was asked, so a write and then a
//   read of the same file are ordered. Its answers come in that order too.
// - Parallel: a thread per core. Pieces run side by side and answers come in the order the work
//   finished, which need not be the order it was asked.
// - Ahead: work done before it is wanted, on a quarter of the cores, so that it never holds up work
//   wanted now on the parallel lane. Ordered as the parallel lane.
// Answers to the contexts of one thread, from any lane, come in the order their work finished.
//
// At exit the application object waits for every lane before it goes: work in flight ends, its answer
// is dropped, and nothing it holds is left behind.
class BackgroundWork {
public:
    enum class Lane { Files, Parallel, Ahead };

    BackgroundWork() = delete;

    template <class Work, class Answer>
    static void run(Lane lane, QObject* context, Work work, Answer answer) {
        using Result = std::invoke_result_t<Work>;
        // A watcher, not QFuture::then(context, ...): this Qt's continuation reads the context on the
        // worker thread, racing its destruction on its own.
        auto* watcher = new QFutureWatcher<Result>(context);
        QObject::connect(watcher, &QFutureWatcherBase::finished, watcher,
                         [watcher, answer = std::move(answer)] {
                             watcher->deleteLater();
                             if constexpr (std::is_void_v<Result>)
                                 answer();
                             else
                                 answer(watcher->result());
                         });
        watcher->setFuture(QtConcurrent::run(pool(lane), std::move(work)));
    }

    // Work that needs no answer.
    template <class Work> static void run(Lane lane, Work work) { pool(lane)->start(std::move(work)); }

    // Work whose end is waited for rather than answered, as before the event loop runs.
    template <class Work> static QFuture<std::invoke_result_t<Work>> start(Lane lane, Work work) {
        return QtConcurrent::run(pool(lane), std::move(work));
    }

    // Waits until every piece on lane has ended; their answers are still to come through the event loop.
    static void waitForDone(Lane lane);

private:
    static QThreadPool* pool(Lane lane);
};
