#include "platform/MpvEngine.h"

#include "platform/BackgroundWork.h"

#include <QMetaObject>
#include <QPointer>
#include <QVarLengthArray>
#include <QtGlobal>
#include <clocale>
#include <mpv/client.h>
#include <mpv/render.h>

namespace {
// vo=libmpv hands the frames to the render API; video-timing-offset=0 keeps each render from waiting
// for the frame's display time on the UI thread.
constexpr const char* OPTIONS[][2] = {
    {"vo", "libmpv"}, {"keep-open", "yes"},      {"idle", "yes"},
    {"ytdl", "no"},   {"network-timeout", "10"}, {"video-timing-offset", "0"},
};
} // namespace

MpvEngine::MpvEngine(QObject* parent) : QObject(parent) {
    start();
}

bool MpvEngine::useNullAudio() {
    return qgetenv("ZUV_AUDIO") == "null" || qgetenv("QT_QPA_PLATFORM") == "offscreen";
}

void MpvEngine::start() {
    // libmpv reads numbers in option strings with the C library, which must not use a decimal comma.
    std::setlocale(LC_NUMERIC, "C");
    m_handle = mpv_create();
    if (!m_handle) {
        m_startError = QStringLiteral("libmpv could not be created");
        return;
    }
    for (const auto& option : OPTIONS)
        mpv_set_option_string(m_handle, option[0], option[1]);
    if (useNullAudio())
        mpv_set_option_string(m_handle, "ao", "null");
    mpv_request_log_messages(m_handle, "error");
    if (const int error = mpv_initialize(m_handle); error < 0) {
        m_startError = QString::fromUtf8(mpv_error_string(error));
        return;
    }
    mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_SW)},
                                 {MPV_RENDER_PARAM_INVALID, nullptr}};
    if (const int error = mpv_render_context_create(&m_renderContext, m_handle, params); error < 0) {
        m_renderContext = nullptr;
        m_startError = QString::fromUtf8(mpv_error_string(error));
        return;
    }
    mpv_set_wakeup_callback(
        m_handle, [](void* engine) { static_cast<MpvEngine*>(engine)->queueDrain(); }, this);
    mpv_render_context_set_update_callback(
        m_renderContext, [](void* engine) { static_cast<MpvEngine*>(engine)->queueRender(); }, this);
}

MpvEngine::~MpvEngine() {
    if (m_renderContext)
        mpv_render_context_set_update_callback(m_renderContext, nullptr, nullptr);
    if (m_handle)
        mpv_set_wakeup_callback(m_handle, nullptr, nullptr);
    if (!m_handle)
        return;
    // Shutting libmpv down waits for its threads, which may be waiting on the network: not on the UI
    // thread. Nothing calls back any more.
    BackgroundWork::run(BackgroundWork::Lane::Parallel, [handle = m_handle, context = m_renderContext] {
        if (context)
            mpv_render_context_free(context);
        mpv_terminate_destroy(handle);
    });
}

// Runs on a libmpv thread: nothing but queuing a call.
void MpvEngine::queueDrain() {
    if (!m_drainQueued.exchange(true))
        QMetaObject::invokeMethod(this, &MpvEngine::drainEvents, Qt::QueuedConnection);
}

// Runs on a libmpv thread: nothing but queuing a call.
void MpvEngine::queueRender() {
    if (!m_renderQueued.exchange(true))
        QMetaObject::invokeMethod(this, &MpvEngine::renderFrame, Qt::QueuedConnection);
}

void MpvEngine::drainEvents() {
    m_drainQueued = false;
    if (!isValid())
        return;
    QPointer<MpvEngine> self(this);
    for (;;) {
        const mpv_event* event = mpv_wait_event(m_handle, 0);
        if (event->event_id == MPV_EVENT_NONE)
            break;
        emit mpvEvent(*event);
        if (!self)
            return;
    }
    emit eventsDrained();
}

void MpvEngine::renderFrame() {
    m_renderQueued = false;
    if (!isValid() || !(mpv_render_context_update(m_renderContext) & MPV_RENDER_UPDATE_FRAME))
        return;
    if (m_frameSize.isEmpty()) {
        skipFrame();
        return;
    }
    if (m_frame.size() != m_frameSize)
        m_frame = QImage(m_frameSize, QImage::Format_RGB32);
    if (m_frame.isNull()) {
        // No memory for a frame of that size.
        skipFrame();
        return;
    }
    int size[2] = {m_frameSize.width(), m_frameSize.height()};
    size_t stride = size_t(m_frame.bytesPerLine());
    // Format_RGB32 keeps blue, green, red, unused in memory order on little-endian machines.
    mpv_render_param params[] = {{MPV_RENDER_PARAM_SW_SIZE, size},
                                 {MPV_RENDER_PARAM_SW_FORMAT, const_cast<char*>("bgr0")},
                                 {MPV_RENDER_PARAM_SW_STRIDE, &stride},
                                 {MPV_RENDER_PARAM_SW_POINTER, m_frame.bits()},
                                 {MPV_RENDER_PARAM_INVALID, nullptr}};
    mpv_render_context_render(m_renderContext, params);
    emit frameRendered();
}

// A frame must still be taken when none is drawn, or the player waits for it.
void MpvEngine::skipFrame() {
    int skip = 1;
    mpv_render_param params[] = {{MPV_RENDER_PARAM_SKIP_RENDERING, &skip},
                                 {MPV_RENDER_PARAM_INVALID, nullptr}};
    mpv_render_context_render(m_renderContext, params);
}

void MpvEngine::setFrameSize(QSize size) {
    m_frameSize = size;
}

void MpvEngine::command(const QStringList& args, quint64 tag) {
    if (!isValid())
        return;
    QList<QByteArray> utf8;
    QVarLengthArray<const char*, 8> argv;
    for (const auto& arg : args)
        utf8.append(arg.toUtf8());
    for (const auto& arg : utf8)
        argv.append(arg.constData());
    argv.append(nullptr);
    mpv_command_async(m_handle, tag, argv.data());
}

void MpvEngine::setProperty(const char* name, double value, quint64 tag) {
    if (isValid())
        mpv_set_property_async(m_handle, tag, name, MPV_FORMAT_DOUBLE, &value);
}

void MpvEngine::setFlag(const char* name, bool value, quint64 tag) {
    int flag = value ? 1 : 0;
    if (isValid())
        mpv_set_property_async(m_handle, tag, name, MPV_FORMAT_FLAG, &flag);
}

void MpvEngine::getProperty(const char* name, int format, quint64 tag) {
    if (isValid())
        mpv_get_property_async(m_handle, tag, name, mpv_format(format));
}

void MpvEngine::observe(const char* name, int format, quint64 tag) {
    if (isValid())
        mpv_observe_property(m_handle, tag, name, mpv_format(format));
}
