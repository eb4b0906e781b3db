/*
 * Runs each download as a chain of callbacks on the first entry of m_entries: video transfer,
 * thumbnail transfer, database insert, rename of the video, announcement. A step ends by starting
 * the next one or in failEntry, and both outcomes meet in nextEntry, which drops the entry and
 * starts the one behind it. What has to be undone is collected in the entry itself, in madeFiles
 * and rowAsked, so failure and destruction share undoEntry. m_transfer, m_saveTimeout, localFile
 * and remotePath hold the state of the running entry alone, so two entries must not run at once.
 */
#include "utilities/DownloadQueue.h"

#include "AppLogging.h"
#include "GlobalVarContainer.h"
#include "Main.h"
#include "ZUVEvent.h"
#include "platform/BackgroundWork.h"
#include "platform/FileOps.h"
#include "utilities/DataManager.h"
#include "utilities/DownloadQueueEvent.h"
#include "utilities/DownloadTransfer.h"
#include "utilities/LocalFiles.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QTimer>
#include <QUrl>
#include <cmath>
#include <memory>

namespace {
void removePartFilesIn(const QString& folder) {
    QDir dir(folder);
    // Hidden and System are asked for because entryList otherwise leaves such files out. A missing
    // folder gives an empty list.
    const QStringList parts = dir.entryList({QStringLiteral("*") + DownloadTransfer::PART_SUFFIX},
                                            QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : parts)
        QFile::remove(dir.filePath(name));
}

// A null text leaves its key out, while an empty one that is not null is stored as an empty
// string.
void insertText(QJsonObject& post, const QString& key, const QString& text) {
    if (!text.isNull())
        post.insert(key, text);
}

// A number that is not set stays absent, which the record reads back as not set.
void insertNumber(QJsonObject& post, const QString& key, double number) {
    if (!std::isnan(number))
        post.insert(key, number);
}
} // namespace

DownloadQueue::DownloadQueue(QObject* parent) : QObject(parent) {
    removeLeftoverParts();
}

DownloadQueue::~DownloadQueue() {
    // The pending call captures this, so it must be cancelled before the queue is gone.
    cancelSaveTimeout();
    // Later entries have not started and have nothing to undo. A transfer still running is a child
    // of the queue and removes its own part file when it is destroyed.
    if (!m_entries.isEmpty())
        undoEntry(m_entries.first());
}

void DownloadQueue::removeLeftoverParts() {
    const QStringList folders = {LocalFiles::zuvFolder() + QStringLiteral("/Videos"),
                                 LocalFiles::zuvFolder() + QStringLiteral("/Thumbs")};
    // This must end before the first transfer starts: files are matched by suffix alone, so a part
    // file being written would be deleted too.
    BackgroundWork::run(
        BackgroundWork::Lane::Files, this,
        [folders] {
            for (const QString& folder : folders)
                removePartFilesIn(folder);
        },
        [this] { onLeftoversRemoved(); });
}

void DownloadQueue::onLeftoversRemoved() {
    m_leftoversRemoved = true;
    if (!m_entries.isEmpty())
        fetchVideo();
}

void DownloadQueue::AddToQueue(const VideoDataPtr& vd, const QString& localF) {
    // Ended entries have left the list, so a video that failed or completed can be queued again.
    for (const Entry& entry : m_entries)
        if (entry.vd->FILENAME == vd->FILENAME)
            return;
    m_entries.append({vd,
                      localF.isEmpty() ? LocalFiles::videoFile(vd->FILENAME) : localF,
                      LocalFiles::thumbFile(vd->THUMBNAIL),
                      {}});
    // A size of 1 means the queue was idle. An entry added by a listener while an outcome is
    // raised finds the ended entry still listed, so the size is 2 and nextEntry starts it, not
    // this call.
    if (m_entries.size() == 1 && m_leftoversRemoved)
        fetchVideo();
}

void DownloadQueue::fetchVideo() {
    const Entry& entry = m_entries.first();
    remotePath = entry.vd->FILENAME;
    if (entry.videoFile.isEmpty()) {
        failLater(QStringLiteral("no file name in ") + remotePath);
        return;
    }
    fetch(QUrl(remotePath), entry.videoFile, true, &DownloadQueue::fetchThumbnail);
}

void DownloadQueue::onVideoProgress(qint64 received, qint64 total) {
    // 1000 of 4000 bytes gives 0.25, and a total of -1 gives 0. The thumbnail's progress is not
    // connected, so the value stays where the video left it during the later steps.
    DATA_LOADED = total > 0 ? std::min(1.0, double(received) / double(total)) : 0.0;
    dispatchEvent(ZUVEvent(ZUVEvent::DATA_UPDATE));
}

void DownloadQueue::fetchThumbnail() {
    const Entry& entry = m_entries.first();
    if (entry.thumbFile.isEmpty()) {
        // The video's part file is already in madeFiles, so a missing thumbnail name discards the
        // finished video as well.
        failLater(QStringLiteral("no file name in the thumbnail ") + entry.vd->THUMBNAIL);
        return;
    }
    fetch(QUrl(GlobalVarContainer::PATH + QStringLiteral("wp-content/uploads/") + entry.vd->THUMBNAIL),
          entry.thumbFile, false, &DownloadQueue::saveVideo);
}

// The video stays under its part name until its row is stored; the thumbnail takes its name at once.
void DownloadQueue::fetch(const QUrl& url, const QString& target, bool isVideo, Step next) {
    // Kept for onFetched, which derives from it the file to list in madeFiles.
    localFile = target;
    m_transfer = new DownloadTransfer(url, target,
                                      isVideo ? DownloadTransfer::Completion::KeepPart
                                              : DownloadTransfer::Completion::RenameToTarget,
                                      this);
    if (isVideo)
        connect(m_transfer, &DownloadTransfer::progress, this, &DownloadQueue::onVideoProgress);
    connect(m_transfer, &DownloadTransfer::finished, this,
            [this, isVideo, next](bool ok, const QString& error) { onFetched(ok, error, isVideo, next); });
    m_transfer->start();
}

void DownloadQueue::onFetched(bool ok, const QString& error, bool isVideo, Step next) {
    // Both results are read here because releaseTransfer sets m_transfer to null; the release in
    // turn comes before the next step, which may store a new transfer there.
    const bool madeTarget = m_transfer->madeTarget();
    const qint64 received = m_transfer->bytesReceived();
    releaseTransfer();
    if (!ok) {
        failEntry(error);
        return;
    }
    Entry& entry = m_entries.first();
    if (isVideo) {
        entry.madeFiles.append(DownloadTransfer::partOf(localFile));
        entry.fileSize = VideoData::megabytesOf(double(received));
    } else if (madeTarget) {
        // A thumbnail that replaced an existing file is not listed, so undoing this entry does not
        // delete a file that was there before it.
        entry.madeFiles.append(localFile);
    }
    (this->*next)();
}

void DownloadQueue::saveVideo() {
    DataManager* data = GlobalVarContainer::DATAMANAGER;
    // The listener and the timeout are in place before the insert is asked for, so its answer
    // finds both ready. rowAsked is also set first: an entry undone from then on has its row
    // deleted too.
    data->addEventListener(ZUVEvent::VIDEO_SAVED, this, &DownloadQueue::onVideoSaved);
    m_saveTimeout = Ticker::instance().callAfter(SAVE_TIMEOUT_MS, [this] { onSaveTimedOut(); });
    m_entries.first().rowAsked = true;
    data->SaveNewVideo(storedRecordOf(m_entries.first()));
}

// On failure madeFiles and rowAsked stay as they are, so the caller's failEntry removes both the
// part file and the row.
bool DownloadQueue::nameTheVideo(QString& error) {
    Entry& entry = m_entries.first();
    const QString part = DownloadTransfer::partOf(entry.videoFile);
    if (!FileOps::rename(part, entry.videoFile, true, &error))
        return false;
    // Whole from here on: nothing of it is undone any more.
    entry.madeFiles.clear();
    entry.rowAsked = false;
    return true;
}

void DownloadQueue::onSaveTimedOut() {
    // This call has just fired, so its id is spent and must not be cancelled in
    // stopWaitingForSave.
    m_saveTimeout = 0;
    stopWaitingForSave();
    failEntry(QStringLiteral("the database did not store it"));
}

void DownloadQueue::stopWaitingForSave() {
    cancelSaveTimeout();
    // Without this, a late answer for this entry could be taken for that of the next one.
    GlobalVarContainer::DATAMANAGER->removeEventListener(ZUVEvent::VIDEO_SAVED, this,
                                                         &DownloadQueue::onVideoSaved);
}

void DownloadQueue::cancelSaveTimeout() {
    if (m_saveTimeout)
        Ticker::instance().cancel(m_saveTimeout);
    m_saveTimeout = 0;
}

void DownloadQueue::onVideoSaved(Event&) {
    stopWaitingForSave();
    QString error;
    if (!nameTheVideo(error)) {
        failEntry(error);
        return;
    }
    const Entry& entry = m_entries.first();
    // The record joins the array before the event is raised, so listeners already find it there.
    GlobalVarContainer::DOWNLOADS_ARRAY.append(downloadRecordOf(entry));
    GlobalVarContainer::MainBase->ShowDLMessage(entry.vd->TITLE);
    dispatchEvent(ZUVEvent(ZUVEvent::DOWNLOAD_COMPLETE));
    nextEntry();
}

// A failure found while starting a step is told through the event loop, like any other.
void DownloadQueue::failLater(const QString& error) {
    // Failing directly would run the notice and listeners inside AddToQueue, and a row of bad
    // entries would nest failEntry, nextEntry and fetchVideo ever deeper. With this as context,
    // the call is dropped if the queue goes first.
    QTimer::singleShot(0, this, [this, error] { failEntry(error); });
}

void DownloadQueue::failEntry(const QString& error) {
    // The reference must not be used after dispatchEvent: a listener may append to m_entries and
    // so move the entries in memory.
    const Entry& entry = m_entries.first();
    undoEntry(entry);
    qCInfo(lcDownloads).noquote() << QStringLiteral("DOWNLOAD FAILED ") + remotePath + QStringLiteral(" ") +
                                         error;
    GlobalVarContainer::MainBase->ShowDLFailedMessage(entry.vd->TITLE);
    dispatchEvent(DownloadQueueEvent(DownloadQueueEvent::DOWNLOAD_FAILED));
    nextEntry();
}

// A row asked for is taken out again, in case it is stored after all: its files are gone.
void DownloadQueue::undoEntry(const Entry& entry) {
    for (const QString& file : entry.madeFiles)
        QFile::remove(file);
    if (entry.rowAsked && GlobalVarContainer::DATAMANAGER)
        GlobalVarContainer::DATAMANAGER->DeleteRowsOfVideoFile(entry.vd->FILENAME);
}

void DownloadQueue::nextEntry() {
    m_entries.removeFirst();
    if (!m_entries.isEmpty())
        fetchVideo();
}

void DownloadQueue::releaseTransfer() {
    // Deletion is deferred because this runs inside the transfer's own finished signal.
    m_transfer->disconnect(this);
    m_transfer->deleteLater();
    m_transfer = nullptr;
}

// Builds the record through VideoData's JSON constructor with local paths as video and thumbnail.
// storedRecordOf differs in keeping the names the page gave.
VideoDataPtr DownloadQueue::downloadRecordOf(const Entry& entry) const {
    const VideoData& vd = *entry.vd;
    QJsonObject post;
    insertText(post, QStringLiteral("title"), vd.TITLE);
    post.insert(QStringLiteral("video_asset"), entry.videoFile);
    post.insert(QStringLiteral("_thumbnail_id"), entry.thumbFile);
    post.insert(QStringLiteral("tags"), vd.TAGS);
    insertNumber(post, QStringLiteral("segment"), vd.SEGMENTS);
    insertNumber(post, QStringLiteral("category"), vd.CATEGORY);
    insertNumber(post, QStringLiteral("id"), vd.ID);
    insertText(post, QStringLiteral("date"), vd.PUBLISH_DATE);
    auto record = std::make_shared<VideoData>(post);
    record->FILESIZE = entry.fileSize;
    return record;
}

// The record as the page gave it, but with the size of the file written, whichever quality played.
VideoData DownloadQueue::storedRecordOf(const Entry& entry) {
    // Works on a copy, so the record shared with the page keeps its own FILESIZE.
    VideoData stored = *entry.vd;
    stored.FILESIZE = entry.fileSize;
    return stored;
}
