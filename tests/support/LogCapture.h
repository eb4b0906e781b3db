/*
 * Replaces Qt's message handler from construction to destruction and stores the text of each
 * message, whatever its type, without passing it on. Qt takes a plain function, so the static
 * handle finds the object through current(); that is a single slot, so captures must not overlap.
 * The mutex guards the list because Qt calls the handler on the thread that logs.
 */
#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QtGlobal>

// Collects the debug log while it lives.
class LogCapture {
public:
    LogCapture() {
        // Set before the handler is installed, so that the first message finds its capture; the
        // destructor undoes the two in reverse.
        current() = this;
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture() {
        qInstallMessageHandler(m_previous);
        current() = nullptr;
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QStringList lines() const {
        QMutexLocker lock(&m_mutex);
        return m_lines;
    }
    int count(const QString& start) const {
        QMutexLocker lock(&m_mutex);
        int n = 0;
        for (const auto& line : m_lines)
            n += line.startsWith(start) ? 1 : 0;
        return n;
    }
    void clear() {
        QMutexLocker lock(&m_mutex);
        m_lines.clear();
    }

private:
    static LogCapture*& current() {
        static LogCapture* capture = nullptr;
        return capture;
    }
    static void handle(QtMsgType, const QMessageLogContext&, const QString& message) {
        if (auto* capture = current()) {
            QMutexLocker lock(&capture->m_mutex);
            capture->m_lines.append(message);
        }
    }

    mutable QMutex m_mutex;
    QStringList m_lines;
    QtMessageHandler m_previous = nullptr;
};
