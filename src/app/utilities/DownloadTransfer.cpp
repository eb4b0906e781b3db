/*
 * Streams one network reply into a part file and reports a single outcome. start opens the file
 * and connects the reply, onReadyRead writes what has arrived, and onReplyFinished writes the
 * rest, checks the length and commits. Success and failure both go through end, which drops the
 * reply, removes the part file on failure and emits finished.
 */
#include "utilities/DownloadTransfer.h"

#include "platform/FileOps.h"
#include "utilities/NetworkAccess.h"
#include "utilities/ReplyBody.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkReply>
#include <QTimer>

DownloadTransfer::DownloadTransfer(const QUrl& url, const QString& target, Completion completion,
                                   QObject* parent)
    : QObject(parent), m_url(url), m_target(target), m_completion(completion), m_part(partOf(target)) {}

DownloadTransfer::~DownloadTransfer() {
    // After a successful end with KeepPart the part file is the caller's, so it must not be
    // removed here.
    if (m_ended)
        return;
    dropReply();
    removePart();
}

void DownloadTransfer::start() {
    QDir().mkpath(QFileInfo(m_target).path());
    if (!m_part.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        const QString error =
            QStringLiteral("cannot write ") + m_part.fileName() + QStringLiteral(": ") + m_part.errorString();
        QTimer::singleShot(0, this, [this, error] { end(false, error); });
        return;
    }
    m_reply = NetworkAccess::get(m_url);
    // Once 262144 bytes wait unread, the reply stops taking more from the network until
    // writeAvailable drains it.
    m_reply->setReadBufferSize(READ_BUFFER_BYTES);
    connect(m_reply, &QNetworkReply::readyRead, this, &DownloadTransfer::onReadyRead);
    connect(m_reply, &QNetworkReply::downloadProgress, this, &DownloadTransfer::progress);
    connect(m_reply, &QNetworkReply::finished, this, &DownloadTransfer::onReplyFinished);
}

void DownloadTransfer::onReadyRead() {
    if (!writeAvailable())
        end(false, QStringLiteral("cannot write ") + m_part.fileName() + QStringLiteral(": ") +
                       m_part.errorString());
}

void DownloadTransfer::onReplyFinished() {
    if (NetworkAccess::errorOf(m_reply) != QNetworkReply::NoError) {
        end(false, NetworkAccess::errorTextOf(m_reply));
        return;
    }
    QString error;
    if (!writeAvailable())
        error =
            QStringLiteral("cannot write ") + m_part.fileName() + QStringLiteral(": ") + m_part.errorString();
    else if (const QString shortBy = shortOfAnnouncedLength(); !shortBy.isEmpty())
        error = shortBy;
    else if (!commit(error))
        error.prepend(QStringLiteral("cannot store ") + m_target + QStringLiteral(": "));
    end(error.isEmpty(), error);
}

bool DownloadTransfer::writeAvailable() {
    const QByteArray chunk = m_reply->readAll();
    if (chunk.isEmpty())
        return true;
    m_received += chunk.size();
    return m_part.write(chunk) == chunk.size();
}

// Returns an empty string when nothing is missing, otherwise a text such as "received 700 of 1000
// bytes".
QString DownloadTransfer::shortOfAnnouncedLength() const {
    if (!ReplyBody::isShort(m_reply, m_received))
        return {};
    return QStringLiteral("received %1 of %2 bytes").arg(m_received).arg(ReplyBody::announcedLength(m_reply));
}

bool DownloadTransfer::commit(QString& error) {
    // Buffered bytes may reach the disk only now, so a full disk can first show here, before the
    // rename replaces the target.
    const bool flushed = m_part.flush();
    m_part.close();
    if (!flushed || m_part.error() != QFileDevice::NoError) {
        error = m_part.errorString();
        return false;
    }
    // Checked before the rename, after which the target exists either way.
    m_madeTarget = !QFileInfo::exists(m_target);
    return m_completion == Completion::KeepPart || FileOps::rename(m_part.fileName(), m_target, true, &error);
}

void DownloadTransfer::end(bool ok, const QString& error) {
    dropReply();
    if (!ok)
        removePart();
    // Set before the signal, since a handler may dispose of the transfer.
    m_ended = true;
    emit finished(ok, error);
}

void DownloadTransfer::dropReply() {
    if (!m_reply)
        return;
    // abort emits finished, which would re-enter onReplyFinished if still connected.
    disconnect(m_reply, nullptr, this, nullptr);
    m_reply->abort();
    m_reply->deleteLater();
    m_reply = nullptr;
}

void DownloadTransfer::removePart() {
    // Closed first because Windows does not delete an open file.
    m_part.close();
    QFile::remove(m_part.fileName());
}
