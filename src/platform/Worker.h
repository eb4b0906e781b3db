#pragma once

#include "platform/EventDispatcher.h"

#include <QObject>
#include <QString>
#include <QThread>
#include <QVariantMap>
#include <memory>

class WorkerTask;

// A background thread of the app's own, running one WorkerTask, with a message channel each way.
// Lives on the main thread: messages from the task arrive as WorkerEvent::MESSAGE notifications
// and state changes as WorkerEvent::WORKER_STATE, all through the event loop.
//
//   auto* worker = new Worker(std::make_unique<ImageWriter>(), this);
//   worker->addEventListener(WorkerEvent::MESSAGE, this, &Main::onProgress);
//   worker->start();
//   worker->postMessage({{"command", "SaveImage"}, {"pixels", bytes}, ...});
class Worker : public QObject, public EventDispatcher {
    Q_OBJECT
public:
    static inline const QString NEW = QStringLiteral("new");
    static inline const QString RUNNING = QStringLiteral("running");
    static inline const QString TERMINATED = QStringLiteral("terminated");

    explicit Worker(std::unique_ptr<WorkerTask> task, QObject* parent = nullptr);
    // Ends the thread as terminate does and waits for it.
    ~Worker() override;

    void start();
    // Messages posted before start are handled once the thread runs; after terminate, none are.
    void postMessage(const QVariantMap& message);
    // Ends the thread once the message being handled is done; messages not yet handled may be dropped.
    // The task's messages sent until then still arrive, followed by the state change.
    void terminate();
    const QString& state() const { return m_state; }

private:
    void onTaskMessage(const QVariantMap& message);
    void changeState(const QString& state);

    WorkerTask* m_task;
    QThread m_thread;
    QString m_state = NEW;
    bool m_started = false;
    bool m_ending = false;
};
