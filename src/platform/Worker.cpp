/*
 * Runs a task on its own thread and passes messages both ways through queued calls, so task code
 * runs there and listeners run on the worker's thread. Once started, the thread's end deletes the
 * task.
 */
#include "platform/Worker.h"

#include "platform/WorkerEvent.h"
#include "platform/WorkerTask.h"

Worker::Worker(std::unique_ptr<WorkerTask> task, QObject* parent) : QObject(parent), m_task(task.release()) {
    m_task->moveToThread(&m_thread);
    connect(m_task, &WorkerTask::postedToMain, this, &Worker::onTaskMessage, Qt::QueuedConnection);
    // Direct, because the task's own event loop has ended by now and would not deliver a queued
    // call; Qt carries out the deferred deletion as the thread finishes.
    connect(&m_thread, &QThread::finished, m_task, &QObject::deleteLater, Qt::DirectConnection);
    connect(
        &m_thread, &QThread::started, this, [this] { changeState(RUNNING); }, Qt::QueuedConnection);
    connect(
        &m_thread, &QThread::finished, this, [this] { changeState(TERMINATED); }, Qt::QueuedConnection);
}

Worker::~Worker() {
    // A thread that never ran emits no finished signal, so the task is deleted here.
    if (!m_started) {
        delete m_task;
        return;
    }
    m_thread.quit();
    // A QThread must not be destroyed while it is still running.
    m_thread.wait();
}

void Worker::start() {
    if (m_started || m_ending)
        return;
    m_started = true;
    m_thread.setObjectName(QStringLiteral("worker"));
    m_thread.start();
}

void Worker::postMessage(const QVariantMap& message) {
    if (m_ending)
        return;
    WorkerTask* task = m_task;
    QMetaObject::invokeMethod(
        task, [task, message] { task->onMessage(message); }, Qt::QueuedConnection);
}

void Worker::terminate() {
    if (m_ending)
        return;
    // Also blocks a later start, so a worker terminated before starting never runs.
    m_ending = true;
    // Without a running thread no finished signal comes, so the state change is queued by hand.
    if (m_started)
        m_thread.quit();
    else
        QMetaObject::invokeMethod(
            this, [this] { changeState(TERMINATED); }, Qt::QueuedConnection);
}

void Worker::onTaskMessage(const QVariantMap& message) {
    dispatchEvent(WorkerEvent(WorkerEvent::MESSAGE, message));
}

void Worker::changeState(const QString& state) {
    m_state = state;
    dispatchEvent(WorkerEvent(WorkerEvent::WORKER_STATE));
}
