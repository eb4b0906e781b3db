#pragma once

#include <QFile>
#include <QObject>
#include <QUrl>

class QNetworkReply;

// One GET whose answer goes, as it arrives, into "<target>.part" beside the target, renamed over the
// target once the whole answer is in (or, with KeepPart, left complete under its part name for the
// caller to rename): the target appears only complete, and memory stays flat whatever the size. A
// transfer that stalls fails (see NetworkAccess). finished comes once, through the event loop, never
// during start(). A failed or abandoned transfer leaves no part file and the target as it was.
class DownloadTransfer : public QObject {
    Q_OBJECT
public:
    static inline const QString PART_SUFFIX = QStringLiteral(".part");
    enum class Completion { RenameToTarget, KeepPart };

    DownloadTransfer(const QUrl& url, const QString& target,
                     Completion completion = Completion::RenameToTarget, QObject* parent = nullptr);

    static QString partOf(const QString& target) { return target + PART_SUFFIX; }
    ~DownloadTransfer() override;

    void start();
    // Whether the target was new rather than replaced; known once finished ok.
    bool madeTarget() const { return m_madeTarget; }
    // The bytes of the body received, all written into the target once finished ok.
    qint64 bytesReceived() const { return m_received; }

signals:
    // As the network layer reports it: total is -1 when the server gives no size.
    void progress(qint64 received, qint64 total);
    void finished(bool ok, const QString& error);

private:
    static constexpr qint64 READ_BUFFER_BYTES = 256 * 1024;

    void onReadyRead();
    void onReplyFinished();
    bool writeAvailable();
    QString shortOfAnnouncedLength() const;
    bool commit(QString& error);
    void end(bool ok, const QString& error);
    void dropReply();
    void removePart();

    QUrl m_url;
    QString m_target;
    Completion m_completion;
    QFile m_part;
    QNetworkReply* m_reply = nullptr;
    qint64 m_received = 0;
    bool m_madeTarget = false;
    bool m_ended = false;
};
