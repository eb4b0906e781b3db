/*
 * Builds a Main on a stage with a running Worker1 whose messages reach Main::onProgress, and takes
 * both down before the temporary folder goes. Work given to that Main is awaited with
 * waitUntilIdle, which watches its WORKER_WORKING flag.
 */
#include "ImageWorkerFixture.h"

#include "GlobalVarContainer.h"
#include "Main.h"
#include "platform/FileRoots.h"
#include "platform/Stage.h"
#include "platform/Worker.h"
#include "platform/WorkerEvent.h"
#include "utilities/ImageCacheFolder.h"
#include "workers/Worker1.h"

#include <QTest>

ImageWorkerFixture::ImageWorkerFixture() : m_stage(std::make_unique<Stage>(QSize(540, 960))) {
    FileRoots::setCacheFolder(m_root.path());
    m_main = new Main(m_stage.get());
    m_main->myWorker = new Worker(std::make_unique<Worker1>(), m_main);
    // Listening begins before the start, so no message can come ahead of the listener.
    m_main->myWorker->addEventListener(WorkerEvent::MESSAGE, m_main, &Main::onProgress);
    m_main->myWorker->start();
    GlobalVarContainer::MainBase = m_main;
}

ImageWorkerFixture::~ImageWorkerFixture() {
    delete m_main;
    m_stage.reset();
    FileRoots::setCacheFolder({});
}

QString ImageWorkerFixture::cacheFile(const QString& key) const {
    return ImageCacheFolder::pathOf(key);
}

bool ImageWorkerFixture::waitUntilIdle(int timeoutMs) const {
    // Already true when nothing is outstanding, so the wait belongs after the command.
    return QTest::qWaitFor([this] { return !m_main->WORKER_WORKING; }, timeoutMs);
}
