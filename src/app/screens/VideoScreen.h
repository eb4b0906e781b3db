#pragma once

#include "GlobalVarContainer.h"
#include "platform/RectNode.h"

// Stand-in for the video screen until it lands: a dark page over its record that notes what the
// switcher asks of it.
class VideoScreen : public DisplayNode {
    Q_OBJECT
public:
    explicit VideoScreen(VideoDataPtr v, bool isDownloaded = false)
        : VD(std::move(v)), isDownloaded(isDownloaded) {
        new RectNode(GlobalVarContainer::ScreenW,
                     GlobalVarContainer::ScreenH - GlobalVarContainer::HEADER_HEIGHT, QColor("#1f2937"),
                     this);
    }
    void clearVideo() { ++clearVideoCalls; }
    void PauseVideo(bool paused) { pauses << paused; }
    void onShowHistoryVideo(VideoDataPtr v) { VD = std::move(v); }

    // The record shown.
    VideoDataPtr VD;
    bool isDownloaded;
    int clearVideoCalls = 0;
    QList<bool> pauses;
};
