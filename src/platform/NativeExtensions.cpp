#include "platform/NativeExtensions.h"

#include <QDebug>

namespace {
bool coreStarted = false;
}

void NativeExtensions::startCore() {
    coreStarted = true;
    qInfo().noquote() << "NATIVE EXTENSIONS STARTED (nothing to start on this platform)";
}

bool NativeExtensions::isCoreStarted() {
    return coreStarted;
}
