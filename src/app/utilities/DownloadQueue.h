#pragma once

#include "VideoData.h"
#include "platform/EventDispatcher.h"
#include "platform/Ticker.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class DownloadTransfer;
class Event;
class QUrl;

// Stores videos for offline viewing, one at a time and in the order asked for: the video file beside its
// target under its part name, then its thumbnail into "ZUV/Thumbs", then its row in the database of
// downloads; only then does the video take its target's name, so an interruption leaves no video that
// has no row. Then the download record joins DOWNLOADS_ARRAY, the notice shows and "Download Complete"
// is raised. An entry that fails anywhere, or that a queue going away leaves unfinished, leaves none of
// its files or its row behind; a failed one shows its notice and raises "Download Failed"
// (DownloadQueueEvent); either way the next entry starts. While either is raised, the entry is still the
// first one and remotePath names its video.
//
// Part files that a run ended during a transfer left behind are removed, off the UI thread, when a queue
// is built; entries added meanwhile wait.
class DownloadQueue : public QObject, public EventDispatcher {
    Q_OBJECT
public:
    // The database tells a failed insert only in its log: an entry whose row has not been stored by
    // then fails.
    static constexpr double SAVE_TIMEOUT_MS = 30000;

    explicit DownloadQueue(QObject* parent = nullptr);
    ~DownloadQueue() override;

    // localF: the video's target file. Does nothing when an entry for the same FILENAME is queued or
    // running.
    void AddToQueue(const VideoDataPtr& vd, const QString& localF = QString());
    // Entries, the running one included; 0 when idle.
    int GetQueue() const { return int(m_entries.size()); }

    // The part of the current video received, 0 to 1; 0 while the server gives no size.
    double DATA_LOADED = 0;
    QString remotePath;
    QString localFile;

private:
    struct Entry {
        VideoDataPtr vd;
        QString videoFile;
        QString thumbFile;
        // The files this entry made, removed again if it does not complete.
        QStringList madeFiles;
        // FILESIZE of the video file written.
        double fileSize = 0;
        bool rowAsked = false;
    };
    using Step = void (DownloadQueue::*)();

    void removeLeftoverParts();
    void onLeftoversRemoved();
    void fetchVideo();
    void onVideoProgress(qint64 received, qint64 total);
    void fetchThumbnail();
    void fetch(const QUrl& url, const QString& target, bool isVideo, Step next);
    void onFetched(bool ok, const QString& error, bool isVideo, Step next);
    void saveVideo();
    bool nameTheVideo(QString& error);
    void onVideoSaved(Event& e);
    void onSaveTimedOut();
    void stopWaitingForSave();
    void cancelSaveTimeout();
    void failLater(const QString& error);
    void failEntry(const QString& error);
    void undoEntry(const Entry& entry);
    void nextEntry();
    void releaseTransfer();
    VideoDataPtr downloadRecordOf(const Entry& entry) const;
    static VideoData storedRecordOf(const Entry& entry);

    QList<Entry> m_entries;
    DownloadTransfer* m_transfer = nullptr;
    Ticker::CallId m_saveTimeout = 0;
    bool m_leftoversRemoved = false;
};
