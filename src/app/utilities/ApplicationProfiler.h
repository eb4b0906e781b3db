#pragma once

#include "platform/DisplayNode.h"

class TextField;

// The debug box of frame rate and memory use, shown when the app is built with profiling.
class ApplicationProfiler : public DisplayNode {
    Q_OBJECT
public:
    ApplicationProfiler();

    static QString fpsText(int frames, double seconds);
    static QString memoryText(qint64 bytes);

private:
    void onFrame();
    static qint64 residentBytes();

    TextField* m_fps;
    TextField* m_memory;
    int m_frames = 0;
    double m_lastUpdate;
};
