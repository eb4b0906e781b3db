#include "LogCapture.h"
#include "TestFiles.h"
#include "utilities/JSON_Utility.h"
#include "utilities/JSON_UtilityEvent.h"
#include "utilities/NetworkAccess.h"

#include <QFile>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {
struct Listener {
    int loaded = 0;
    Listener() {
        JSON_Utility::addEventListener(JSON_UtilityEvent::JSON_LOADED, this, [this](Event&) { ++loaded; });
    }
    ~Listener() { JSON_Utility::removeEventListener(JSON_UtilityEvent::JSON_LOADED, this); }
};
} // namespace

class tst_JSON_Utility : public QObject {
    Q_OBJECT
    QTemporaryDir m_folder;

    QString address(const QString& name) const {
        return QUrl::fromLocalFile(m_folder.filePath(name)).toString();
    }

private slots:
    void loadsAndParses() {
        put(m_folder.filePath("taxonomy.json"), "[\"250\", [{\"id\": 2, \"name\": \"Energy\"}], [], []]");
        Listener listener;
        LogCapture log;
        JSON_Utility::LoadJSON(address("taxonomy.json"));
        QCOMPARE(listener.loaded, 0); // never during the call
        QCOMPARE(log.lines(), QStringList{"LOADING: " + address("taxonomy.json")});
        QTRY_COMPARE(listener.loaded, 1);
        QCOMPARE(JSON_Utility::myJSON.toArray().size(), 4);
        QCOMPARE(JSON_Utility::myJSON.toArray().at(0), QJsonValue("250"));
    }

    void aTextThatIsNotJsonRaisesNothing() {
        put(m_folder.filePath("good.json"), "[1]");
        put(m_folder.filePath("bad.json"), "<html>502</html>");
        Listener listener;
        JSON_Utility::LoadJSON(address("good.json"));
        QTRY_COMPARE(listener.loaded, 1);
        LogCapture log;
        JSON_Utility::LoadJSON(address("bad.json"));
        QTRY_COMPARE(log.count("Could not parse the JSON"), 1);
        QCOMPARE(log.lines().size(), 3); // the loading line, the failure and the parser's message
        QCOMPARE(listener.loaded, 1);
        QCOMPARE(JSON_Utility::myJSON, QJsonValue(QJsonArray{1}));
    }

    void anInputOutputErrorLoadsAgainUntilItSucceeds() {
        const QString name = "late.json";
        Listener listener;
        LogCapture log;
        JSON_Utility::LoadJSON(address(name));
        QTRY_VERIFY(log.count("RELOADING JSON ") >= 3);
        QCOMPARE(listener.loaded, 0);
        put(m_folder.filePath(name), "[7]");
        QTRY_COMPARE(listener.loaded, 1);
        QCOMPARE(JSON_Utility::myJSON, QJsonValue(QJsonArray{7}));
        QVERIFY(log.count("LOADING: " + address(name)) >= 4);
    }

    void aCancelledLoadEndsAndIsNotTriedAgain() {
        const QString name = "never.json";
        Listener listener;
        LogCapture log;
        JSON_Utility::LoadJSON(address(name));
        QTRY_VERIFY(log.count("RELOADING JSON ") >= 2);
        JSON_Utility::cancel();
        for (const QNetworkReply* reply : NetworkAccess::manager().findChildren<QNetworkReply*>())
            QVERIFY(reply->isFinished());
        const int loads = log.count("LOADING: " + address(name));
        put(m_folder.filePath(name), "[7]");
        for (int turn = 0; turn < 10; ++turn)
            QCoreApplication::processEvents();
        QCOMPARE(log.count("LOADING: " + address(name)), loads);
        QCOMPARE(listener.loaded, 0);
    }
};

QTEST_GUILESS_MAIN(tst_JSON_Utility)
#include "tst_JSON_Utility.moc"
