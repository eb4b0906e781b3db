#pragma once

#include <QtGlobal>

// The video library, loaded when the first player calls into it rather than linked at start: a run that
// plays no video never maps it. The mpv_* functions the platform calls are defined in MpvLibrary.cpp and
// forward to it; without the library mpv_create() gives null, which the engine reports.
class MpvLibrary {
public:
    MpvLibrary() = delete;

    // The library's function of that name; null when the library or the function is missing.
    static QFunctionPointer resolve(const char* name);
    // Whether the library is loaded in this process.
    static bool isLoaded();
};
