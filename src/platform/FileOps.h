#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

class QObject;

// File operations on absolute paths (FileRoots gives them). Each has a blocking form and an
// asynchronous form. The asynchronous forms run on the file lane of BackgroundWork, one after another
// in the order they were asked (with the other work of that lane), and answer on the thread of context
// through its event loop, never during the call; once context is destroyed no answer comes. Call them
// from context's thread. Nothing in the
// application folder is ever written or deleted. A write replaces a file whole: readers see the old
// content or the new, never a part.
class FileOps {
public:
    enum class CopyMode { Overwrite, OnlyMissing };
    using Done = std::function<void(bool ok, const QString& error)>;
    using ReadDone = std::function<void(bool ok, const QByteArray& data, const QString& error)>;

    // Copies the folder's contents into to, made when missing. OnlyMissing leaves every file that
    // is already there as it is; the files named in skip (relative to from) are left out.
    static bool copyFolder(const QString& from, const QString& to, CopyMode mode, QString* error = nullptr,
                           const QStringList& skip = {});
    static bool exists(const QString& path);
    static bool read(const QString& path, QByteArray& data, QString* error = nullptr);
    // Makes the missing folders of path. Succeeds only once every byte is on the volume: a full disk
    // fails and leaves the file as it was.
    static bool write(const QString& path, const QByteArray& data, QString* error = nullptr);
    // Gives from the name to; an existing to is replaced only when replace is set.
    static bool rename(const QString& from, const QString& to, bool replace, QString* error = nullptr);
    // A file, or a folder with everything in it.
    static bool remove(const QString& path, QString* error = nullptr);
    // Bytes free for the app on the volume of the storage folder; -1 when unknown.
    static qint64 storageFreeSpace();

    static void copyFolderAsync(const QString& from, const QString& to, CopyMode mode, QObject* context,
                                Done done, const QStringList& skip = {});
    static void existsAsync(const QString& path, QObject* context, std::function<void(bool exists)> done);
    static void readAsync(const QString& path, QObject* context, ReadDone done);
    static void writeAsync(const QString& path, const QByteArray& data, QObject* context, Done done);
    static void removeAsync(const QString& path, QObject* context, Done done);
    static void storageFreeSpaceAsync(QObject* context, std::function<void(qint64 bytes)> done);

    // Called with the path each time a written or copied file, its bytes all stored, is about to take
    // its name. Tests stop the process there to see what an interruption leaves; none by default.
    static void setBeforeCommitHook(std::function<void(const QString& path)> hook);
};
