/*
 * Sets up a stage with a Main on it and turns a test's gestures and keys into the input the stage
 * and its view receive. Nodes are aimed at in their own coordinates, which are mapped to the scene
 * before the pointer call. buildInterface is a separate step, so a test can fill the catalogue
 * first or do without the interface.
 */
#include "OverlayFixture.h"

#include "CatalogueState.h"
#include "GlobalVarContainer.h"
#include "Main.h"
#include "MainInterface.h"
#include "TestPaths.h"
#include "platform/Stage.h"
#include "platform/StageView.h"
#include "platform/SymbolLibrary.h"
#include "platform/Ticker.h"
#include "utilities/DownloadQueue.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGraphicsScene>
#include <QTest>

namespace {
QPointF centreOf(DisplayNode* node) {
    return node->mapToScene(node->contentBounds().center());
}
} // namespace

OverlayFixture::OverlayFixture(int width, int height)
    : m_stage(std::make_unique<Stage>(QSize(width, height))), m_main(new Main(m_stage.get())) {
    Ticker::instance().useVirtualTime();
    SymbolLibrary::setFolder(QString(TestPaths::binDir) + "/data/art");
    resetGlobalState();
    GlobalVarContainer::ScreenW = width;
    GlobalVarContainer::ScreenH = height;
    GlobalVarContainer::MainStage = m_stage.get();
    GlobalVarContainer::MainBase = m_main;
    m_stage->root()->addChild(m_main);
    // The scene is told it is active without relying on the desktop to activate the window; an
    // inactive scene would not give its items keyboard focus.
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(m_stage->scene(), &activate);
}

OverlayFixture::~OverlayFixture() {
    // The interface goes before the Main that is its parent; without buildInterface the pointer is
    // null and the delete does nothing.
    delete m_ui;
    delete m_main;
    resetGlobalState();
    m_stage.reset();
}

void OverlayFixture::buildInterface() {
    // To be called once: m_ui holds one interface, the one the destructor deletes.
    m_ui = new MainInterface();
    GlobalVarContainer::MAIN_INTERFACE = m_ui;
    m_ui->setParent(m_main);
    m_main->addChild(m_ui);
}

void OverlayFixture::press(DisplayNode* node) const {
    // Leaves the pointer down; the release is up to the caller.
    m_stage->pointerPress(centreOf(node));
}

void OverlayFixture::tap(DisplayNode* node) const {
    tap(node, node->contentBounds().center());
}

void OverlayFixture::tap(DisplayNode* node, QPointF local) const {
    // Mapped once, so the release lands on the same point even if the press moves the node.
    const QPointF at = node->mapToScene(local);
    m_stage->pointerPress(at);
    m_stage->pointerRelease(at);
}

void OverlayFixture::drag(QPointF from, double dy, int steps) const {
    m_stage->pointerPress(from);
    for (int i = 1; i <= steps; ++i) {
        // With dy 100 and 4 steps the moves go to 25, 50, 75 and 100 below the start, each
        // followed by a frame.
        m_stage->pointerMove(from + QPointF(0, dy * i / steps));
        Ticker::instance().advanceFrames(1);
    }
    m_stage->pointerRelease(from + QPointF(0, dy));
}

void OverlayFixture::type(const QString& keys) const {
    QTest::keyClicks(m_stage->view(), keys);
}

void OverlayFixture::erase(int count) const {
    for (int i = 0; i < count; ++i)
        QTest::keyClick(m_stage->view(), Qt::Key_Backspace);
}
