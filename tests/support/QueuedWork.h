#pragma once

#include <QList>
#include <functional>

// A schedule that keeps the work handed to it until the test runs it, so that what a worker would do
// happens at a moment the test chooses.
class QueuedWork {
public:
    std::function<void(std::function<void()>)> schedule() {
        return [this](std::function<void()> work) { m_work.append(std::move(work)); };
    }
    // The work queued so far, and what it queues in turn.
    void runAll() {
        while (!m_work.isEmpty())
            m_work.takeFirst()();
    }

private:
    QList<std::function<void()>> m_work;
};
