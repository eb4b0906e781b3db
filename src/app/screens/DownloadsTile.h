#pragma once

#include "VideoTile.h"

class Symbol;
class TextField;

// A video tile of the list screen: the grid tile with a delete badge over the middle of its picture and
// a title that, while the tile can be chosen for deletion, begins with the video's size.
class DownloadsTile : public VideoTile {
    Q_OBJECT
public:
    static constexpr double BADGE_SHARE = 0.2;
    static constexpr QRgb BADGE_COLOR = 0xFF0000;

    DownloadsTile(VideoDataPtr data, DisplayNode* thumb, bool downloads);

    // Normal mode: the badge hidden and the plain title. Delete mode: the badge shown and the size
    // before the title.
    void showDeleteMode(bool on);

    TextField* titleTxt;
    Symbol* DeleteButton;
};
