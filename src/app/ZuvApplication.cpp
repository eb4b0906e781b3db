/*
 * Starts the app in a fixed order: settings, then the stage sized from them, then the start-up
 * object on its root.
 */
#include "ZuvApplication.h"

#include "GlobalVarContainer.h"
#include "Main.h"
#include "platform/FileRoots.h"
#include "platform/Stage.h"
#include "platform/StageView.h"

ZuvApplication::ZuvApplication(const Settings& settings) {
    applySettings(settings);
    m_stage = std::make_unique<Stage>(settings.windowSize());
    m_stage->view()->setWindowTitle("ZUV");
    m_main = new Main(m_stage.get());
    m_stage->root()->addChild(m_main);
}

// Defined here, where Stage is a complete type, because unique_ptr needs that to delete it.
ZuvApplication::~ZuvApplication() = default;

void ZuvApplication::show() {
    m_stage->show();
}

void ZuvApplication::applySettings(const Settings& settings) {
    Settings::setCurrent(settings);
    GlobalVarContainer::PATH = settings.path();
    GlobalVarContainer::AWS = settings.aws();
    if (!settings.root().isEmpty())
        FileRoots::placeUnder(settings.root());
}
