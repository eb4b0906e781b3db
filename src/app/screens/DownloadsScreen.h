#pragma once

#include "GlobalVarContainer.h"
#include "platform/RectNode.h"

// Stand-in for the list screen until it lands: a white page over the list object it is given that
// notes what the switcher asks of it.
class DownloadsScreen : public DisplayNode {
    Q_OBJECT
public:
    DownloadsScreen(QList<VideoDataPtr>& a, bool isDownloads) : videos(&a), IS_DOWNLOADS(isDownloads) {
        new RectNode(GlobalVarContainer::ScreenW,
                     GlobalVarContainer::ScreenH - GlobalVarContainer::HEADER_HEIGHT, Qt::white, this);
    }
    void onDispose() { ++disposeCalls; }
    void OnRecompose(double vID) { recomposed << vID; }

    // The list object itself, not a copy.
    QList<VideoDataPtr>* videos;
    bool IS_DOWNLOADS;
    int disposeCalls = 0;
    QList<double> recomposed;
};
