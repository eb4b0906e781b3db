/*
 * Starts the whole app twice on one temporary storage folder and checks that the second start
 * takes up the identifier the first one stored. The first start lives in a block of its own, so it
 * is torn down before the second begins. What each start did is read from GlobalVarContainer, the
 * stored files and the server's request log, which is emptied in between so that later counts
 * belong to the second start alone.
 */
#include "ContentServerFixture.h"
#include "GlobalVarContainer.h"
#include "StartedApp.h"
#include "platform/FileRoots.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// Two starts of the whole app on one fresh storage folder, against the sample server.
class tst_StorageStartUp : public QObject {
    Q_OBJECT
    ContentServerFixture m_server;

    // The marker keeps an unreadable file apart from an empty one.
    static QByteArray contentOf(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    static QStringList tablesOf(const QString& path) {
        QStringList tables;
        {
            // The inner block ends the lives of the query and the connection before
            // removeDatabase, which Qt requires. A file that cannot be opened gives an empty list.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "inspection");
            db.setDatabaseName(path);
            if (db.open()) {
                QSqlQuery query("SELECT name FROM sqlite_master WHERE type = 'table'", db);
                while (query.next())
                    tables << query.value(0).toString();
            }
        }
        QSqlDatabase::removeDatabase("inspection");
        return tables;
    }
    QStringList requestsCarrying(const QString& text) const {
        QStringList found;
        for (const QString& line : m_server.requestLog())
            if (line.contains(text))
                found << line;
        return found;
    }

private slots:
    void initTestCase() { QVERIFY(m_server.start()); }

    void twoStartsKeepOneIdentifier() {
        QTemporaryDir root;
        QString uid;
        QByteArray uidFile;
        {
            StartedApp first("DESKTOP 6.4", m_server.baseUrl(), m_server.probeUrl(), root.path());
            QVERIFY(first.waitForInterface());
            uid = GlobalVarContainer::UID;
            QCOMPARE(uid.size(), 13);
            uidFile = contentOf(FileRoots::storagePath("ZUV/uid.xml"));
            QVERIFY(uidFile.contains("<uid>" + uid.toUtf8() + "</uid>"));
            QCOMPARE(requestsCarrying("ui=getlikes").size(), 1);
            QCOMPARE(requestsCarrying("UID=" + uid).size(), 1);
        }
        m_server.clearLog();

        StartedApp second("DESKTOP 6.4", m_server.baseUrl(), m_server.probeUrl(), root.path());
        QVERIFY(second.waitForInterface());
        QCOMPARE(GlobalVarContainer::UID, uid);
        QCOMPARE(contentOf(FileRoots::storagePath("ZUV/uid.xml")), uidFile);
        // A second XML file here would mean that the identifier had been stored anew under another
        // name.
        QCOMPARE(QDir(FileRoots::storagePath("ZUV")).entryList({"*.xml"}), QStringList{"uid.xml"});
        QCOMPARE(tablesOf(FileRoots::storagePath("ZUV/zuv.db")), QStringList{"videos"});
        const QStringList likes = requestsCarrying("ui=getlikes");
        QCOMPARE(likes.size(), 1);
        QVERIFY2(likes.first().contains("UID=" + uid), qPrintable(likes.first()));
    }
};

QTEST_MAIN(tst_StorageStartUp)
#include "tst_StorageStartUp.moc"
