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

private:
    static void registerFonts();
    static int addFont(const QString& path);
};
