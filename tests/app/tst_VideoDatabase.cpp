/*
 * Runs VideoDatabase requests against SQLite files in a temporary folder and checks the answers
 * that come back. Requests return at once; their callbacks run later on the calling thread, once
 * the event loop turns, so the tests collect answers in local variables and wait with the QTRY
 * macros. The cases cover request order, a statement without an open database, reopening, and
 * destruction with an answer outstanding. The test functions share one folder, so each database
 * there has its own file name.
 */
#include "utilities/VideoDatabase.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

class tst_VideoDatabase : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void requestsRunInOrderAndAnswerOnTheUiThread() {
        VideoDatabase database;
        QStringList answers;
        const QThread* uiThread = QThread::currentThread();
        auto noted = [&](const QString& name) {
            return [&, name](const QSqlError& error) {
                // QCOMPARE returns from this lambda alone when it fails, so the name is not noted
                // and the wait for 54 answers fails as well.
                QCOMPARE(QThread::currentThread(), uiThread);
                answers << name + (error.isValid() ? " failed" : "");
            };
        };
        database.open(m_dir.filePath("order.db"), noted("open"));
        database.execute("CREATE TABLE t (v TEXT)", {}, noted("create"));
        for (int i = 0; i < 50; ++i)
            database.execute("INSERT INTO t (v) VALUES (?)", {QString::number(i)},
                             [&answers](const QSqlError&) { answers << "insert"; });
        database.execute("INSERT INTO missing (v) VALUES (?)", {"x"}, noted("bad insert"));
        QStringList values;
        // The bound value comes back as the second column and is read by index, so the first row,
        // "0" plus "bound", gives "0bound".
        database.select("SELECT v, ? FROM t", {"bound"},
                        [&](const VideoDatabase::Rows& rows, const QSqlError& error) {
                            QVERIFY(!error.isValid());
                            for (const QSqlRecord& row : rows)
                                values << row.value("v").toString() + row.value(1).toString();
                            answers << "select";
                        });
        // Nothing may be answered inside the request calls themselves; the callbacks need the
        // event loop, which first turns in the wait below.
        QVERIFY(answers.isEmpty());
        // One open, one create, 50 inserts, one failed insert and one select make 54. The inserts
        // fill places 2 to 51, which leaves 52 and 53 for the last two.
        QTRY_COMPARE(answers.size(), 54);
        QCOMPARE(answers.mid(0, 2), QStringList({"open", "create"}));
        QCOMPARE(answers.mid(52), QStringList({"bad insert failed", "select"}));
        QCOMPARE(values.size(), 50);
        QCOMPARE(values.first(), QString("0bound"));
        QCOMPARE(values.last(), QString("49bound"));
    }

    void aStatementBeforeTheOpenFails() {
        VideoDatabase database;
        QSqlError answer;
        bool answered = false;
        database.execute("SELECT 1", {}, [&](const QSqlError& error) {
            answer = error;
            answered = true;
        });
        QTRY_VERIFY(answered);
        QCOMPARE(answer.type(), QSqlError::ConnectionError);
    }

    // The connection is made with the object, before any path is known; each open after a failed one
    // or after a close works on the file it is given.
    void opensAgainAfterAFailedOpenAndAfterAClose() {
        VideoDatabase database;
        QStringList answers;
        auto noted = [&answers](const QString& name) {
            return [&answers, name](const QSqlError& error) {
                answers << name + (error.isValid() ? " failed" : "");
            };
        };
        // The folder does not exist, so SQLite cannot create the file and this open must fail
        // without spoiling the next one.
        database.open(m_dir.filePath("no-such-folder/again.db"), noted("open"));
        database.open(m_dir.filePath("again.db"), noted("open"));
        database.execute("CREATE TABLE t (v TEXT)", {}, noted("create"));
        bool closed = false;
        // The close callback adds no name, which is why four answers are awaited below. It was
        // requested before the last open, so it must have run by the time that open is answered.
        database.close([&closed] { closed = true; });
        database.open(m_dir.filePath("again.db"), noted("open"));
        QStringList tables;
        database.select("SELECT name FROM sqlite_master", {},
                        [&](const VideoDatabase::Rows& rows, const QSqlError& error) {
                            QVERIFY(!error.isValid());
                            for (const QSqlRecord& row : rows)
                                tables << row.value(0).toString();
                        });
        QTRY_COMPARE(answers.size(), 4);
        QVERIFY(closed);
        QCOMPARE(answers, QStringList({"open failed", "open", "create", "open"}));
        // The select is the last request and may be answered after the fourth name, hence a second
        // wait. Finding t shows that the table outlived the close.
        QTRY_COMPARE(tables, QStringList({"t"}));
    }

    void noAnswerAfterTheDatabaseIsGone() {
        // Declared outside the block so that the callback's reference stays valid after the
        // database is destroyed.
        bool answered = false;
        {
            VideoDatabase database;
            database.open(m_dir.filePath("gone.db"), [&](const QSqlError&) { answered = true; });
        }
        // Its thread has ended, so an answer would already be posted, and be handled before this call.
        bool caughtUp = false;
        QObject marker;
        QMetaObject::invokeMethod(
            &marker, [&caughtUp] { caughtUp = true; }, Qt::QueuedConnection);
        QTRY_VERIFY(caughtUp);
        QVERIFY(!answered);
    }
};

QTEST_GUILESS_MAIN(tst_VideoDatabase)
#include "tst_VideoDatabase.moc"
