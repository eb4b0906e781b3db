#pragma once

#include "VideoData.h"
#include "platform/EventDispatcher.h"
#include "utilities/RoutedEventDispatcher.h"
#include "utilities/StorageReconcile.h"
#include "utilities/VideoDatabase.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>

// Owns the app's "ZUV" storage folder: lays it down on the first run, makes and keeps the installation
// identifier (UID) and keeps the database of downloaded videos, read into DOWNLOADS_ARRAY at start-up.
// Raises "Config Loaded" once, when UID and DOWNLOADS_ARRAY are set, and "Video Saved" after each insert
// and each delete. Inserts and deletes may overlap: each "Video Saved" reaches only the listeners that
// were registered for its own request, just before or just after the call. A failed insert is only
// logged; a failed delete is answered too, with DELETE_FAILED set, so that a deletion can end.
//
// The first run copies the packaged folder and writes "uid.xml" last, whole and with the identifier, so
// an interrupted first run leaves no "uid.xml" and the next start is a first run again. At each start a
// missing table is made from the packaged database's schema, a file that is no database is kept under a
// dated name and a fresh one laid down, and the stored files and rows are brought in step (see
// StorageReconcile) before the rows are read.
class DataManager : public QObject, public RoutedEventDispatcher {
    Q_OBJECT
public:
    explicit DataManager(QObject* parent = nullptr);

    void CheckBaseStorage();
    // Inserts the row of a downloaded video.
    void SaveNewVideo(const VideoData& vd);
    // Deletes every row of the video with this ID.
    void DeleteVideo(double n);
    // Deletes the rows of the stored video named by the last "/" part of address, without telling
    // anyone: for a download given up after its row was asked for.
    void DeleteRowsOfVideoFile(const QString& address);

    // Read in the handler of a delete's "Video Saved": whether its rows could not be deleted.
    bool DELETE_FAILED = false;

private:
    // The identifier's file as found at start.
    struct StoredUid {
        bool exists = false;
        bool ok = false;
        QByteArray data;
        QString error;
    };

    void onUidChecked(const StoredUid& stored);
    void layDownFolder(std::function<void()> then);
    void onUidRead(bool ok, const QByteArray& data, const QString& error);
    void CreateUID();
    void BeginHistoryCheck();
    void onDatabaseOpen(const QSqlError& error);
    void checkTable();
    void recreateTable();
    void moveDatabaseAside();
    void onMovedAside(const QString& aside, const QString& error);
    void readTable();
    void onTableRead(const VideoDatabase::Rows& rows, const QSqlError& error);
    void reconcile(const VideoDatabase::Rows& rows);
    void onReconciled(const VideoDatabase::Rows& rows, const StorageReconcile::Outcome& outcome);
    void finishConfig(QList<VideoDataPtr> downloads);
    // A damaged file is moved aside once a start; false when it was already.
    bool recoverFrom(const QSqlError& error);
    void runSavingStatement(const QString& statement, const QVariantList& values, bool answerFailure);

    static VideoDataPtr recordOf(const QSqlRecord& row);

    bool m_movedAside = false;
    // The open asked last has succeeded.
    bool m_databaseOpen = false;

    // Declared last so it closes, and answers no more, before the rest goes.
    VideoDatabase m_database;
};
