/*
 * Passes web, phone and mail addresses to the opener that was set, or to QDesktopServices when
 * there is none, and logs opened and refused addresses alike. The result is false for a refused
 * address, otherwise what the opener returns.
 */
#include "platform/SystemBrowser.h"

#include "platform/PlatformLogging.h"

#include <QDebug>
#include <QDesktopServices>
#include <QStringList>

namespace {
SystemBrowser::Opener& customOpener() {
    static SystemBrowser::Opener opener;
    return opener;
}

bool isOpenable(const QUrl& url) {
    static const QStringList schemes{"http", "https", "tel", "mailto"};
    // A relative address such as "page.html" has an empty scheme, so it is refused.
    return url.isValid() && schemes.contains(url.scheme().toLower());
}
} // namespace

bool SystemBrowser::open(const QUrl& url) {
    if (!isOpenable(url)) {
        qCInfo(lcPlatform).noquote() << "Not opened, not a web, phone or mail address: " + url.toString();
        return false;
    }
    qCInfo(lcPlatform).noquote() << "Opening with the system: " + url.toString();
    const Opener& opener = customOpener();
    return opener ? opener(url) : QDesktopServices::openUrl(url);
}

void SystemBrowser::setOpener(Opener opener) {
    customOpener() = std::move(opener);
}
