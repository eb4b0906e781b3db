/*
 * Carries a change of playback state as a Code. All changes share the one event type STATUS, so a
 * listener subscribes once and branches on code(); codeName supplies the text for toString.
 */
#pragma once

#include "platform/Event.h"

// A change of a video stream's state.
class VideoStatusEvent : public Event {
public:
    static inline const QString STATUS = QStringLiteral("videoStatus");

    enum class Code {
        PlaybackStarted,
        // Playback reached the end of the file.
        PlaybackStopped,
        BufferEmpty,
        BufferFull,
        Paused,
        StreamNotFound,
        // The whole file has been read.
        BufferFlush,
    };

    explicit VideoStatusEvent(Code code) : Event(STATUS), m_code(code) {}

    Code code() const { return m_code; }
    static QString codeName(Code code);

    // The code is enough for a full copy, as the type is always STATUS.
    std::unique_ptr<Event> clone() const override { return std::make_unique<VideoStatusEvent>(m_code); }
    QString toString() const override {
        return formatToString(QStringLiteral("VideoStatusEvent")) + QLatin1Char(' ') + codeName(m_code);
    }

private:
    Code m_code;
};

// Defined in a header, so it must be inline to be included from several source files.
inline QString VideoStatusEvent::codeName(Code code) {
    // With no default case, compilers can warn when a new Code has no name here.
    switch (code) {
    case Code::PlaybackStarted:
        return QStringLiteral("playbackStarted");
    case Code::PlaybackStopped:
        return QStringLiteral("playbackStopped");
    case Code::BufferEmpty:
        return QStringLiteral("bufferEmpty");
    case Code::BufferFull:
        return QStringLiteral("bufferFull");
    case Code::Paused:
        return QStringLiteral("paused");
    case Code::StreamNotFound:
        return QStringLiteral("streamNotFound");
    case Code::BufferFlush:
        return QStringLiteral("bufferFlush");
    }
    // Reached only by a value outside the enumerators, which gives a null string.
    return {};
}
