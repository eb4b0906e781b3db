#pragma once

#include "platform/EventDispatcher.h"
#include "platform/VideoStatusEvent.h"

#include <QImage>
#include <QObject>
#include <QSize>
#include <functional>

// What a stream knows of its video once the file has been opened.
struct VideoMetaData {
    double duration = 0; // seconds
    int width = 0;
    int height = 0;
};

// A progressive video stream: plays an address or a local file, reports its state changes as
// VideoStatusEvent and its failures as VideoErrorEvent, gives its metadata to a callback and draws its
// frames for one video view at a time. Every report comes through the event loop, never during the
// call that caused it.
class VideoStream : public QObject, public EventDispatcher {
    Q_OBJECT
public:
    using MetaDataCallback = std::function<void(const VideoMetaData&)>;

    explicit VideoStream(QObject* parent = nullptr) : QObject(parent) {}

    // An address (http://, https://, file://) or a local path.
    virtual void play(const QString& address) = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual void seek(double seconds) = 0;
    // Stops playing and forgets the file.
    virtual void close() = 0;
    // Releases the engine; nothing is reported afterwards.
    virtual void dispose() = 0;

    // Seconds into the video.
    virtual double time() const = 0;
    virtual qint64 bytesLoaded() const = 0;
    // 0 until known.
    virtual qint64 bytesTotal() const = 0;
    // Sound volume, 0 to 1.
    virtual double volume() const = 0;
    virtual void setVolume(double volume) = 0;

    // The callback runs once per file, when the file has been opened; an empty callback drops it.
    void setMetaDataCallback(MetaDataCallback callback) { m_metaDataCallback = std::move(callback); }

    // Pixel size the attached view shows the frames at; empty while no view shows them.
    virtual void setFrameSize(QSize size) = 0;
    // The last frame drawn at the frame size; null before the first.
    virtual QImage frame() const = 0;

signals:
    void frameChanged();

protected:
    // A copy runs: the callback may drop itself or delete the stream.
    void reportMetaData(const VideoMetaData& metaData) {
        if (const MetaDataCallback callback = m_metaDataCallback)
            callback(metaData);
    }

private:
    MetaDataCallback m_metaDataCallback;
};
