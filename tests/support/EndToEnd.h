#pragma once

#include "TestPaths.h"
#include "platform/Stage.h"
#include "platform/StageView.h"

#include <QDir>
#include <QTest>

// Helpers of the suites that look at what the app shows.
namespace EndToEnd {

// Saves what the window shows as build/e2e-screens/NAME.png.
inline void saveScreenshot(Stage* stage, const QString& name) {
    const QString folder = QString(TestPaths::buildDir) + "/e2e-screens";
    QDir().mkpath(folder);
    QVERIFY(stage->view()->grab().save(folder + "/" + name + ".png"));
}

} // namespace EndToEnd
