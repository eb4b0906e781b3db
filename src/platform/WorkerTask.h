#pragma once

#include <QObject>
#include <QVariantMap>

// The worker's side of a Worker, subclassed by the app. It lives on the worker's own thread and
// shares nothing with the main side: onMessage runs there, one message at a time, in the order the
// messages were posted, and answers go back with postToMain. Byte arrays in messages are shared, not
// copied. The task is deleted on its thread when the worker ends.
class WorkerTask : public QObject {
    Q_OBJECT
public:
    virtual void onMessage(const QVariantMap& message) = 0;

signals:
    // The Worker's end of the channel; tasks send with postToMain.
    void postedToMain(const QVariantMap& message);

protected:
    // Reaches the main side through its event loop, in the order posted.
    void postToMain(const QVariantMap& message) { emit postedToMain(message); }
};
