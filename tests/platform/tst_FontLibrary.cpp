#include "platform/FontLibrary.h"

#include <QFontInfo>
#include <QTest>

class tst_FontLibrary : public QObject {
    Q_OBJECT
private slots:
    // As the app starts: the system's configuration read and the packaged type registered on workers, and
    // a font asked for at once, before they could be done.
    void fontsRegisteredAheadAreThereAtTheFirstFontAskedFor() {
        FontLibrary::readSystemConfigurationAhead();
        FontLibrary::registerFontsAhead();
        const QFontInfo bold(FontLibrary::font(FontLibrary::BOLD_ALIAS, 20));
        QCOMPARE(bold.family(), FontLibrary::DEFAULT_FAMILY);
        QVERIFY(bold.bold());
        QCOMPARE(bold.pixelSize(), 20);
        const QFontInfo italic(FontLibrary::font(FontLibrary::DEFAULT_FAMILY, 14, false, true));
        QCOMPARE(italic.family(), FontLibrary::DEFAULT_FAMILY);
        QVERIFY(italic.italic());
    }
};

QTEST_MAIN(tst_FontLibrary)
#include "tst_FontLibrary.moc"
