#include "platform/BackgroundWork.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

#include <algorithm>

namespace {
// The application object waits for the global pool itself as it goes; for these it is asked.
struct LanePool : QThreadPool {
    LanePool(int threads, void (*waitAtExit)()) {
        setMaxThreadCount(threads);
        qAddPostRoutine(waitAtExit);
    }
};

QThreadPool& filesPool() {
    static LanePool pool(1, [] { filesPool().waitForDone(); });
    return pool;
}

// A quarter of the cores, and two at least, so that its pieces still run side by side.
QThreadPool& aheadPool() {
    static LanePool pool(std::max(2, QThread::idealThreadCount() / 4), [] { aheadPool().waitForDone(); });
    return pool;
}
} // namespace

QThreadPool* BackgroundWork::pool(Lane lane) {
    switch (lane) {
    case Lane::Files:
        return &filesPool();
    case Lane::Ahead:
        return &aheadPool();
    case Lane::Parallel:
        break;
    }
    return QThreadPool::globalInstance();
}

void BackgroundWork::waitForDone(Lane lane) {
    pool(lane)->waitForDone();
}
