/*
 * Runs a deletion as a chain in which each step starts from the answer to the one before. start
 * makes the job a child of the data manager and asks for the rows to go, onRowsDeleted takes the
 * answer, and deleteFile carries the rest of the chain in its next argument. The outcomes all pass
 * through finish, which reports and disposes of the job.
 */
#include "utilities/VideoDeletion.h"

#include "AppLogging.h"
#include "GlobalVarContainer.h"
#include "ZUVEvent.h"
#include "platform/FileOps.h"
#include "utilities/DataManager.h"
#include "utilities/LocalFiles.h"

#include <QDebug>

VideoDeletion* VideoDeletion::start(const VideoDataPtr& record) {
    auto* job = new VideoDeletion(record, GlobalVarContainer::DATAMANAGER);
    job->deleteRows();
    return job;
}

QList<VideoDeletion*> VideoDeletion::underWay() {
    QList<VideoDeletion*> jobs;
    // An ended job stays a child until its deferred deletion runs, so m_ended has to filter it
    // out.
    if (DataManager* data = GlobalVarContainer::DATAMANAGER)
        for (VideoDeletion* job : data->findChildren<VideoDeletion*>(QString(), Qt::FindDirectChildrenOnly))
            if (!job->m_ended)
                jobs << job;
    return jobs;
}

VideoDeletion::VideoDeletion(VideoDataPtr record, QObject* parent)
    : QObject(parent), m_record(std::move(record)) {}

void VideoDeletion::deleteRows() {
    DataManager* data = GlobalVarContainer::DATAMANAGER;
    // Subscribed before asking, so that even an immediate answer is heard.
    data->addEventListener(ZUVEvent::VIDEO_SAVED, this, &VideoDeletion::onRowsDeleted);
    data->DeleteVideo(m_record->ID);
}

void VideoDeletion::onRowsDeleted(Event&) {
    DataManager* data = GlobalVarContainer::DATAMANAGER;
    // Listens for one answer only; a later VIDEO_SAVED would run the file steps again.
    data->removeEventListener(ZUVEvent::VIDEO_SAVED, this, &VideoDeletion::onRowsDeleted);
    if (data->DELETE_FAILED) {
        finish(Outcome::RowKept);
        return;
    }
    const double id = m_record->ID;
    GlobalVarContainer::DOWNLOADS_ARRAY.removeIf([id](const VideoDataPtr& vd) { return vd->ID == id; });
    // The thumbnail's turn comes only inside the video file's continuation, so a video file that
    // stays also leaves its thumbnail.
    deleteFile(LocalFiles::videoFile(m_record->FILENAME), [this] {
        deleteFile(LocalFiles::thumbFile(m_record->THUMBNAIL), [this] { finish(Outcome::Deleted); });
    });
}

// A path refused as a file name names no stored file, so there is nothing to delete.
void VideoDeletion::deleteFile(const QString& path, std::function<void()> next) {
    if (path.isEmpty()) {
        next();
        return;
    }
    FileOps::removeAsync(path, this, [this, path, next](bool ok, const QString& error) {
        if (ok) {
            next();
            return;
        }
        // A removal also fails when the file is missing, so its existence decides between going on
        // and FileKept.
        FileOps::existsAsync(path, this, [this, error, next](bool exists) {
            if (!exists) {
                next();
                return;
            }
            qCInfo(lcStorage).noquote() << "Could not delete the stored video: " + error;
            finish(Outcome::FileKept);
        });
    });
}

void VideoDeletion::finish(Outcome outcome) {
    // Set before the signal, so a slot that calls underWay() no longer finds this job. deleteLater
    // lets the calling lambda return first.
    m_ended = true;
    emit ended(outcome);
    deleteLater();
}
