#pragma once

#include <QList>
#include <QObject>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <QVariantList>
#include <functional>
#include <optional>

// The database of downloaded videos, on a thread of its own through one named connection and one
// statement. Requests run one after another in the order they were made and answer on this object's
// thread through its event loop, never during the call; once this object is destroyed no answer
// comes. An answer's error is invalid (QSqlError::isValid() false) when the request succeeded.
class VideoDatabase : public QObject {
    Q_OBJECT
public:
    using Rows = QList<QSqlRecord>;
    using Done = std::function<void(const QSqlError& error)>;
    using RowsDone = std::function<void(const Rows& rows, const QSqlError& error)>;

    explicit VideoDatabase(QObject* parent = nullptr);
    // Runs what was asked, then closes the connection.
    ~VideoDatabase() override;

    // Opens the file, made empty when there is none.
    void open(const QString& path, Done done);
    // Closes the connection after what was asked before; it can then be opened again.
    void close(std::function<void()> done);
    // Whether the error says the file is no database, or a damaged one.
    static bool isDamagedFile(const QSqlError& error);
    // Values are bound to the statement's "?" in order.
    void execute(const QString& statement, const QVariantList& values, Done done);
    void select(const QString& statement, const QVariantList& values, RowsDone done);

private:
    // Runs on the database thread.
    void openConnection(const QString& path, QSqlError& error);
    bool run(const QString& statement, const QVariantList& values, QSqlError& error);
    void closeConnection();

    void onThread(std::function<void()> work);
    void answer(std::function<void()> call);

    QThread m_thread;
    QObject* m_threadContext;
    const QString m_connectionName;
    // Made once the connection is open; serves every request after that.
    std::optional<QSqlQuery> m_statement;
};
