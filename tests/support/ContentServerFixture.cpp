/*
 * Runs a content server as a child process and steers it over loopback HTTP. Both start()
 * overloads and restart() go through launch(), which takes the base URL from the first line the
 * child prints; the other URLs are built from that value. The fault, probe, catalogue, trending
 * and store setters each encode a small form and send it through control() and post(), so they
 * need a running server. The request log and the stored mails are read straight from files in the
 * data folder, which works after stop() too, as long as that folder exists.
 */
#include "ContentServerFixture.h"

#include "TestPaths.h"

#include <QByteArray>
#include <QDebug>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrl>

#include <sys/prctl.h>

#include <csignal>

namespace {

// Each limit bounds a single wait, not a whole operation: a server that prints its line in pieces,
// or an answer that arrives in pieces, gets the full time again for every piece.
constexpr int startTimeoutMs = 10000;
constexpr int stopTimeoutMs = 10000;
constexpr int controlTimeoutMs = 5000;

// Only the value is percent-encoded, so "&" or "=" inside it cannot split the form: field
// "ui=getappvars" becomes "field=ui%3Dgetappvars". The key must already be plain.
QByteArray formField(const char* key, const QString& value) {
    return QByteArray(key) + "=" + QUrl::toPercentEncoding(value);
}

} // namespace

// Defined here, like the destructor, because the header only forward-declares the classes held by
// unique_ptr.
ContentServerFixture::ContentServerFixture() = default;

// The server has to end before the members go: temporaryDir_ is declared after process_ and so is
// destroyed first, which would remove the folder under a running server.
ContentServerFixture::~ContentServerFixture() {
    stop();
}

bool ContentServerFixture::start() {
    stop();
    // This assignment deletes the folder of an earlier start(), so stop() has to come before it.
    temporaryDir_ = std::make_unique<QTemporaryDir>();
    if (!temporaryDir_->isValid()) {
        qWarning() << "ContentServerFixture: no temporary folder";
        return false;
    }
    return launch(temporaryDir_->path());
}

// Leaves temporaryDir_ alone, so the dataDir() of an earlier start() can be passed in again with
// its contents.
bool ContentServerFixture::start(const QString& dataDir) {
    stop();
    return launch(dataDir);
}

bool ContentServerFixture::restart() {
    stop();
    // stop() keeps port_ and dataDir_; port_ is 0 only while no launch has yet succeeded, and then
    // there is nothing to restart.
    return port_ != 0 && launch(dataDir_, port_);
}

bool ContentServerFixture::launch(const QString& dataDir, int port) {
    // Set before anything else because logPath() is derived from it.
    dataDir_ = dataDir;
    QFile log(logPath());
    if (log.exists() && !log.resize(0)) {
        qWarning() << "ContentServerFixture: cannot clear" << logPath();
        return false;
    }
    process_ = std::make_unique<QProcess>();
    process_->setProgram(QString::fromUtf8(TestPaths::binDir) + "/zuv-content-server");
    process_->setArguments({"--port", QString::number(port), "--data", dataDir, "--log", logPath()});
    // Standard output stays readable here for the address line, while the server's errors go to
    // the test's own error output.
    process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A test that crashes takes its server with it.
    process_->setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    process_->start();
    if (!process_->waitForStarted(startTimeoutMs)) {
        qWarning() << "ContentServerFixture: cannot start" << process_->program() << process_->errorString();
        stop();
        return false;
    }
    // Waits for a complete line, since one read may deliver only part of the address.
    while (!process_->canReadLine()) {
        if (!process_->waitForReadyRead(startTimeoutMs)) {
            qWarning() << "ContentServerFixture: the server printed no address";
            stop();
            return false;
        }
    }
    const QString line = QString::fromUtf8(process_->readLine()).trimmed();
    if (!line.startsWith("http://127.0.0.1:") || !line.endsWith('/')) {
        qWarning() << "ContentServerFixture: unexpected first line" << line;
        stop();
        return false;
    }
    baseUrl_ = line;
    port_ = QUrl(line).port();
    return true;
}

void ContentServerFixture::stop() {
    if (process_ && process_->state() != QProcess::NotRunning) {
        process_->terminate();
        if (!process_->waitForFinished(stopTimeoutMs)) {
            qWarning() << "ContentServerFixture: the server did not stop; killing it";
            process_->kill();
            process_->waitForFinished(stopTimeoutMs);
        }
    }
    process_.reset();
    // An empty base URL is how post() recognises that no server is running.
    baseUrl_.clear();
}

QString ContentServerFixture::baseUrl() const {
    return baseUrl_;
}

QString ContentServerFixture::probeUrl() const {
    return baseUrl_ + "probe";
}

QString ContentServerFixture::videoStoreUrl() const {
    return baseUrl_ + "video/";
}

QString ContentServerFixture::uploadUrl(const QString& picture) const {
    return baseUrl_ + "wp-content/uploads/" + picture;
}

QString ContentServerFixture::dataDir() const {
    return dataDir_;
}

QStringList ContentServerFixture::requestLog() const {
    QFile log(logPath());
    if (!log.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
}

// The space added to request ends the match at the full target: "GET /probe" counts neither "GET
// /probes" nor "GET /probe?x=1".
int ContentServerFixture::requestCount(const QString& request) const {
    int count = 0;
    for (const QString& line : requestLog())
        count += line.startsWith(request + ' ') ? 1 : 0;
    return count;
}

// Returns an empty list when the database cannot be opened.
QList<QStringList> ContentServerFixture::mails() const {
    QList<QStringList> mails;
    const QString connection = QStringLiteral("fixture-mails");
    {
        // The inner block destroys the query and the database handle before removeDatabase(),
        // which requires that the connection is no longer in use. Removing it frees the fixed name
        // for the next call.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(dataDir_ + QStringLiteral("/content.sqlite"));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery query(QStringLiteral("SELECT name, phone, country, email, subject, mssg FROM mails "
                                           "ORDER BY rowid"),
                            db);
            while (query.next()) {
                QStringList fields;
                for (int i = 0; i < 6; ++i)
                    fields << query.value(i).toString();
                mails << fields;
            }
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return mails;
}

void ContentServerFixture::clearLog() {
    QFile log(logPath());
    if (log.exists()) {
        log.resize(0);
    }
}

bool ContentServerFixture::setFault(const QString& pathPattern, const QString& mode, qint64 value, int count,
                                    const QString& field) {
    return control("action=fault&" + formField("pattern", pathPattern) + "&" + formField("mode", mode) + "&" +
                   formField("value", QString::number(value)) + "&" +
                   formField("count", QString::number(count)) + "&" + formField("field", field));
}

bool ContentServerFixture::clearFaults() {
    return control("action=clear");
}

bool ContentServerFixture::setProbe(bool on) {
    return control(on ? "action=probe&on=1" : "action=probe&on=0");
}

bool ContentServerFixture::setCatalogue(const QString& totalJson, bool records) {
    return control("action=catalogue&" + formField("total", totalJson) +
                   (records ? "&records=1" : "&records=0"));
}

// The IDs 3 and 17 are sent as "ids=3%2C17". An empty list still sends an "ids" field, unlike
// resetTrending(), which leaves it out.
bool ContentServerFixture::setTrending(const QList<qint64>& ids) {
    QStringList texts;
    for (const qint64 id : ids)
        texts << QString::number(id);
    return control("action=trending&" + formField("ids", texts.join(u',')));
}

bool ContentServerFixture::resetTrending() {
    return control("action=trending");
}

bool ContentServerFixture::setAppVarsStore(const QString& url) {
    return control("action=appvars&" + formField("path", url));
}

bool ContentServerFixture::post(const QString& path, const QByteArray& form) {
    const QUrl base(baseUrl_);
    if (!base.isValid() || base.port() <= 0) {
        qWarning() << "ContentServerFixture: the server is not running";
        return false;
    }
    // A blocking socket: the caller's event loop need not run, and nothing else of the test runs meanwhile.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(base.port()));
    if (!socket.waitForConnected(controlTimeoutMs)) {
        qWarning() << "ContentServerFixture: cannot reach the server:" << socket.errorString();
        return false;
    }
    // Content-Length counts the bytes of the encoded form, and "Connection: close" asks the server
    // to end the connection, which ends the read loop below without waiting for the timeout.
    socket.write("POST " + path.toUtf8() + " HTTP/1.1\r\nHost: " + base.authority().toUtf8() +
                 "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                 QByteArray::number(form.size()) + "\r\nConnection: close\r\n\r\n" + form);
    QByteArray answer;
    while (socket.waitForReadyRead(controlTimeoutMs) || socket.bytesAvailable() > 0) {
        answer += socket.readAll();
    }
    answer += socket.readAll();
    if (!answer.startsWith("HTTP/1.1 200")) {
        qWarning() << "ContentServerFixture: request" << path << form << "answered" << answer;
        return false;
    }
    return true;
}

QString ContentServerFixture::logPath() const {
    return dataDir_ + "/requests.log";
}
