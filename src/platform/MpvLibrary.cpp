/*
 * Defines the mpv_* functions itself, so that callers use libmpv's ordinary headers while the real
 * library is opened at the first call. Each forwarder asks resolve() for its target, and resolve()
 * goes through library(), which makes the one attempt to load. A failed attempt is logged once and
 * lasts for the whole run.
 */
#include "platform/MpvLibrary.h"

#include "platform/PlatformLogging.h"

#include <QDebug>
#include <QLibrary>
#include <atomic>
#include <mpv/client.h>
#include <mpv/render.h>

namespace {
// Kept apart from the QLibrary so that isLoaded() can be asked without causing the load.
std::atomic<bool> s_loaded{false};

QLibrary& library() {
    // The upper 16 bits of the API version are its major number: 2.1 is 0x20001 and gives 2. This
    // asks for a library with the same major version as the headers.
    static QLibrary mpv(QStringLiteral("mpv"), MPV_CLIENT_API_VERSION >> 16);
    // A static initialiser runs once even when several threads arrive together; the value itself
    // is not used.
    [[maybe_unused]] static const bool tried = [] {
        s_loaded = mpv.load();
        if (!s_loaded)
            qCWarning(lcPlayer).noquote() << "VIDEO LIBRARY NOT LOADED:" << mpv.errorString();
        return true;
    }();
    return mpv;
}

const char* const MISSING = "the video library (libmpv) could not be loaded";
} // namespace

QFunctionPointer MpvLibrary::resolve(const char* name) {
    QLibrary& mpv = library();
    // QLibrary::resolve() would try to load again by itself, so it is reached only after a
    // successful load.
    return mpv.isLoaded() ? mpv.resolve(name) : nullptr;
}

bool MpvLibrary::isLoaded() {
    // Stays false until some forwarder or resolve() has run.
    return s_loaded;
}

// Each forwarder finds its function once; a missing one answers as the library does to a failed call.
#define FORWARD(result, name, parameters, arguments, failed)                                                 \
    extern "C" result name parameters {                                                                      \
        using Function = result(*) parameters;                                                               \
        static const auto function = reinterpret_cast<Function>(MpvLibrary::resolve(#name));                 \
        return function ? function arguments : failed;                                                       \
    }

// The name is also the symbol looked up, so it must match the library's export exactly. A function
// returning void gives void() as its failed value, because both branches of the conditional must
// have the same type. The looked-up pointer, null included, is kept for the rest of the run.
FORWARD(mpv_handle*, mpv_create, (), (), nullptr)
FORWARD(const char*, mpv_error_string, (int error), (error), MISSING)
FORWARD(int, mpv_initialize, (mpv_handle * ctx), (ctx), MPV_ERROR_UNINITIALIZED)
FORWARD(void, mpv_terminate_destroy, (mpv_handle * ctx), (ctx), void())
FORWARD(int, mpv_set_option_string, (mpv_handle * ctx, const char* name, const char* data), (ctx, name, data),
        MPV_ERROR_UNINITIALIZED)
FORWARD(int, mpv_command_async, (mpv_handle * ctx, uint64_t reply, const char** args), (ctx, reply, args),
        MPV_ERROR_UNINITIALIZED)
FORWARD(int, mpv_set_property_async,
        (mpv_handle * ctx, uint64_t reply, const char* name, mpv_format format, void* data),
        (ctx, reply, name, format, data), MPV_ERROR_UNINITIALIZED)
FORWARD(int, mpv_get_property_async, (mpv_handle * ctx, uint64_t reply, const char* name, mpv_format format),
        (ctx, reply, name, format), MPV_ERROR_UNINITIALIZED)
FORWARD(int, mpv_observe_property, (mpv_handle * ctx, uint64_t reply, const char* name, mpv_format format),
        (ctx, reply, name, format), MPV_ERROR_UNINITIALIZED)
FORWARD(int, mpv_request_log_messages, (mpv_handle * ctx, const char* level), (ctx, level),
        MPV_ERROR_UNINITIALIZED)
FORWARD(mpv_event*, mpv_wait_event, (mpv_handle * ctx, double timeout), (ctx, timeout), nullptr)
FORWARD(void, mpv_set_wakeup_callback, (mpv_handle * ctx, void (*callback)(void*), void* data),
        (ctx, callback, data), void())
FORWARD(int, mpv_render_context_create,
        (mpv_render_context * *context, mpv_handle* ctx, mpv_render_param* params), (context, ctx, params),
        MPV_ERROR_UNINITIALIZED)
FORWARD(void, mpv_render_context_set_update_callback,
        (mpv_render_context * context, mpv_render_update_fn callback, void* data), (context, callback, data),
        void())
FORWARD(uint64_t, mpv_render_context_update, (mpv_render_context * context), (context), 0)
FORWARD(int, mpv_render_context_render, (mpv_render_context * context, mpv_render_param* params),
        (context, params), MPV_ERROR_UNINITIALIZED)
FORWARD(void, mpv_render_context_free, (mpv_render_context * context), (context), void())
