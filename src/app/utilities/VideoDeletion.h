#pragma once

#include "VideoData.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>

class Event;

// Deletes one downloaded video: its rows in the database, then its video file, then its thumbnail. The
// record leaves DOWNLOADS_ARRAY as soon as its rows are gone, so the list always tells what the database
// holds. The job belongs to the data manager, not to the screen that asked for it, and finishes even
// when that screen is torn down meanwhile. A file that is already missing counts as deleted; a step that
// fails ends the job. Either way ended() is emitted once, through the event loop, and the job goes.
class VideoDeletion : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        Deleted,
        // The rows could not be deleted: the record and its files are all kept.
        RowKept,
        // The rows are gone but a file could not be deleted.
        FileKept
    };
    Q_ENUM(Outcome)

    // Starts the deletion of the record's video; DATAMANAGER must exist.
    static VideoDeletion* start(const VideoDataPtr& record);
    // The deletions that have not ended yet.
    static QList<VideoDeletion*> underWay();

signals:
    void ended(VideoDeletion::Outcome outcome);

private:
    explicit VideoDeletion(VideoDataPtr record, QObject* parent);

    void deleteRows();
    void onRowsDeleted(Event& e);
    void deleteFile(const QString& path, std::function<void()> next);
    void finish(Outcome outcome);

    VideoDataPtr m_record;
    bool m_ended = false;
};
