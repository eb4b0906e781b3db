#pragma once

#include <QUrl>
#include <functional>

// Opens an address with the system: web pages in the browser, "tel:" in the dialler. Addresses of any
// other kind (files, programs' own schemes) are refused, as they can come from the server.
class SystemBrowser {
public:
    using Opener = std::function<bool(const QUrl&)>;

    static bool open(const QUrl& url);
    // Replaces the system's opener, e.g. with a recorder in tests; an empty one restores it.
    static void setOpener(Opener opener);
};
