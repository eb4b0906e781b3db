/*
 * Reads, writes, copies, renames and deletes files and folders, reporting failure as false plus a
 * text in an optional error string. The calls that change files pass checkWritable first, so a
 * refused path leaves the disk untouched. Written and copied bytes go through a QSaveFile and end
 * in commitWhole, where the new file takes its name. The asynchronous forms run the blocking ones
 * on the Files lane of BackgroundWork and hand the result to the caller's callback.
 */
#include "platform/FileOps.h"

#include "platform/BackgroundWork.h"
#include "platform/FileRoots.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>
#include <filesystem>
#include <system_error>

namespace {
constexpr qint64 COPY_CHUNK = 1 << 20;

struct Outcome {
    bool ok = false;
    QString error;
    QByteArray data;
};

bool fail(QString* error, const QString& text) {
    if (error)
        *error = text;
    return false;
}

QString absolute(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

bool checkWritable(const QString& path, QString* error) {
    if (path.isEmpty())
        return fail(error, QStringLiteral("no path given"));
    if (FileRoots::isInApplicationFolder(path))
        return fail(error, QStringLiteral("the application folder is read only: %1").arg(path));
    return true;
}

// The static lives inside the function and is handed out by reference, so setBeforeCommitHook
// assigns the same object that commitWhole calls. No lock guards it: set it while no write or copy
// is running.
std::function<void(const QString&)>& beforeCommitHook() {
    static std::function<void(const QString&)> hook;
    return hook;
}

// QSaveFile::commit() alone reports success for a small write that a full disk never stored: it was
// only buffered. The bytes are flushed and counted before the file takes its name.
bool commitWhole(QSaveFile& file, qint64 expectedSize, QString* error) {
    const QString path = file.fileName();
    if (!file.flush() || file.size() != expectedSize) {
        // The reason is taken before cancelWriting(), which sets an error of its own. A short
        // count can come without a device error, hence the fallback text.
        const QString why = file.error() != QFileDevice::NoError
                                ? file.errorString()
                                : QStringLiteral("not every byte was stored");
        file.cancelWriting();
        return fail(error, QStringLiteral("cannot write %1: %2").arg(path, why));
    }
    if (beforeCommitHook())
        beforeCommitHook()(path);
    if (!file.commit())
        return fail(error, QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    return true;
}

bool makeParentFolder(const QString& path, QString* error) {
    const QString parent = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(parent))
        return fail(error, QStringLiteral("cannot create folder %1").arg(parent));
    return true;
}

// Streams from into a QSaveFile. An early return destroys target uncommitted, which discards the
// partial bytes and keeps an earlier file at to.
bool copyFile(const QString& from, const QString& to, QString* error) {
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return fail(error, QStringLiteral("cannot read %1: %2").arg(from, source.errorString()));
    if (!makeParentFolder(to, error))
        return false;
    QSaveFile target(to);
    if (!target.open(QIODevice::WriteOnly))
        return fail(error, QStringLiteral("cannot write %1: %2").arg(to, target.errorString()));
    qint64 copied = 0;
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(COPY_CHUNK);
        if (chunk.isEmpty() && source.error() != QFileDevice::NoError)
            return fail(error, QStringLiteral("cannot read %1: %2").arg(from, source.errorString()));
        if (target.write(chunk) != chunk.size())
            return fail(error, QStringLiteral("cannot write %1: %2").arg(to, target.errorString()));
        copied += chunk.size();
    }
    return commitWhole(target, copied, error);
}

// Runs work on the file lane and unpacks its Outcome into the two arguments of Done. An empty done
// is allowed: the work still runs and its result is dropped.
void answerOutcome(QObject* context, std::function<Outcome()> work, FileOps::Done done) {
    BackgroundWork::run(BackgroundWork::Lane::Files, context, std::move(work),
                        [done = std::move(done)](const Outcome& outcome) {
                            if (done)
                                done(outcome.ok, outcome.error);
                        });
}
} // namespace

// Walks the source tree and repeats its entries under the target. It stops at the first failure
// and does not undo: files copied up to then stay.
bool FileOps::copyFolder(const QString& from, const QString& to, CopyMode mode, QString* error,
                         const QStringList& skip) {
    if (!QFileInfo(from).isDir())
        return fail(error, QStringLiteral("no such folder: %1").arg(from));
    if (!checkWritable(to, error))
        return false;
    const QString source = absolute(from);
    const QString target = absolute(to);
    // The slash keeps siblings apart: with source /a/b, the target /a/b/c is refused but /a/bc is
    // not. A target inside the source would be met again by the walk below.
    if (target == source || target.startsWith(source + '/'))
        return fail(error, QStringLiteral("cannot copy %1 into itself").arg(from));
    if (!QDir().mkpath(target))
        return fail(error, QStringLiteral("cannot create folder %1").arg(target));

    const QDir sourceDir(source);
    // Hidden and System are asked for by name because the iterator would otherwise pass over such
    // entries.
    QDirIterator it(source, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry = it.nextFileInfo();
        const QString relative = sourceDir.relativeFilePath(entry.filePath());
        const QString copy = target + '/' + relative;
        if (skip.contains(relative))
            continue;
        if (entry.isDir()) {
            if (!QDir().mkpath(copy))
                return fail(error, QStringLiteral("cannot create folder %1").arg(copy));
        } else if (mode == CopyMode::Overwrite || !QFileInfo::exists(copy)) {
            if (!copyFile(entry.filePath(), copy, error))
                return false;
        }
    }
    return true;
}

bool FileOps::exists(const QString& path) {
    return !path.isEmpty() && QFileInfo::exists(path);
}

// data is assigned only after the whole file was read without error; on failure the caller's bytes
// stay as they were.
bool FileOps::read(const QString& path, QByteArray& data, QString* error) {
    if (QFileInfo(path).isDir())
        return fail(error, QStringLiteral("cannot read %1: it is a folder").arg(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(error, QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    QByteArray content = file.readAll();
    // readAll() cannot report a failure itself: a read that broke off looks like a shorter file
    // until error() is asked.
    if (file.error() != QFileDevice::NoError)
        return fail(error, QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    data = std::move(content);
    return true;
}

bool FileOps::write(const QString& path, const QByteArray& data, QString* error) {
    if (!checkWritable(path, error) || !makeParentFolder(path, error))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        return fail(error, QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    return commitWhole(file, data.size(), error);
}

// Both names are checked, since a rename takes the file away from one place and puts it in
// another. Unlike write, this makes no missing folder for to.
bool FileOps::rename(const QString& from, const QString& to, bool replace, QString* error) {
    if (!checkWritable(from, error) || !checkWritable(to, error))
        return false;
    if (!replace && QFileInfo::exists(to))
        return fail(error, QStringLiteral("cannot rename %1: %2 is there").arg(from, to));
    // std::filesystem::rename replaces the target in one step, where QFile::rename refuses it.
    std::error_code failure;
    // UTF-16 input leaves the conversion to the native path encoding to the library, so names
    // outside ASCII survive; the error_code overload reports failure without throwing.
    std::filesystem::rename(std::filesystem::path(from.toStdU16String()),
                            std::filesystem::path(to.toStdU16String()), failure);
    if (failure)
        return fail(error, QStringLiteral("cannot rename %1 to %2: %3")
                               .arg(from, to, QString::fromStdString(failure.message())));
    return true;
}

void FileOps::setBeforeCommitHook(std::function<void(const QString& path)> hook) {
    beforeCommitHook() = std::move(hook);
}

bool FileOps::remove(const QString& path, QString* error) {
    if (!checkWritable(path, error))
        return false;
    const QFileInfo entry(path);
    // exists() follows links, so a link to nothing would seem missing; the second test lets it be
    // deleted.
    if (!entry.exists() && !entry.isSymLink())
        return fail(error, QStringLiteral("no such file or folder: %1").arg(path));
    // A link to a folder is deleted as a file: going through it recursively would empty the folder
    // it points to.
    const bool removed =
        entry.isDir() && !entry.isSymLink() ? QDir(path).removeRecursively() : QFile::remove(path);
    return removed || fail(error, QStringLiteral("cannot delete %1").arg(path));
}

qint64 FileOps::storageFreeSpace() {
    // The storage folder may not exist yet: ask about the nearest folder above it that does.
    QString folder = QDir::cleanPath(FileRoots::storageFolder());
    // Climbs one level per turn: /data/app/storage, /data/app, /data. At the top the parent equals
    // the folder itself, and the search gives up with -1 instead of looping forever.
    while (!QFileInfo::exists(folder)) {
        const QString parent = QFileInfo(folder).path();
        if (parent == folder)
            return -1;
        folder = parent;
    }
    const QStorageInfo volume(folder);
    return volume.isValid() && volume.isReady() ? volume.bytesAvailable() : -1;
}

void FileOps::copyFolderAsync(const QString& from, const QString& to, CopyMode mode, QObject* context,
                              Done done, const QStringList& skip) {
    answerOutcome(
        context,
        [from, to, mode, skip] {
            Outcome outcome;
            outcome.ok = copyFolder(from, to, mode, &outcome.error, skip);
            return outcome;
        },
        std::move(done));
}

void FileOps::existsAsync(const QString& path, QObject* context, std::function<void(bool)> done) {
    BackgroundWork::run(
        BackgroundWork::Lane::Files, context, [path] { return exists(path); },
        [done = std::move(done)](bool found) {
            if (done)
                done(found);
        });
}

// Calls run directly rather than answerOutcome, whose callback has no place for the bytes read. On
// failure the callback gets empty data.
void FileOps::readAsync(const QString& path, QObject* context, ReadDone done) {
    BackgroundWork::run(
        BackgroundWork::Lane::Files, context,
        [path] {
            Outcome outcome;
            outcome.ok = read(path, outcome.data, &outcome.error);
            return outcome;
        },
        [done = std::move(done)](const Outcome& outcome) {
            if (done)
                done(outcome.ok, outcome.data, outcome.error);
        });
}

// Capturing data shares the QByteArray's buffer instead of copying the bytes; a later change by
// the caller detaches its own copy and does not reach the job.
void FileOps::writeAsync(const QString& path, const QByteArray& data, QObject* context, Done done) {
    answerOutcome(
        context,
        [path, data] {
            Outcome outcome;
            outcome.ok = write(path, data, &outcome.error);
            return outcome;
        },
        std::move(done));
}

void FileOps::removeAsync(const QString& path, QObject* context, Done done) {
    answerOutcome(
        context,
        [path] {
            Outcome outcome;
            outcome.ok = remove(path, &outcome.error);
            return outcome;
        },
        std::move(done));
}

void FileOps::storageFreeSpaceAsync(QObject* context, std::function<void(qint64)> done) {
    BackgroundWork::run(
        BackgroundWork::Lane::Files, context, [] { return storageFreeSpace(); },
        [done = std::move(done)](qint64 bytes) {
            if (done)
                done(bytes);
        });
}
