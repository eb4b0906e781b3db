#pragma once

// Stand-in for the download queue until it lands.
class DownloadQueue {
public:
    DownloadQueue() = default;
};
