#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Brings "ZUV/Videos" and "ZUV/Thumbs" in step with the rows of the database of downloads, for what an
// interrupted run left over: a row whose video is missing is given up, and a file that no kept row
// names is removed. Blocking: run it off the UI thread.
class StorageReconcile {
public:
    StorageReconcile() = delete;

    struct Row {
        qint64 rowId = 0;
        // The stored files the row names; empty when its name is refused.
        QString video;
        QString thumb;
    };
    struct Outcome {
        QList<qint64> rowsWithoutVideo;
        QStringList removedFiles;
    };

    static Outcome reconcile(const QList<Row>& rows);

private:
    static QStringList filesIn(const QString& folder);
};
