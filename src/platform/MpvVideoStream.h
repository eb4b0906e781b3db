#pragma once

#include "platform/VideoStream.h"

#include <QList>
#include <functional>
#include <memory>

class MpvEngine;
struct mpv_event;
struct mpv_event_property;
struct mpv_event_end_file;
struct mpv_node;

// The stream on libmpv. Its reports are derived from the player's events and properties: the opened
// file is "playback started" followed by the metadata; waiting for the cache, or seeking while the
// demuxer has nothing for the decoders on a network stream, is "buffer empty" and its end, like the
// first picture, "buffer full"; the end of the file is "playback stopped"; the whole file read is
// "buffer flush"; a file that cannot be opened is "stream not found". libmpv has no counter of the
// bytes downloaded: they are estimated from how far the cache reaches into the video.
class MpvVideoStream : public VideoStream {
    Q_OBJECT
public:
    explicit MpvVideoStream(QObject* parent = nullptr);
    ~MpvVideoStream() override;

    void play(const QString& address) override;
    void pause() override;
    void resume() override;
    void seek(double seconds) override;
    void close() override;
    void dispose() override;

    double time() const override { return m_time; }
    qint64 bytesLoaded() const override;
    qint64 bytesTotal() const override { return m_fileSize; }
    double volume() const override { return m_volume; }
    void setVolume(double volume) override;

    void setFrameSize(QSize size) override;
    QImage frame() const override;

private:
    enum class Buffer { Unknown, Empty, Full };

    void observeProperties();
    void resetFile();
    void onMpvEvent(const mpv_event& event);
    void onEventsDrained();
    void onPropertyChange(quint64 tag, const mpv_event_property& property);
    void onCacheState(const mpv_node& state);
    void onFileLoaded();
    void onMetaDataPart(quint64 tag, int error, const void* data);
    void onEndFile(const mpv_event_end_file& endFile);
    void onReply(quint64 tag, int error);
    void report(VideoStatusEvent::Code code);
    void reportError(const QString& type, const QString& text, int errorId = 0);
    void deliverReports();

    std::unique_ptr<MpvEngine> m_engine;
    // Reports wait here until the event that caused them has been handled.
    QList<std::function<void()>> m_reports;
    quint64 m_generation = 0;
    bool m_network = false;
    double m_time = 0;
    double m_duration = 0;
    qint64 m_fileSize = 0;
    double m_cacheEnd = 0;
    bool m_eofCached = false;
    bool m_underrun = false;
    bool m_pausedForCache = false;
    bool m_seeking = false;
    bool m_eofReached = false;
    bool m_paused = false;
    bool m_restarted = false;
    Buffer m_buffer = Buffer::Unknown;
    VideoMetaData m_metaData;
    int m_metaDataParts = 0;
    QString m_lastError;
    double m_volume = 1;
};
