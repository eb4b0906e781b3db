#include "platform/FontLibrary.h"

#include "platform/BackgroundWork.h"
#include "platform/PlatformLogging.h"

#include <QDebug>
#include <QFontDatabase>
#include <QResource>
#include <fontconfig/fontconfig.h>

// A font stored uncompressed in the executable is given to the font database where it lies, not as a
// copy on the heap.
int FontLibrary::addFont(const QString& path) {
    const QResource resource(path);
    if (!resource.isValid() || resource.compressionAlgorithm() != QResource::NoCompression)
        return QFontDatabase::addApplicationFont(path);
    return QFontDatabase::addApplicationFontFromData(
        QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()), qsizetype(resource.size())));
}

namespace {
QFuture<void>& systemConfigurationRead() {
    static QFuture<void> read;
    return read;
}

QFuture<void>& fontsRegistered() {
    static QFuture<void> registered;
    return registered;
}
} // namespace

void FontLibrary::readSystemConfigurationAhead() {
    systemConfigurationRead() = BackgroundWork::start(BackgroundWork::Lane::Parallel, [] { FcInit(); });
}

void FontLibrary::registerFontsAhead() {
    fontsRegistered() = BackgroundWork::start(BackgroundWork::Lane::Parallel, [] { registerFonts(); });
}

void FontLibrary::registerFonts() {
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    // Read twice at once, the configuration would be read on both threads in full.
    systemConfigurationRead().waitForFinished();
    for (const char* face : {"Regular", "Bold", "Italic", "BoldItalic"}) {
        const QString path = QStringLiteral(":/fonts/Inter-%1.otf").arg(QLatin1String(face));
        if (addFont(path) < 0)
            qCInfo(lcPlatform).noquote() << "FONT ERROR: could not load the packaged font" << path;
    }
}

QFont FontLibrary::font(const QString& family, int pixelSize, bool bold, bool italic) {
    fontsRegistered().waitForFinished();
    registerFonts();
    const bool alias = family == BOLD_ALIAS;
    QFont font(alias ? DEFAULT_FAMILY : family);
    font.setPixelSize(qMax(1, pixelSize));
    font.setBold(bold || alias);
    font.setItalic(italic);
    // Hinting and sub-pixel rendering follow the window system's settings unless fixed here; fixed, text
    // draws the same on every platform.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::NoSubpixelAntialias);
    return font;
}
