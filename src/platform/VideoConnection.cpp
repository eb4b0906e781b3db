/*
 * Hands out video streams while open and closes those still alive when it is closed. The factory
 * is shared by all connections and affects only streams made after it is set.
 */
#include "platform/VideoConnection.h"

#include "platform/MpvVideoStream.h"

namespace {
VideoConnection::StreamFactory& streamFactory() {
    static VideoConnection::StreamFactory factory;
    return factory;
}
} // namespace

void VideoConnection::close() {
    m_connected = false;
    // The list is emptied first, so nothing a stream does while closing can change the list being
    // walked.
    const auto streams = std::exchange(m_streams, {});
    for (const auto& stream : streams)
        if (stream)
            stream->close();
}

VideoStream* VideoConnection::createStream(QObject* parent) {
    if (!m_connected)
        return nullptr;
    const auto& factory = streamFactory();
    VideoStream* stream = factory ? factory(parent) : new MpvVideoStream(parent);
    m_streams.append(stream);
    return stream;
}

void VideoConnection::setStreamFactory(StreamFactory factory) {
    streamFactory() = std::move(factory);
}
