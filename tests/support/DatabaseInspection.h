#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

// Runs SQL on a database file on a connection of its own, closed again after: the values of the first
// column of what it selects, or "<error>" when the statement fails.
inline QStringList firstColumnOf(const QString& file, const QString& sql) {
    QStringList values;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "inspection");
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery query(db);
            if (!query.exec(sql))
                values << "<error>";
            while (query.next())
                values << query.value(0).toString();
        }
    }
    QSqlDatabase::removeDatabase("inspection");
    return values;
}
