/*
 * Polls a URL, dispatches a status event for each answer or timeout, then waits m_pollInterval
 * before asking again. A poll in flight holds m_reply and m_timeoutCall, while m_nextPoll marks
 * the wait between polls. Whichever of answer and timeout comes first takes the reply and drops
 * the other, so a poll reports at most once.
 */
#include "platform/ReachabilityMonitor.h"

#include "platform/StatusEvent.h"

#include <QNetworkReply>
#include <QNetworkRequest>

ReachabilityMonitor::ReachabilityMonitor(QUrl url, Method method, QObject* parent)
    : QObject(parent), m_url(std::move(url)), m_method(method) {}

ReachabilityMonitor::~ReachabilityMonitor() {
    stop();
}

void ReachabilityMonitor::setPollInterval(int ms) {
    ms = std::max(0, ms);
    if (ms == m_pollInterval)
        return;
    m_pollInterval = ms;
    // A request in flight needs no rescheduling, since report uses the new interval when it ends.
    if (m_running && !m_reply) {
        cancelCalls();
        scheduleNextPoll();
    }
}

void ReachabilityMonitor::start() {
    if (m_running)
        return;
    m_running = true;
    poll();
}

void ReachabilityMonitor::stop() {
    m_running = false;
    cancelCalls();
    if (m_reply) {
        // abort emits finished, which would run onAnswer from within stop and report a result.
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
        m_reply = nullptr;
    }
}

void ReachabilityMonitor::poll() {
    QNetworkRequest request(m_url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    m_reply = m_method == Method::Head ? m_network.head(request) : m_network.get(request);
    connect(m_reply, &QNetworkReply::finished, this, &ReachabilityMonitor::onAnswer);
    m_timeoutCall = Ticker::instance().callAfter(m_timeout, [this] {
        m_timeoutCall = 0;
        onTimeout();
    });
}

void ReachabilityMonitor::onAnswer() {
    QNetworkReply* reply = std::exchange(m_reply, nullptr);
    reply->deleteLater();
    cancelCalls();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A reply without an HTTP status reads as 0 and counts as unavailable; a 304 passes, a 404
    // does not.
    report(reply->error() == QNetworkReply::NoError && status > 0 && status < 400);
}

void ReachabilityMonitor::onTimeout() {
    QNetworkReply* reply = std::exchange(m_reply, nullptr);
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
    report(false);
}

void ReachabilityMonitor::report(bool available) {
    m_available = available;
    dispatchEvent(StatusEvent(StatusEvent::STATUS, available ? AVAILABLE : UNAVAILABLE));
    // A listener may have stopped the monitor, restarted it or changed the interval.
    if (m_running && !m_reply && !m_nextPoll)
        scheduleNextPoll();
}

void ReachabilityMonitor::scheduleNextPoll() {
    // With a zero interval polling rests after one report but m_running stays true: start does
    // nothing until stop is called, while setting a positive interval resumes polling.
    if (m_pollInterval <= 0)
        return;
    m_nextPoll = Ticker::instance().callAfter(m_pollInterval, [this] {
        m_nextPoll = 0;
        poll();
    });
}

void ReachabilityMonitor::cancelCalls() {
    for (Ticker::CallId* call : {&m_nextPoll, &m_timeoutCall}) {
        if (*call)
            Ticker::instance().cancel(*call);
        *call = 0;
    }
}
