#include "utilities/DownloadTransfer.h"

#include "utilities/NetworkAccess.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkReply>
#include <QTimer>
#include <filesystem>
#include <system_error>

namespace {
std::filesystem::path fsPath(const QString& path) {
    return std::filesystem::path(path.toStdU16String());
}
} // namespace

DownloadTransfer::DownloadTransfer(const QUrl& url, const QString& target, QObject* parent)
    : QObject(parent), m_url(url), m_target(target), m_part(target + PART_SUFFIX) {}

DownloadTransfer::~DownloadTransfer() {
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

// A connection closed mid-body can end a reply without an error; the announced length tells (the
// length of an encoded body is not that of the bytes it decodes to).
QString DownloadTransfer::shortOfAnnouncedLength() const {
    bool announced = false;
    const qint64 length = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&announced);
    if (!announced || m_reply->hasRawHeader("Content-Encoding") || m_received == length)
        return {};
    return QStringLiteral("received %1 of %2 bytes").arg(m_received).arg(length);
}

bool DownloadTransfer::commit(QString& error) {
    const bool flushed = m_part.flush();
    m_part.close();
    if (!flushed || m_part.error() != QFileDevice::NoError) {
        error = m_part.errorString();
        return false;
    }
    m_madeTarget = !QFileInfo::exists(m_target);
    std::error_code failure;
    std::filesystem::rename(fsPath(m_part.fileName()), fsPath(m_target), failure);
    if (failure) {
        error = QString::fromStdString(failure.message());
        return false;
    }
    return true;
}

void DownloadTransfer::end(bool ok, const QString& error) {
    dropReply();
    if (!ok)
        removePart();
    m_ended = true;
    emit finished(ok, error);
}

void DownloadTransfer::dropReply() {
    if (!m_reply)
        return;
    disconnect(m_reply, nullptr, this, nullptr);
    m_reply->abort();
    m_reply->deleteLater();
    m_reply = nullptr;
}

void DownloadTransfer::removePart() {
    m_part.close();
    QFile::remove(m_part.fileName());
}
