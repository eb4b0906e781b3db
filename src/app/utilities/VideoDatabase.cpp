/*
 * Keeps SQLite work on a private thread and brings the results back. A request is wrapped in a
 * lambda that onThread posts to m_threadContext, an object living on that thread; the lambda does
 * the work and hands the callback to answer, which posts it to this object. The connection and
 * m_statement are touched on the private thread alone, so they need no lock, and the event queue
 * keeps the requests in order. A filled m_statement is the mark of an open connection.
 */
#include "utilities/VideoDatabase.h"

#include "AppLogging.h"

#include <QAtomicInteger>
#include <QDebug>
#include <QMetaObject>
#include <QSqlDatabase>
#include <QStringList>

namespace {
QString newConnectionName() {
    // Qt registers connections by name for the whole process, so two objects sharing a name would
    // share or replace a connection. The counter is atomic so that objects made on different
    // threads still get different names.
    static QAtomicInteger<quint64> count;
    return QStringLiteral("zuv-videos-%1").arg(++count);
}

QSqlError notOpen() {
    return QSqlError(QStringLiteral("The database is not open"), QStringLiteral("no open connection"),
                     QSqlError::ConnectionError);
}
} // namespace

VideoDatabase::VideoDatabase(QObject* parent)
    : QObject(parent), m_threadContext(new QObject), m_connectionName(newConnectionName()) {
    m_thread.setObjectName(QStringLiteral("VideoDatabase"));
    // The context object has no parent, because Qt refuses to move an object that has one to
    // another thread.
    m_threadContext->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_threadContext, &QObject::deleteLater);
    m_thread.start();
    // The driver's library takes milliseconds to load: loaded now, while the caller finds the path, it
    // is ready when the file is opened.
    onThread([this] { QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName); });
}

VideoDatabase::~VideoDatabase() {
    // Blocks until the earlier requests and the close have run, since the connection has to be
    // closed on the thread that uses it. Destroying this object from the database thread itself
    // would therefore deadlock.
    QMetaObject::invokeMethod(
        m_threadContext, [this] { closeConnection(); }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

void VideoDatabase::open(const QString& path, Done done) {
    onThread([this, path, done = std::move(done)] {
        QSqlError error;
        openConnection(path, error);
        answer([done, error] { done(error); });
    });
}

void VideoDatabase::close(std::function<void()> done) {
    onThread([this, done = std::move(done)] {
        closeConnection();
        answer(done);
    });
}

bool VideoDatabase::isDamagedFile(const QSqlError& error) {
    static const QStringList damaged = {QStringLiteral("11"), QStringLiteral("26")}; // SQLITE_CORRUPT, NOTADB
    return damaged.contains(error.nativeErrorCode());
}

void VideoDatabase::execute(const QString& statement, const QVariantList& values, Done done) {
    onThread([this, statement, values, done = std::move(done)] {
        QSqlError error;
        // The statement is reused, so it is finished after each request to release what SQLite
        // holds for it.
        if (run(statement, values, error))
            m_statement->finish();
        answer([done, error] { done(error); });
    });
}

void VideoDatabase::select(const QString& statement, const QVariantList& values, RowsDone done) {
    onThread([this, statement, values, done = std::move(done)] {
        QSqlError error;
        Rows rows;
        if (run(statement, values, error)) {
            while (m_statement->next())
                rows.append(m_statement->record());
            // next() returns false at the end of the rows and on an error alike; only lastError
            // tells them apart. Rows read before an error are dropped, so an answer never carries
            // a partial result.
            if (m_statement->lastError().isValid()) {
                error = m_statement->lastError();
                rows.clear();
            }
            m_statement->finish();
        }
        answer([done, rows, error] { done(rows, error); });
    });
}

void VideoDatabase::openConnection(const QString& path, QSqlError& error) {
    if (m_statement) {
        error = QSqlError(QStringLiteral("The database is already open"), path, QSqlError::ConnectionError);
        return;
    }
    // The constructor registered the connection for the first open, but closeConnection removes
    // it, so a later open has to add it again. The false keeps database() from opening it before
    // the path is set.
    QSqlDatabase database = QSqlDatabase::contains(m_connectionName)
                                ? QSqlDatabase::database(m_connectionName, false)
                                : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    database.setDatabaseName(path);
    if (!database.open()) {
        error = database.lastError();
        if (!error.isValid())
            error = QSqlError(QStringLiteral("Error opening database"), path, QSqlError::ConnectionError);
        return;
    }
    m_statement.emplace(database);
}

bool VideoDatabase::run(const QString& statement, const QVariantList& values, QSqlError& error) {
    if (!m_statement) {
        error = notOpen();
        return false;
    }
    if (!m_statement->prepare(statement)) {
        error = m_statement->lastError();
        return false;
    }
    for (const QVariant& value : values)
        m_statement->addBindValue(value);
    if (!m_statement->exec()) {
        error = m_statement->lastError();
        m_statement->finish();
        return false;
    }
    return true;
}

void VideoDatabase::closeConnection() {
    const bool wasOpen = m_statement.has_value();
    // The query and the local database handle both refer to the connection, so both must be gone
    // before removeDatabase; the inner block ends the handle's life in time.
    m_statement.reset();
    {
        QSqlDatabase database = QSqlDatabase::database(m_connectionName, false);
        database.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
    if (wasOpen)
        qCInfo(lcStorage).noquote() << "Database Connection Closed";
}

void VideoDatabase::onThread(std::function<void()> work) {
    QMetaObject::invokeMethod(m_threadContext, std::move(work), Qt::QueuedConnection);
}

// Queued even when called from this object's own thread; Qt discards calls still waiting when the
// object is destroyed.
void VideoDatabase::answer(std::function<void()> call) {
    QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
}
