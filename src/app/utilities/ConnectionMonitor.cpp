/*
 * Turns the reports of a reachability probe into calls to Main and holds back short losses. init
 * wires the timer and the probe; onStatusReport then compares each report with STATUS, and only a
 * change touches the timer.
 */
#include "utilities/ConnectionMonitor.h"

#include "GlobalVarContainer.h"
#include "Main.h"
#include "ZUVEvent.h"
#include "platform/ReachabilityMonitor.h"
#include "platform/Settings.h"
#include "platform/StatusEvent.h"

#include <QUrl>

ConnectionMonitor::ConnectionMonitor(QObject* parent) : QObject(parent) {}

void ConnectionMonitor::init() {
    NET_TIMER.addEventListener(TimerEvent::TIMER_COMPLETE, this, &ConnectionMonitor::onLossTimerComplete);
    m_monitor =
        new ReachabilityMonitor(QUrl(Settings::current().probe()), ReachabilityMonitor::Method::Head, this);
    m_monitor->addEventListener(StatusEvent::STATUS, this, &ConnectionMonitor::onStatusReport);
    m_monitor->start();
}

bool ConnectionMonitor::GetStatus() const {
    return m_monitor && m_monitor->available();
}

void ConnectionMonitor::onStatusReport(StatusEvent& e) {
    // Raised before STATUS is updated, so a listener that reads STATUS here sees the former value.
    dispatchEvent(ZUVEvent(ZUVEvent::NET_STATUS_CHANGED));
    m_monitor->setPollInterval(POLL_INTERVAL_MS);
    if (e.code() == ReachabilityMonitor::AVAILABLE) {
        if (!STATUS) {
            STATUS = true;
            // Calls off a loss still being timed: after an outage of 3 s Main hears only of the
            // recovery.
            NET_TIMER.reset();
            passOnChange();
        }
    } else if (STATUS) {
        STATUS = false;
        NET_TIMER.reset();
        NET_TIMER.start();
    }
}

void ConnectionMonitor::onLossTimerComplete(TimerEvent&) {
    NET_TIMER.reset();
    passOnChange();
}

void ConnectionMonitor::passOnChange() {
    if (GlobalVarContainer::MainBase)
        GlobalVarContainer::MainBase->NetStatusChange();
}
