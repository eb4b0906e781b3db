#pragma once

#include "platform/Event.h"

// A failure of a video stream: ASYNC_ERROR for a request the engine refused, IO_ERROR for a file that
// could be opened but not played through (its number is the engine's error code).
class VideoErrorEvent : public Event {
public:
    static inline const QString ASYNC_ERROR = QStringLiteral("asyncError");
    static inline const QString IO_ERROR = QStringLiteral("ioError");

    VideoErrorEvent(QString type, QString text, int errorId = 0)
        : Event(std::move(type)), m_text(std::move(text)), m_errorId(errorId) {}

    const QString& text() const { return m_text; }
    int errorId() const { return m_errorId; }

    std::unique_ptr<Event> clone() const override {
        return std::make_unique<VideoErrorEvent>(type(), m_text, m_errorId);
    }
    QString toString() const override {
        return formatToString(QStringLiteral("VideoErrorEvent")) +
               QStringLiteral(" errorID=%1 text=\"%2\"").arg(m_errorId).arg(m_text);
    }

private:
    QString m_text;
    int m_errorId;
};
