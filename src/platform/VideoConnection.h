#pragma once

#include "platform/VideoStream.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

// A connection to no server: progressive playback of addresses and files. Streams are made on an
// open connection; closing it closes them.
class VideoConnection : public QObject {
    Q_OBJECT
public:
    using StreamFactory = std::function<VideoStream*(QObject* parent)>;

    explicit VideoConnection(QObject* parent = nullptr) : QObject(parent) {}

    void connectToNoServer() { m_connected = true; }
    void close();
    bool connected() const { return m_connected; }

    // A new stream owned by parent, or none while the connection is closed.
    VideoStream* createStream(QObject* parent);

    // The engine behind every new stream; an empty factory restores the default (libmpv).
    static void setStreamFactory(StreamFactory factory);

private:
    bool m_connected = false;
    QList<QPointer<VideoStream>> m_streams;
};
