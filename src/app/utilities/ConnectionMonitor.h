#pragma once

#include "platform/EventDispatcher.h"
#include "platform/Timer.h"

#include <QObject>

class ReachabilityMonitor;
class StatusEvent;

// The connectivity watch. It polls the reachability probe (every 10 s once the first report has come),
// raises "Net Status Changed" at every report and passes changes on to Main's NetStatusChange: a
// recovery at once, a loss once it has lasted 5 s without a recovery in between.
class ConnectionMonitor : public QObject, public EventDispatcher {
    Q_OBJECT
public:
    static constexpr int POLL_INTERVAL_MS = 10000;

    explicit ConnectionMonitor(QObject* parent = nullptr);

    void init();
    // Whether the probe answered at its last poll, read now; valid once init has run.
    bool GetStatus() const;

    // The availability the watch last acted on: false from a reported loss until a recovery.
    bool STATUS = true;
    // The loss timer: five ticks of 1000 ms, then its completion.
    Timer NET_TIMER{1000, 5};

    ReachabilityMonitor* reachabilityMonitor() const { return m_monitor; }

private:
    void onStatusReport(StatusEvent& e);
    void onLossTimerComplete(TimerEvent& e);
    static void passOnChange();

    ReachabilityMonitor* m_monitor = nullptr;
};
