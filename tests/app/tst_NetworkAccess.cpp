/*
 * Checks how NetworkAccess treats addresses it must refuse, fetches and posts to a real local
 * server, gives up on silent requests and reuses a connection made ahead. Bytes travel over real
 * sockets and need the Qt event loop, while the stall limit runs on Ticker's virtual time and
 * passes when a test calls advance. The content server is started once and shared, so init clears
 * its faults and log before a test runs. The tests delete the replies they are handed.
 */
#include "ContentServerFixture.h"
#include "LogCapture.h"
#include "platform/Ticker.h"
#include "utilities/NetworkAccess.h"

#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <sys/stat.h>

// The one place that builds the app's requests: web addresses only, and the stall rule on the ticker.
class tst_NetworkAccess : public QObject {
    Q_OBJECT
    ContentServerFixture m_server;
    QTemporaryDir m_folder;

    // Turns the event loop for up to 10 s of real time and returns false if the reply is still
    // open, so callers wrap it in QVERIFY to fail in their own test.
    static bool finishes(QNetworkReply* reply) {
        return QTest::qWaitFor([reply] { return reply->isFinished(); }, 10000);
    }

private slots:
    void initTestCase() {
        Ticker::instance().useVirtualTime();
        QVERIFY(m_server.start());
    }
    void init() {
        QVERIFY(m_server.clearFaults());
        m_server.clearLog();
    }

    // A FIFO would block the thread that opens it; nothing here is opened at all.
    void onlyWebAddressesAreOpened_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("post");
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("file, posted") << "file:///etc/passwd" << true;
        QTest::newRow("FIFO") << "FIFO" << false;
        QTest::newRow("qrc") << "qrc:/data/no_image.png" << false;
        QTest::newRow("data") << "data:image/png;base64,iVBORw0KGgo=" << false;
        QTest::newRow("ftp") << "ftp://127.0.0.1/a.jpg" << false;
        QTest::newRow("no scheme") << "wp-content/uploads/a.jpg" << false;
        QTest::newRow("http without a host") << "http:///a.jpg" << false;
    }
    void onlyWebAddressesAreOpened() {
        QFETCH(QString, address);
        QFETCH(bool, post);
        // The temporary path is known only at run time, so the row holds a marker that is swapped
        // for a real address here. One row may use it: the folder is shared by the rows, and a
        // second mkfifo on the same path would fail.
        if (address == "FIFO") {
            const QString fifo = m_folder.filePath("fifo");
            QCOMPARE(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
            address = QUrl::fromLocalFile(fifo).toString();
        }
        // Has to exist before the call, because the refusal is logged during it and checked right
        // after.
        LogCapture log;
        QNetworkReply* reply =
            post ? NetworkAccess::postForm(QUrl(address), "a=1") : NetworkAccess::get(QUrl(address));
        QVERIFY(!reply->isFinished()); // fails through the event loop, as a transfer does
        QCOMPARE(log.lines(), QStringList{"NOT A WEB ADDRESS, NOT OPENED: " + QUrl(address).toString()});
        int finished = 0;
        int errors = 0;
        // Connecting after the call is early enough, since the failure is delivered from the event
        // loop. Both signals must come exactly once.
        connect(reply, &QNetworkReply::finished, this, [&finished] { ++finished; });
        connect(reply, &QNetworkReply::errorOccurred, this, [&errors] { ++errors; });
        QVERIFY(finishes(reply));
        QCOMPARE(finished, 1);
        QCOMPARE(errors, 1);
        QCOMPARE(NetworkAccess::errorOf(reply), QNetworkReply::ProtocolUnknownError);
        QVERIFY(reply->readAll().isEmpty());
        // A refused reply belongs to the manager as a child; deleting it by hand also takes it off
        // that parent.
        QCOMPARE(reply->parent(), &NetworkAccess::manager());
        delete reply;
    }

    void webAddressesAreFetchedAndPosted() {
        QNetworkReply* get = NetworkAccess::get(QUrl(m_server.baseUrl() + "taxonomy-api.php"));
        QNetworkReply* post =
            NetworkAccess::postForm(QUrl(m_server.baseUrl() + "likehelper.php?ran=1"), "ui=getappvars");
        QVERIFY(finishes(get) && finishes(post));
        QCOMPARE(NetworkAccess::errorOf(get), QNetworkReply::NoError);
        QVERIFY(get->readAll().startsWith("["));
        QVERIFY(post->readAll().contains("<path>"));
        // The two are answered in either order.
        QStringList requests;
        // Keeps method, target and form, and drops the status and byte count that follow them in
        // the line.
        for (const QString& line : m_server.requestLog())
            requests << line.section(' ', 0, 2);
        QVERIFY2(requests.contains("POST /likehelper.php?ran=1 ui=getappvars"),
                 qPrintable(requests.join('\n')));
        delete get;
        delete post;
    }

    void aRequestThatHearsNothingEndsAsATimeOut() {
        QVERIFY(m_server.setFault("likehelper.php", "stall"));
        QNetworkReply* reply =
            NetworkAccess::postForm(QUrl(m_server.baseUrl() + "likehelper.php"), "ui=getlikes");
        // The body sent is the last the reply hears of: the stall is counted from there.
        bool sent = false;
        // The test for total > 0 matters: a report of 0 of 0 bytes would otherwise count as a sent
        // body.
        connect(reply, &QNetworkReply::uploadProgress, this,
                [&sent](qint64 bytes, qint64 total) { sent = total > 0 && bytes == total; });
        QTRY_VERIFY(sent);
        QTRY_COMPARE(m_server.requestLog().size(), 1);
        // One millisecond short of the limit must leave the reply open; the next one ends it
        // inside advance, with no turn of the event loop.
        Ticker::instance().advance(NetworkAccess::STALL_MS - 1);
        QVERIFY(!reply->isFinished());
        Ticker::instance().advance(1);
        QVERIFY(reply->isFinished());
        QCOMPARE(NetworkAccess::errorOf(reply), QNetworkReply::TimeoutError);
        QCOMPARE(NetworkAccess::errorNameOf(reply), QString("TimeoutError"));
        QCOMPARE(NetworkAccess::errorTextOf(reply), QString("nothing received for 30 s"));
        delete reply;
    }

    // The first request goes on the connection made ahead, as the first bytes it carries: the server
    // sees one connection.
    void aConnectionMadeAheadCarriesTheFirstRequest() {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        // listen was given no port, so the system picked a free one and it is read back here.
        const QString base = QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort());
        LogCapture log;
        NetworkAccess::connectAhead(QUrl("file:///etc/passwd"));
        NetworkAccess::connectAhead(QUrl(base));
        QVERIFY(server.waitForNewConnection(10000));
        QTcpSocket* ahead = server.nextPendingConnection();
        // The file address given to connectAhead is dropped without a log line, unlike one given
        // to get or postForm.
        QVERIFY(log.lines().isEmpty());

        QNetworkReply* reply = NetworkAccess::get(QUrl(base + "taxonomy-api.php"));
        // Waits for a whole line, as the request may arrive in pieces.
        QTRY_VERIFY(ahead->canReadLine());
        QVERIFY(ahead->readLine().startsWith("GET /taxonomy-api.php HTTP/1.1"));
        // Content-Length matches the two bytes of the body, so the reply finishes while the
        // connection stays open.
        ahead->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
        QVERIFY(finishes(reply));
        QCOMPARE(reply->readAll(), QByteArray("ok"));
        QVERIFY(!server.hasPendingConnections());
        delete reply;
    }

    void aFinishedRequestIsNotCutLater() {
        QNetworkReply* reply = NetworkAccess::get(QUrl(m_server.baseUrl() + "taxonomy-api.php"));
        QVERIFY(finishes(reply));
        // Twice the limit passes after the end: a stall count still running would have turned the
        // result into a time-out.
        Ticker::instance().advance(2 * NetworkAccess::STALL_MS);
        QCOMPARE(NetworkAccess::errorOf(reply), QNetworkReply::NoError);
        QVERIFY(!reply->readAll().isEmpty());
        delete reply;
    }
};

QTEST_GUILESS_MAIN(tst_NetworkAccess)
#include "tst_NetworkAccess.moc"
