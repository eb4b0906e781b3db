#pragma once

#include "VideoData.h"
#include "platform/EventDispatcher.h"
#include "utilities/RoutedEventDispatcher.h"
#include "utilities/VideoDatabase.h"

#include <QObject>

// Owns the app's "ZUV" storage folder: lays it down on the first run, makes and keeps the installation
// identifier (UID) and keeps the database of downloaded videos, read into DOWNLOADS_ARRAY at start-up.
// Raises "Config Loaded" once, when UID and DOWNLOADS_ARRAY are set, and "Video Saved" after each insert
// and each delete. Inserts and deletes may overlap: each "Video Saved" reaches only the listeners that
// were registered for its own request, just before or just after the call. A failed insert is only
// logged; a failed delete is answered too, with DELETE_FAILED set, so that a deletion can end.
class DataManager : public QObject, public RoutedEventDispatcher {
    Q_OBJECT
public:
    explicit DataManager(QObject* parent = nullptr);

    void CheckBaseStorage();
    // Inserts the row of a downloaded video.
    void SaveNewVideo(const VideoData& vd);
    // Deletes every row of the video with this ID.
    void DeleteVideo(double n);

    // Read in the handler of a delete's "Video Saved": whether its rows could not be deleted.
    bool DELETE_FAILED = false;

private:
    void onUidChecked(bool exists);
    void onUidRead(bool ok, const QByteArray& data, const QString& error);
    void CreateUID();
    void BeginHistoryCheck();
    void onDatabaseOpen(const QSqlError& error);
    void readTable();
    void onTableRead(const VideoDatabase::Rows& rows, const QSqlError& error);
    void finishConfig(QList<VideoDataPtr> downloads);
    void runSavingStatement(const QString& statement, const QVariantList& values, bool answerFailure);

    static VideoDataPtr recordOf(const QSqlRecord& row);

    // Declared last so it closes, and answers no more, before the rest goes.
    VideoDatabase m_database;
};
