#include "platform/BackgroundWork.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

#include <algorithm>

namespace {
// The application object waits for the global pool itself as it goes; for these it is asked.
template <int Lane> struct LanePool : QThreadPool {
    explicit LanePool(int threads) {
        setMaxThreadCount(threads);
        qAddPostRoutine([] { instance().waitForDone(); });
    }
    static LanePool& instance();
};

using FilesPool = LanePool<int(BackgroundWork::Lane::Files)>;
using AheadPool = LanePool<int(BackgroundWork::Lane::Ahead)>;

template <> FilesPool& FilesPool::instance() {
    static FilesPool pool(1);
    return pool;
}

// A quarter of the cores, and two at least, so that its pieces still run side by side.
template <> AheadPool& AheadPool::instance() {
    static AheadPool pool(std::max(2, QThread::idealThreadCount() / 4));
    return pool;
}
} // namespace

QThreadPool* BackgroundWork::pool(Lane lane) {
    switch (lane) {
    case Lane::Files:
        return &FilesPool::instance();
    case Lane::Ahead:
        return &AheadPool::instance();
    case Lane::Parallel:
        break;
    }
    return QThreadPool::globalInstance();
}

void BackgroundWork::waitForDone(Lane lane) {
    pool(lane)->waitForDone();
}
