#pragma once

#include "platform/Stage.h"
#include "platform/StageView.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWindow>

// What the shown window holds once it has repainted what changed: the scene's changes reach the view
// in one pass of the event loop, its update request paints them in the next.
inline QImage shownWindow(Stage& stage) {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    return QGuiApplication::primaryScreen()->grabWindow(stage.view()->windowHandle()->winId()).toImage();
}
