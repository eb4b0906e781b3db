/*
 * Puts in place the process-wide state that a home screen reads, then builds a MainInterface on a
 * stage of its own. The constructor fills in the globals before it makes the interface, and the
 * destructor takes everything down again. Between the two, waitFor runs the event loop until a
 * condition holds or its time is up.
 */
#include "HomeFixture.h"

#include "CatalogueState.h"
#include "GlobalVarContainer.h"
#include "MainInterface.h"
#include "TestPaths.h"
#include "platform/FileRoots.h"
#include "platform/Stage.h"
#include "platform/SymbolLibrary.h"
#include "platform/Ticker.h"
#include "utilities/DownloadQueue.h"
#include "utilities/PhpUtility.h"

#include <QJsonObject>
#include <QTest>

HomeFixture::HomeFixture(const QString& path, int width, int height)
    : m_stage(std::make_unique<Stage>(QSize(width, height))) {
    Ticker::instance().useVirtualTime();
    SymbolLibrary::setFolder(QString(TestPaths::binDir) + "/data/art");
    FileRoots::setCacheFolder(m_cache.path());
    // The reset comes before the assignments below, so that it cannot undo them.
    resetGlobalState();
    GlobalVarContainer::PATH = path;
    GlobalVarContainer::ScreenW = width;
    GlobalVarContainer::ScreenH = height;
    GlobalVarContainer::MainStage = m_stage.get();
    GlobalVarContainer::PHP_UTIL = new PhpUtility();
    m_ui = new MainInterface();
    GlobalVarContainer::MAIN_INTERFACE = m_ui;
    m_stage->root()->addChild(m_ui);
}

HomeFixture::~HomeFixture() {
    // The interface goes while its stage and the client still exist; the client is deleted through
    // the global pointer, so before the reset.
    delete m_ui;
    delete GlobalVarContainer::PHP_UTIL;
    resetGlobalState();
    m_stage.reset();
    FileRoots::setCacheFolder({});
}

VideoDataPtr HomeFixture::record(double id, const QString& thumbnail, double category, double segment,
                                 const QString& title) {
    // Only a null title gets the default, "Video 7" for id 7; an empty one that is not null is
    // kept.
    return std::make_shared<VideoData>(QJsonObject{
        {"id", id},
        {"title", title.isNull() ? QStringLiteral("Video %1").arg(id) : title},
        {"_thumbnail_id", thumbnail},
        {"category", category},
        {"segment", segment},
    });
}

bool HomeFixture::waitFor(const std::function<bool()>& done, int timeoutMs) {
    return QTest::qWaitFor(done, timeoutMs);
}
