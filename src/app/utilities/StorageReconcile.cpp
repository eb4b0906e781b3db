/*
 * Gathers the paths named by rows whose video exists, then deletes whatever the two folders hold
 * beyond them. Paths are compared as text, so rows must spell them as filesIn() does.
 */
#include "utilities/StorageReconcile.h"

#include "utilities/LocalFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

StorageReconcile::Outcome StorageReconcile::reconcile(const QList<Row>& rows) {
    Outcome outcome;
    QSet<QString> named;
    for (const Row& row : rows) {
        // The thumb is not recorded either, so it is removed below unless a kept row names it.
        if (row.video.isEmpty() || !QFileInfo(row.video).isFile()) {
            outcome.rowsWithoutVideo.append(row.rowId);
            continue;
        }
        named.insert(row.video);
        named.insert(row.thumb);
    }
    const QString zuv = LocalFiles::zuvFolder();
    for (const QString& folder : {zuv + QStringLiteral("/Videos"), zuv + QStringLiteral("/Thumbs")})
        for (const QString& file : filesIn(folder))
            if (!named.contains(file) && QFile::remove(file))
                outcome.removedFiles.append(file);
    return outcome;
}

QStringList StorageReconcile::filesIn(const QString& folder) {
    const QDir dir(folder);
    QStringList files;
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        files.append(dir.filePath(name));
    return files;
}
