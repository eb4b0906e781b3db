/*
 * Stands in for a real video stream in tests: requests from the player are written to a list as
 * text, and the values it reads back are plain fields that the test sets. Nothing advances by
 * itself, so the test drives status, metadata, errors and frames through the send methods and
 * showFrame().
 */
#pragma once

#include "platform/VideoErrorEvent.h"
#include "platform/VideoStream.h"

#include <QStringList>

// A stream that records what it is asked and reports what the test tells it to.
class VideoStreamDouble : public VideoStream {
public:
    using VideoStream::VideoStream;

    // One entry for each request in the order made, with its argument after a space, such as "seek
    // 12.5".
    QStringList calls;
    double streamTime = 0;
    qint64 loaded = 0;
    qint64 total = 0;
    double streamVolume = 1;
    QSize frameSize;
    QImage image;

    void play(const QString& address) override { calls << QStringLiteral("play ") + address; }
    void pause() override { calls << QStringLiteral("pause"); }
    void resume() override { calls << QStringLiteral("resume"); }
    // Only recorded; streamTime stays as it is until the test changes it.
    void seek(double seconds) override { calls << QStringLiteral("seek %1").arg(seconds); }
    void close() override { calls << QStringLiteral("close"); }
    void dispose() override { calls << QStringLiteral("dispose"); }

    double time() const override { return streamTime; }
    qint64 bytesLoaded() const override { return loaded; }
    qint64 bytesTotal() const override { return total; }
    double volume() const override { return streamVolume; }
    void setVolume(double volume) override {
        streamVolume = volume;
        calls << QStringLiteral("volume %1").arg(volume);
    }

    // Kept in the field but not added to the calls.
    void setFrameSize(QSize size) override { frameSize = size; }
    QImage frame() const override { return image; }

    void sendStatus(VideoStatusEvent::Code code) { dispatchEvent(VideoStatusEvent(code)); }
    void sendMetaData(double duration, int width, int height) { reportMetaData({duration, width, height}); }
    void sendError(const QString& type, const QString& text, int errorId = 0) {
        dispatchEvent(VideoErrorEvent(type, text, errorId));
    }
    void showFrame(const QImage& picture) {
        // Stored before the signal, so a receiver that calls frame() at once gets the new picture.
        image = picture;
        emit frameChanged();
    }
    // The calls of one kind, such as every seek.
    QStringList callsOf(const QString& kind) const {
        // Matches the whole first word: "seek" finds "seek 3", and "pause" finds the entry without
        // an argument.
        QStringList found;
        for (const auto& call : calls)
            if (call == kind || call.startsWith(kind + QLatin1Char(' ')))
                found << call;
        return found;
    }
};
