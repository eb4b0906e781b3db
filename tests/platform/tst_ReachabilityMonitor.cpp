/*
 * Checks ReachabilityMonitor against a small HTTP server on the loopback address. Two kinds of
 * time meet here: poll intervals and time-outs follow the virtual time of Ticker, moved by
 * advance(), while requests and answers cross real sockets and need the event loop. A test
 * therefore waits with QTRY_COMPARE until a request or report has arrived before it advances the
 * clock up to a limit. Responder notes the requests it gets and Reports the codes the monitor
 * sends.
 */
#include "platform/ReachabilityMonitor.h"
#include "platform/StatusEvent.h"
#include "platform/Ticker.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace {
// A loopback HTTP server that answers every request with one status line, or never answers.
class Responder : public QObject {
public:
    // Code and phrase without a line end; onRequest() adds the protocol before it and the headers
    // after it.
    QByteArray statusLine = "200 OK";
    // Looked at for each request, so a test can switch it while the monitor is running.
    bool stall = false;
    // Holds the method alone, such as "HEAD", in order of arrival.
    QStringList requests;

    Responder() {
        // With no port given the system picks a free one, so tests can run side by side; url()
        // passes it on.
        QVERIFY(m_server.listen(QHostAddress::LocalHost));
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so the queue is emptied.
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                m_sockets << socket;
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onRequest(socket); });
            }
        });
    }
    QUrl url() const { return QUrl(QString("http://127.0.0.1:%1/probe").arg(m_server.serverPort())); }
    void shutDown() {
        m_server.close();
        // Closing the server only ends listening; connections already accepted have to be cut one
        // by one.
        for (const auto& socket : m_sockets)
            if (socket)
                socket->abort();
    }

private:
    void onRequest(QTcpSocket* socket) {
        const QByteArray request = socket->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        // Takes the text before the first blank: "GET /probe HTTP/1.1" gives "GET". It is noted
        // before the stall check, so a test can wait for a request that gets no answer.
        requests << QString::fromLatin1(request.left(request.indexOf(' ')));
        if (stall)
            return;
        // The length of 0 tells the client that the answer is complete, and "close" that the next
        // poll needs a new connection.
        socket->write("HTTP/1.1 " + statusLine + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        // Sends what is still buffered before it closes, which abort() would drop.
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QList<QPointer<QTcpSocket>> m_sockets;
};

struct Reports {
    QStringList codes;
    void listenTo(ReachabilityMonitor& monitor) {
        monitor.addEventListener(StatusEvent::STATUS, this,
                                 [this](Event& e) { codes << static_cast<StatusEvent&>(e).code(); });
    }
};
} // namespace

class tst_ReachabilityMonitor : public QObject {
    Q_OBJECT
    Ticker& ticker = Ticker::instance();

private slots:
    // Comes before any monitor is started, so that no interval or time-out runs on real time.
    void initTestCase() { ticker.useVirtualTime(); }

    void firstReportFollowsTheFirstAnswer_data() {
        QTest::addColumn<QByteArray>("statusLine");
        QTest::addColumn<bool>("shutDown");
        QTest::addColumn<QString>("code");
        QTest::newRow("ok") << QByteArray("200 OK") << false << ReachabilityMonitor::AVAILABLE;
        QTest::newRow("no content") << QByteArray("204 No Content") << false
                                    << ReachabilityMonitor::AVAILABLE;
        // A server that answers can still be unavailable: the rows with 200 and 204 count as
        // available, those with 404 and 503 don't.
        QTest::newRow("not found") << QByteArray("404 Not Found") << false
                                   << ReachabilityMonitor::UNAVAILABLE;
        QTest::newRow("server error")
            << QByteArray("503 Service Unavailable") << false << ReachabilityMonitor::UNAVAILABLE;
        QTest::newRow("nobody listening") << QByteArray("200 OK") << true << ReachabilityMonitor::UNAVAILABLE;
    }
    void firstReportFollowsTheFirstAnswer() {
        QFETCH(QByteArray, statusLine);
        QFETCH(bool, shutDown);
        QFETCH(QString, code);
        Responder server;
        server.statusLine = statusLine;
        if (shutDown)
            server.shutDown();
        ReachabilityMonitor monitor(server.url());
        Reports reports;
        reports.listenTo(monitor);

        monitor.start();
        // start() itself reports nothing, so a caller isn't called back from inside it.
        QVERIFY(reports.codes.isEmpty());
        QTRY_COMPARE(reports.codes, QStringList{code});
        QCOMPARE(monitor.available(), code == ReachabilityMonitor::AVAILABLE);
        // One HEAD request is enough for the first report, and HEAD is used when no method is
        // given. A server that was shut down has seen no request to compare.
        if (!shutDown)
            QCOMPARE(server.requests, QStringList{"HEAD"});
    }

    // The server stalls after the first answer, so every later poll shows as a report at its time-out,
    // at a moment the test knows.
    void pollsFollowTheIntervalUntilStopped() {
        Responder server;
        ReachabilityMonitor monitor(server.url(), ReachabilityMonitor::Method::Get);
        Reports reports;
        reports.listenTo(monitor);
        // Sets the interval from inside the report, which must already count for the poll that
        // follows.
        monitor.addEventListener(StatusEvent::STATUS, &monitor,
                                 [&](Event&) { monitor.setPollInterval(10000); });
        monitor.start();
        QTRY_COMPARE(reports.codes.size(), 1);
        // Set after the first answer and before the clock moves, so the second poll is the first
        // to stall.
        server.stall = true;

        // One millisecond short of the interval: no report may come at 9999, and the poll goes out
        // at 10000.
        ticker.advance(9999);
        QCOMPARE(reports.codes.size(), 1);
        ticker.advance(1);
        // The request travels on real sockets, so it must have arrived before the clock goes on to
        // the time-out.
        QTRY_COMPARE(server.requests, QStringList({"GET", "GET"}));
        ticker.advance(ReachabilityMonitor::DEFAULT_TIMEOUT_MS - 1);
        QCOMPARE(reports.codes.size(), 1);
        ticker.advance(1);
        // Compared without waiting: the time-out reports within advance().
        QCOMPARE(reports.codes,
                 QStringList({ReachabilityMonitor::AVAILABLE, ReachabilityMonitor::UNAVAILABLE}));
        QVERIFY(!monitor.available());

        monitor.stop();
        // Six intervals of 10000 go by, and after stop() none of them may add a report.
        ticker.advance(60000);
        QCOMPARE(reports.codes.size(), 2);
    }

    void aStalledServerReadsAsUnavailableAfterTheTimeout() {
        Responder server;
        server.stall = true;
        ReachabilityMonitor monitor(server.url());
        monitor.setPollInterval(10000);
        Reports reports;
        reports.listenTo(monitor);
        monitor.start();
        QTRY_COMPARE(server.requests.size(), 1);

        ticker.advance(ReachabilityMonitor::DEFAULT_TIMEOUT_MS - 1);
        QCOMPARE(reports.codes.size(), 0);
        ticker.advance(1);
        QCOMPARE(reports.codes, QStringList{ReachabilityMonitor::UNAVAILABLE});

        server.stall = false; // the server comes back: the next poll finds it
        // The next poll is due one interval after the time-out was reported; its answer again
        // needs the event loop.
        ticker.advance(10000);
        QTRY_COMPARE(reports.codes,
                     QStringList({ReachabilityMonitor::UNAVAILABLE, ReachabilityMonitor::AVAILABLE}));
        QVERIFY(monitor.available());
    }

    void stopDuringAPollReportsNothing() {
        Responder server;
        server.stall = true;
        // Declared outside the block so that it outlives the monitor that reports to it.
        Reports reports;
        {
            ReachabilityMonitor monitor(server.url());
            reports.listenTo(monitor);
            monitor.start();
            QTRY_COMPARE(server.requests.size(), 1);
            monitor.stop();
            ticker.advance(ReachabilityMonitor::DEFAULT_TIMEOUT_MS);
            QVERIFY(reports.codes.isEmpty());
            // A stopped monitor can be started again and polls at once, which makes the second
            // request.
            monitor.start();
            QTRY_COMPARE(server.requests.size(), 2);
        } // destroyed while polling: its time-out must not fire
        ticker.advance(ReachabilityMonitor::DEFAULT_TIMEOUT_MS);
        QVERIFY(reports.codes.isEmpty());
    }
};

// Sockets and timers need no windows, so a core application is enough.
QTEST_GUILESS_MAIN(tst_ReachabilityMonitor)
#include "tst_ReachabilityMonitor.moc"
