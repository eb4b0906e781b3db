#include "AppLogging.h"
#include "GlobalVarContainer.h"
#include "LogCapture.h"
#include "platform/SystemBrowser.h"
#include "utilities/NetworkAccess.h"

#include <QLoggingCategory>
#include <QNetworkReply>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <memory>

// Every log line goes through the category of its area, so that a rule can quiet one area alone.
class tst_LogAreas : public QObject {
    Q_OBJECT

    static QString clientLine() {
        return QStringLiteral("NOT A WEB ADDRESS, NOT OPENED: file:///etc/passwd");
    }
    static QString switcherLine() { return QStringLiteral("VALID EMAIL: true"); }
    static QString platformLine() {
        return QStringLiteral("Not opened, not a web, phone or mail address: file:///etc/passwd");
    }

    // One line of each of three areas, made by the code that writes it.
    static void logOneLineInThreeAreas() {
        const QUrl local(QStringLiteral("file:///etc/passwd"));
        std::unique_ptr<QNetworkReply> refused(NetworkAccess::get(local));
        GlobalVarContainer::isValidEmail(QStringLiteral("ann@example.com"));
        SystemBrowser::open(local);
    }

private slots:
    void cleanup() { QLoggingCategory::setFilterRules(QString()); }

    void everyAreaWritesInfoButNotDebugByDefault_data() {
        QTest::addColumn<QString>("name");
        for (const char* name : {"zuv.client", "zuv.storage", "zuv.pictures", "zuv.downloads", "zuv.player",
                                 "zuv.switcher", "zuv.platform"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void everyAreaWritesInfoButNotDebugByDefault() {
        QFETCH(QString, name);
        const QList<const QLoggingCategory*> areas{&lcClient(), &lcStorage(),  &lcPictures(), &lcDownloads(),
                                                   &lcPlayer(), &lcSwitcher(), &lcPlatform()};
        const auto area =
            std::find_if(areas.cbegin(), areas.cend(), [&name](const QLoggingCategory* category) {
                return QLatin1String(category->categoryName()) == name;
            });
        QVERIFY2(area != areas.cend(), qPrintable(name));
        QVERIFY((*area)->isInfoEnabled());
        QVERIFY((*area)->isWarningEnabled());
        QVERIFY(!(*area)->isDebugEnabled());

        QLoggingCategory::setFilterRules(name + QStringLiteral(".debug=true"));
        QVERIFY((*area)->isDebugEnabled());
    }

    void aRuleQuietsOneAreaAndLeavesTheOthers_data() {
        QTest::addColumn<QString>("rules");
        QTest::addColumn<QStringList>("heard");
        QTest::newRow("no rule") << QString() << QStringList{clientLine(), switcherLine(), platformLine()};
        QTest::newRow("client quiet")
            << "zuv.client.info=false" << QStringList{switcherLine(), platformLine()};
        QTest::newRow("switcher quiet")
            << "zuv.switcher.info=false" << QStringList{clientLine(), platformLine()};
        QTest::newRow("platform quiet")
            << "zuv.platform.info=false" << QStringList{clientLine(), switcherLine()};
        QTest::newRow("all quiet, client back")
            << "zuv.*.info=false\nzuv.client.info=true" << QStringList{clientLine()};
    }
    void aRuleQuietsOneAreaAndLeavesTheOthers() {
        QFETCH(QString, rules);
        QFETCH(QStringList, heard);
        QLoggingCategory::setFilterRules(rules);
        LogCapture log;
        logOneLineInThreeAreas();
        QCOMPARE(log.lines(), heard);
    }
};

QTEST_MAIN(tst_LogAreas)
#include "tst_LogAreas.moc"
