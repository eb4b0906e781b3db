#pragma once

#include <QFont>
#include <QString>

// The type packaged with the app: Inter in its regular, bold, italic and bold italic faces, compiled in
// as resources and registered at first use. "SourceBld" names Inter Bold. Sizes are in pixels, so text
// lays out the same whatever the screen's resolution.
class FontLibrary {
public:
    static inline const QString DEFAULT_FAMILY = QStringLiteral("Inter");
    static inline const QString BOLD_ALIAS = QStringLiteral("SourceBld");

    static QFont font(const QString& family, int pixelSize, bool bold = false, bool italic = false);
    // Starts reading the system's font configuration on a worker, which the font database otherwise reads
    // on the user-interface thread at its first use; called before the application object is made, it is
    // read while that is set up.
    static void readSystemConfigurationAhead();
    // Starts building the font database on a worker, on the configuration read ahead once that is read,
    // and adding the packaged type to it; the first font asked for waits for it. Otherwise done at the
    // first font asked for. Called once the application object is made.
    static void registerFontsAhead();

private:
    static void registerFonts();
    static int addFont(const QString& path);
};
