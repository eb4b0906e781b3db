#pragma once

class QNetworkAccessManager;

// The one network access manager of the app, on the user-interface thread.
class NetworkAccess {
public:
    NetworkAccess() = delete;

    static QNetworkAccessManager& manager();
};
