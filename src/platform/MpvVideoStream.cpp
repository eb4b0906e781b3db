/*
 * Turns libmpv's asynchronous events into the status, error and metadata reports of a video
 * stream. Requests leave through the engine with a tag; the answers and property changes come back
 * to onMpvEvent(), which updates the fields and queues reports. Reports run only from
 * deliverReports(), as the last step of a handler, because a listener may destroy the stream.
 * Whether the buffer is empty or full is judged once a batch of events has been drained.
 * resetFile() starts a new generation, by which late metadata answers for an earlier file are
 * recognised.
 */
#include "platform/MpvVideoStream.h"

#include "platform/MpvEngine.h"
#include "platform/VideoErrorEvent.h"

#include <QPointer>
#include <cstring>
#include <mpv/client.h>

namespace {
// Tags of the observed properties, which come back with each change.
enum Property : quint64 {
    TIME_POS = 1,
    DURATION,
    FILE_SIZE,
    PAUSE,
    PAUSED_FOR_CACHE,
    SEEKING,
    EOF_REACHED,
    CACHE_STATE
};
// These numbers overlap with Property's without harm: command and set-property replies are handled
// in another case than property changes.
enum Request : quint64 { LOAD = 1, SEEK, STOP, PAUSE_CHANGE, VOLUME_CHANGE };
// Metadata replies carry the file's generation times this, plus the part.
constexpr quint64 META_TAG = 16;
// Width for generation 3 is tagged 3 * 16 + 2 = 50; dividing by 16 gives back 3, and the remainder
// 2. A part must therefore stay below META_TAG.
enum MetaPart : quint64 { META_DURATION = 1, META_WIDTH, META_HEIGHT, META_FILE_SIZE };
// Must equal the number of MetaPart values, or the metadata is reported too early or not at all.
constexpr int META_PARTS = 4;

QString requestName(quint64 tag) {
    switch (tag) {
    case LOAD:
        return QStringLiteral("play");
    case SEEK:
        return QStringLiteral("seek");
    case STOP:
        return QStringLiteral("close");
    case PAUSE_CHANGE:
        return QStringLiteral("pause");
    case VOLUME_CHANGE:
        return QStringLiteral("volume");
    default:
        return QStringLiteral("request");
    }
}

// The result points into the event's own data and must be read before the next event is fetched.
// Null when the node is not a map or has no such key.
const mpv_node* mapValue(const mpv_node& map, const char* key) {
    if (map.format != MPV_FORMAT_NODE_MAP)
        return nullptr;
    for (int i = 0; i < map.u.list->num; ++i)
        if (std::strcmp(map.u.list->keys[i], key) == 0)
            return &map.u.list->values[i];
    return nullptr;
}

// A property that is unavailable arrives without the flag format and reads as false. libmpv passes
// a flag as an int.
bool flagOf(const mpv_event_property& property) {
    return property.format == MPV_FORMAT_FLAG && *static_cast<int*>(property.data) != 0;
}

double doubleOf(const mpv_event_property& property) {
    return property.format == MPV_FORMAT_DOUBLE ? *static_cast<double*>(property.data) : 0;
}

// Anything else counts as local: bytesLoaded() then gives the whole size, and a seek alone never
// counts as waiting for data.
bool isNetworkAddress(const QString& address) {
    return address.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
           address.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}
} // namespace

MpvVideoStream::MpvVideoStream(QObject* parent)
    : VideoStream(parent), m_engine(std::make_unique<MpvEngine>()) {
    // The engine emits these on the thread that drains its events, so the handlers run directly
    // and can read the event in place.
    connect(m_engine.get(), &MpvEngine::mpvEvent, this, &MpvVideoStream::onMpvEvent);
    connect(m_engine.get(), &MpvEngine::eventsDrained, this, &MpvVideoStream::onEventsDrained);
    connect(m_engine.get(), &MpvEngine::frameRendered, this, &VideoStream::frameChanged);
    observeProperties();
}

// Defined here, where MpvEngine is a complete type, as the unique_ptr needs in order to delete it.
MpvVideoStream::~MpvVideoStream() = default;

// The format asked for here is the one onPropertyChange() reads for the same tag; change both
// together.
void MpvVideoStream::observeProperties() {
    m_engine->observe("time-pos", MPV_FORMAT_DOUBLE, TIME_POS);
    m_engine->observe("duration", MPV_FORMAT_DOUBLE, DURATION);
    m_engine->observe("file-size", MPV_FORMAT_INT64, FILE_SIZE);
    m_engine->observe("pause", MPV_FORMAT_FLAG, PAUSE);
    m_engine->observe("paused-for-cache", MPV_FORMAT_FLAG, PAUSED_FOR_CACHE);
    m_engine->observe("seeking", MPV_FORMAT_FLAG, SEEKING);
    m_engine->observe("eof-reached", MPV_FORMAT_FLAG, EOF_REACHED);
    m_engine->observe("demuxer-cache-state", MPV_FORMAT_NODE, CACHE_STATE);
}

void MpvVideoStream::play(const QString& address) {
    if (!m_engine)
        return;
    // Starts the new generation before the load is sent, so nothing queued for the previous file
    // is delivered as the new one's.
    resetFile();
    m_network = isNetworkAddress(address);
    if (!m_engine->isValid()) {
        const QString error = m_engine->startError();
        // Queued so that the listener hears of the failure after play() has returned, as it does
        // for other failures. Being bound to this object, the call is dropped if the stream is
        // deleted first.
        QMetaObject::invokeMethod(
            this,
            [this, error] {
                reportError(VideoErrorEvent::IO_ERROR, error, MPV_ERROR_UNINITIALIZED);
                deliverReports();
            },
            Qt::QueuedConnection);
        return;
    }
    // A file played after a paused one must not start paused.
    m_engine->setFlag("pause", false, PAUSE_CHANGE);
    m_engine->command({QStringLiteral("loadfile"), address}, LOAD);
}

void MpvVideoStream::pause() {
    if (m_engine)
        m_engine->setFlag("pause", true, PAUSE_CHANGE);
}

void MpvVideoStream::resume() {
    if (m_engine)
        m_engine->setFlag("pause", false, PAUSE_CHANGE);
}

void MpvVideoStream::seek(double seconds) {
    // A negative position becomes 0. The number is written with a decimal point and three places,
    // so 12.3456 is sent as "12.346".
    if (m_engine)
        m_engine->command({QStringLiteral("seek"), QString::number(std::max(seconds, 0.0), 'f', 3),
                           QStringLiteral("absolute")},
                          SEEK);
}

void MpvVideoStream::close() {
    if (!m_engine)
        return;
    m_engine->command({QStringLiteral("stop")}, STOP);
    // Reports still waiting for the closed file are dropped, and its metadata answers will no
    // longer match the generation.
    resetFile();
}

void MpvVideoStream::dispose() {
    m_reports.clear();
    // May happen inside one of the engine's own signals: drainEvents() checks after each event
    // whether the engine still exists. Later requests find no engine and do nothing.
    m_engine.reset();
}

// m_paused and m_volume are left alone, since they follow the player and not the file.
void MpvVideoStream::resetFile() {
    ++m_generation;
    m_reports.clear();
    m_time = 0;
    m_duration = 0;
    m_fileSize = 0;
    m_cacheEnd = 0;
    m_eofCached = false;
    m_underrun = false;
    m_pausedForCache = false;
    m_seeking = false;
    m_eofReached = false;
    m_restarted = false;
    m_buffer = Buffer::Unknown;
    m_metaData = {};
    m_metaDataParts = 0;
    m_lastError.clear();
}

qint64 MpvVideoStream::bytesLoaded() const {
    // A local file, or one cached to its end, counts as wholly loaded.
    if (!m_network || m_eofCached)
        return m_fileSize;
    // Without a duration there is no share to work out, and the division below would be by zero.
    if (m_duration <= 0)
        return 0;
    // An estimate by time, not a count of bytes: with 10,000,000 bytes, 200 seconds and a cache
    // reaching second 50, it gives 2,500,000.
    return qint64(double(m_fileSize) * std::clamp(m_cacheEnd / m_duration, 0.0, 1.0));
}

void MpvVideoStream::setVolume(double volume) {
    // Callers use 0 to 1 and libmpv 0 to 100, so 0.5 is sent as 50. The value is kept even when
    // there is no engine.
    m_volume = std::clamp(volume, 0.0, 1.0);
    if (m_engine)
        m_engine->setProperty("volume", m_volume * 100, VOLUME_CHANGE);
}

void MpvVideoStream::setFrameSize(QSize size) {
    if (m_engine)
        m_engine->setFrameSize(size);
}

QImage MpvVideoStream::frame() const {
    return m_engine ? m_engine->frame() : QImage();
}

void MpvVideoStream::onMpvEvent(const mpv_event& event) {
    switch (event.event_id) {
    case MPV_EVENT_PROPERTY_CHANGE:
        onPropertyChange(event.reply_userdata, *static_cast<mpv_event_property*>(event.data));
        break;
    case MPV_EVENT_FILE_LOADED:
        onFileLoaded();
        break;
    case MPV_EVENT_GET_PROPERTY_REPLY:
        onMetaDataPart(event.reply_userdata, event.error, event.data);
        break;
    case MPV_EVENT_PLAYBACK_RESTART:
        // libmpv sends this when playback begins or resumes after a seek; until the first one,
        // onEventsDrained() does not report a full buffer.
        m_restarted = true;
        break;
    case MPV_EVENT_END_FILE:
        onEndFile(*static_cast<mpv_event_end_file*>(event.data));
        break;
    case MPV_EVENT_COMMAND_REPLY:
    case MPV_EVENT_SET_PROPERTY_REPLY:
        onReply(event.reply_userdata, event.error);
        break;
    case MPV_EVENT_LOG_MESSAGE:
        // Kept for onEndFile(), whose error code alone says less than the player's last error
        // message.
        m_lastError = QString::fromUtf8(static_cast<mpv_event_log_message*>(event.data)->text).trimmed();
        break;
    default:
        break;
    }
    // Must stay last: a listener may have deleted this object by the time it returns.
    deliverReports();
}

void MpvVideoStream::onPropertyChange(quint64 tag, const mpv_event_property& property) {
    switch (tag) {
    case TIME_POS:
        // An unavailable position leaves the last known one in place, whereas an unavailable
        // duration or size falls back to 0.
        if (property.format == MPV_FORMAT_DOUBLE)
            m_time = doubleOf(property);
        break;
    case DURATION:
        m_duration = doubleOf(property);
        break;
    case FILE_SIZE:
        m_fileSize = property.format == MPV_FORMAT_INT64 ? *static_cast<int64_t*>(property.data) : 0;
        break;
    case PAUSE: {
        const bool paused = flagOf(property);
        // Only the change from running to paused is reported; a repeated value or a resume is not.
        if (paused && !m_paused)
            report(VideoStatusEvent::Code::Paused);
        m_paused = paused;
        break;
    }
    case PAUSED_FOR_CACHE:
        m_pausedForCache = flagOf(property);
        break;
    case SEEKING:
        m_seeking = flagOf(property);
        break;
    case EOF_REACHED: {
        // With keep-open set, the file stays open at its end, so the end shows in this property
        // rather than as an end-file event. Seeking back clears it, and reaching the end again is
        // reported again.
        const bool reached = flagOf(property);
        if (reached && !m_eofReached)
            report(VideoStatusEvent::Code::PlaybackStopped);
        m_eofReached = reached;
        break;
    }
    case CACHE_STATE:
        if (property.format == MPV_FORMAT_NODE)
            onCacheState(*static_cast<mpv_node*>(property.data));
        break;
    default:
        break;
    }
}

// A key that is absent or of another format leaves its field as it was.
void MpvVideoStream::onCacheState(const mpv_node& state) {
    if (const mpv_node* end = mapValue(state, "cache-end"); end && end->format == MPV_FORMAT_DOUBLE)
        m_cacheEnd = end->u.double_;
    if (const mpv_node* underrun = mapValue(state, "underrun");
        underrun && underrun->format == MPV_FORMAT_FLAG)
        m_underrun = underrun->u.flag != 0;
    if (const mpv_node* eof = mapValue(state, "eof-cached"); eof && eof->format == MPV_FORMAT_FLAG) {
        const bool cached = eof->u.flag != 0;
        // Reported once each time the cache comes to reach the end of the file.
        if (cached && !m_eofCached)
            report(VideoStatusEvent::Code::BufferFlush);
        m_eofCached = cached;
    }
}

void MpvVideoStream::onEventsDrained() {
    // These flags arrive as separate events, so they are combined only after the whole batch;
    // judging between two of them could report a state that never lasted.
    const bool waiting = m_pausedForCache || (m_network && m_seeking && m_underrun);
    if (waiting && m_buffer != Buffer::Empty) {
        m_buffer = Buffer::Empty;
        report(VideoStatusEvent::Code::BufferEmpty);
    } else if (!waiting && (m_buffer == Buffer::Empty || (m_buffer == Buffer::Unknown && m_restarted))) {
        m_buffer = Buffer::Full;
        report(VideoStatusEvent::Code::BufferFull);
    }
    deliverReports();
}

void MpvVideoStream::onFileLoaded() {
    report(VideoStatusEvent::Code::PlaybackStarted);
    // Carries the generation in each of the four requests, for onMetaDataPart() to check.
    const quint64 tag = m_generation * META_TAG;
    m_engine->getProperty("duration", MPV_FORMAT_DOUBLE, tag + META_DURATION);
    m_engine->getProperty("width", MPV_FORMAT_INT64, tag + META_WIDTH);
    m_engine->getProperty("height", MPV_FORMAT_INT64, tag + META_HEIGHT);
    // The total is known with the metadata, before its own change report comes.
    m_engine->getProperty("file-size", MPV_FORMAT_INT64, tag + META_FILE_SIZE);
}

void MpvVideoStream::onMetaDataPart(quint64 tag, int error, const void* data) {
    // An answer for a file since closed or replaced is ignored, and does not count towards the
    // current file's parts.
    if (tag / META_TAG != m_generation)
        return;
    const auto* property = static_cast<const mpv_event_property*>(data);
    // A part that failed still counts below, as 0, so that a file without a picture size gets its
    // metadata reported as well.
    const bool known = error >= 0 && property && property->format != MPV_FORMAT_NONE;
    switch (tag % META_TAG) {
    case META_DURATION:
        m_metaData.duration = known ? *static_cast<double*>(property->data) : 0;
        break;
    case META_WIDTH:
        m_metaData.width = known ? int(*static_cast<int64_t*>(property->data)) : 0;
        break;
    case META_HEIGHT:
        m_metaData.height = known ? int(*static_cast<int64_t*>(property->data)) : 0;
        break;
    case META_FILE_SIZE:
        // An unknown size keeps whatever the observed property has given.
        if (known)
            m_fileSize = *static_cast<int64_t*>(property->data);
        break;
    default:
        return;
    }
    // Answers may come in any order; the one that completes the count queues the report.
    if (++m_metaDataParts == META_PARTS) {
        const VideoMetaData metaData = m_metaData;
        m_reports.append([this, metaData] { reportMetaData(metaData); });
    }
}

void MpvVideoStream::onEndFile(const mpv_event_end_file& endFile) {
    // Endings for other reasons, such as a stop or a replaced file, are not reported.
    if (endFile.reason != MPV_END_FILE_REASON_ERROR)
        return;
    // A file that could not be opened is a status for the listener, not an error event.
    if (endFile.error == MPV_ERROR_LOADING_FAILED) {
        report(VideoStatusEvent::Code::StreamNotFound);
        return;
    }
    QString text = QString::fromUtf8(mpv_error_string(endFile.error));
    if (!m_lastError.isEmpty())
        text += QStringLiteral(": ") + m_lastError;
    reportError(VideoErrorEvent::IO_ERROR, text, endFile.error);
}

void MpvVideoStream::onReply(quint64 tag, int error) {
    // Successful replies pass silently; a failed seek reads "seek failed: " and libmpv's text.
    if (error < 0)
        reportError(VideoErrorEvent::ASYNC_ERROR,
                    requestName(tag) + QStringLiteral(" failed: ") +
                        QString::fromUtf8(mpv_error_string(error)),
                    error);
}

void MpvVideoStream::report(VideoStatusEvent::Code code) {
    // Only queued here, so a listener never runs while a handler is halfway through updating the
    // fields.
    m_reports.append([this, code] { dispatchEvent(VideoStatusEvent(code)); });
}

void MpvVideoStream::reportError(const QString& type, const QString& text, int errorId) {
    m_reports.append([this, type, text, errorId] { dispatchEvent(VideoErrorEvent(type, text, errorId)); });
}

// A listener may close, dispose of or delete the stream; whatever it left queued is then dropped.
void MpvVideoStream::deliverReports() {
    QPointer<MpvVideoStream> self(this);
    while (self && !m_reports.isEmpty()) {
        // Taken off the list before it runs, because the listener may clear or extend m_reports,
        // or delete it with the stream; the local copy stays valid. The loop tests self first for
        // the same reason.
        const auto deliver = m_reports.takeFirst();
        deliver();
    }
}
