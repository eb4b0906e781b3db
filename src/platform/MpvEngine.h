#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QStringList>
#include <atomic>

struct mpv_handle;
struct mpv_render_context;
struct mpv_event;

// One libmpv player with its software renderer, used from the UI thread only. libmpv's own threads
// only queue calls onto the UI thread: one that delivers the player's events as signals,
// one that draws a new frame into the frame image. Requests are asynchronous: their failures come back
// as reply events carrying the request's tag.
class MpvEngine : public QObject {
    Q_OBJECT
public:
    explicit MpvEngine(QObject* parent = nullptr);
    ~MpvEngine() override;

    // False when libmpv could not be started; every call is then ignored.
    bool isValid() const { return m_renderContext != nullptr; }
    QString startError() const { return m_startError; }

    void command(const QStringList& args, quint64 tag = 0);
    void setProperty(const char* name, double value, quint64 tag = 0);
    void setFlag(const char* name, bool value, quint64 tag = 0);
    void getProperty(const char* name, int format, quint64 tag);
    void observe(const char* name, int format, quint64 tag);

    // Frames are drawn at this size; while it is empty they are taken without being drawn.
    void setFrameSize(QSize size);
    QImage frame() const { return m_frame; }

    // libmpv's options for this machine: "ao=null" where there is no sound device.
    static bool useNullAudio();

signals:
    // One event of the player; a receiver may delete the engine.
    void mpvEvent(const mpv_event& event);
    // The events queued so far have all been delivered.
    void eventsDrained();
    void frameRendered();

private:
    void start();
    void queueDrain();
    void queueRender();
    void drainEvents();
    void renderFrame();
    void skipFrame();

    mpv_handle* m_handle = nullptr;
    mpv_render_context* m_renderContext = nullptr;
    QString m_startError;
    std::atomic<bool> m_drainQueued{false};
    std::atomic<bool> m_renderQueued{false};
    QImage m_frame;
    QSize m_frameSize;
};
