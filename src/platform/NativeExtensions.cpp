/*
 * Keeps one process-wide flag that startCore sets and nothing here clears; a repeated start just
 * logs again.
 */
#include "platform/NativeExtensions.h"

#include "platform/PlatformLogging.h"

#include <QDebug>

namespace {
bool coreStarted = false;
}

void NativeExtensions::startCore() {
    coreStarted = true;
    qCInfo(lcPlatform).noquote() << "NATIVE EXTENSIONS STARTED (nothing to start on this platform)";
}

bool NativeExtensions::isCoreStarted() {
    return coreStarted;
}
