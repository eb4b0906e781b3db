/*
 * Writes one flushed line, so that a pipe's buffer cannot hold it back.
 */
#include "utilities/StartReport.h"

#include <QtGlobal>

#include <cstdio>

void StartReport::homeComplete() {
    if (!qEnvironmentVariableIsSet(VARIABLE))
        return;
    std::printf("%s\n", HOME_COMPLETE);
    std::fflush(stdout);
}
