#include "platform/BackgroundWork.h"

#include <QCoreApplication>
#include <QThreadPool>

namespace {
struct FilesPool : QThreadPool {
    FilesPool() {
        setMaxThreadCount(1);
        // The application object waits for the global pool itself as it goes; for this one it is asked.
        qAddPostRoutine([] { filesPool().waitForDone(); });
    }
    static FilesPool& filesPool() {
        static FilesPool pool;
        return pool;
    }
};
} // namespace

QThreadPool* BackgroundWork::pool(Lane lane) {
    return lane == Lane::Files ? &FilesPool::filesPool() : QThreadPool::globalInstance();
}
