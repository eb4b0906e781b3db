#pragma once

#include "platform/EventDispatcher.h"
#include "platform/Ticker.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QUrl>

class QNetworkReply;

// Watches whether an address answers over HTTP. Each poll sends one request; an answer with a status
// below 400 reads as available, anything else (no answer within the time-out, a network error, an
// error status) as unavailable. Every poll ends in a StatusEvent::STATUS report, with code AVAILABLE
// or UNAVAILABLE, through the event loop: the first comes once the first poll is answered. Polls
// follow one another pollInterval after each report; times follow the Ticker.
class ReachabilityMonitor : public QObject, public EventDispatcher {
    Q_OBJECT
public:
    enum class Method { Head, Get };
    static inline const QString AVAILABLE = QStringLiteral("Service.available");
    static inline const QString UNAVAILABLE = QStringLiteral("Service.unavailable");
    static constexpr int DEFAULT_TIMEOUT_MS = 5000;

    explicit ReachabilityMonitor(QUrl url, Method method = Method::Head, QObject* parent = nullptr);
    ~ReachabilityMonitor() override;

    const QUrl& url() const { return m_url; }
    // The result of the last poll; false until the first report.
    bool available() const { return m_available; }
    bool running() const { return m_running; }
    // A poll has been sent and not yet answered.
    bool polling() const { return m_reply != nullptr; }

    // Milliseconds from a report to the next poll; 0 (the default) polls no more. A change takes
    // effect at once: the wait restarts from now.
    int pollInterval() const { return m_pollInterval; }
    void setPollInterval(int ms);
    int timeout() const { return m_timeout; }
    void setTimeout(int ms) { m_timeout = ms; }

    // Polls at once.
    void start();
    // No report comes after stop, not even for a poll under way.
    void stop();

private:
    void poll();
    void onAnswer();
    void onTimeout();
    void report(bool available);
    void scheduleNextPoll();
    void cancelCalls();

    QUrl m_url;
    Method m_method;
    QNetworkAccessManager m_network;
    QNetworkReply* m_reply = nullptr;
    Ticker::CallId m_nextPoll = 0;
    Ticker::CallId m_timeoutCall = 0;
    int m_pollInterval = 0;
    int m_timeout = DEFAULT_TIMEOUT_MS;
    bool m_available = false;
    bool m_running = false;
};
