#pragma once

#include "TestPaths.h"
#include "platform/Stage.h"
#include "platform/StageView.h"
#include "platform/Ticker.h"

#include <QCoreApplication>
#include <QDir>
#include <QTest>

// Helpers of the end-to-end suites, which run the whole app on the virtual clock.
namespace EndToEnd {

// Saves what the window shows as build/e2e-screens/NAME.png.
inline void saveScreenshot(Stage* stage, const QString& name) {
    const QString folder = QString(TestPaths::buildDir) + "/e2e-screens";
    QDir().mkpath(folder);
    QVERIFY(stage->view()->grab().save(folder + "/" + name + ".png"));
}

// Lets network answers in while virtual time moves on frame by frame.
inline void runFor(double ms) {
    for (double done = 0; done < ms; done += Ticker::FRAME_MS) {
        QCoreApplication::processEvents();
        Ticker::instance().advanceFrames(1);
    }
}

} // namespace EndToEnd
