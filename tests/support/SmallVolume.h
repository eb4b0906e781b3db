#pragma once

#include <QString>
#include <QTemporaryDir>

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

// A tmpfs of a few kilobytes mounted for one test, to see what a full disk does to the app's writes.
// Mounting needs root: elsewhere, or where mounting is not allowed, isMounted() is false and
// whyNot() says why (the test skips with it).
class SmallVolume {
public:
    explicit SmallVolume(qint64 bytes) {
        if (geteuid() != 0) {
            m_whyNot = QStringLiteral("mounting a small tmpfs needs root");
            return;
        }
        m_mounted = ::mount("tmpfs", qPrintable(path()), "tmpfs", 0, qPrintable(sizeOption(bytes))) == 0;
        if (!m_mounted)
            m_whyNot =
                QStringLiteral("cannot mount a tmpfs: ") + QString::fromLocal8Bit(std::strerror(errno));
    }
    ~SmallVolume() {
        if (m_mounted)
            ::umount2(qPrintable(path()), MNT_DETACH);
    }
    SmallVolume(const SmallVolume&) = delete;
    SmallVolume& operator=(const SmallVolume&) = delete;

    bool isMounted() const { return m_mounted; }
    QString whyNot() const { return m_whyNot; }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& relative) const { return m_dir.filePath(relative); }

    // More (or less) room, the files kept.
    bool resize(qint64 bytes) {
        return ::mount("tmpfs", qPrintable(path()), "tmpfs", MS_REMOUNT, qPrintable(sizeOption(bytes))) == 0;
    }

private:
    static QString sizeOption(qint64 bytes) { return QStringLiteral("size=%1").arg(bytes); }

    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_whyNot;
};
