/*
 * Brings up the local store at start, then runs the statements that save and delete downloads. The
 * start is a chain of asynchronous steps: the identifier is read or created, the database opened,
 * its table checked and read, its rows reconciled with the files on disk, and finishConfig
 * publishes the records and raises the loaded event. Failures are logged and the chain still ends
 * in finishConfig, with an empty list when the database cannot be used. A damaged database is
 * moved aside once, after which the chain runs again from the folder copy.
 */
#include "utilities/DataManager.h"

#include "AppLogging.h"
#include "GlobalVarContainer.h"
#include "ZUVEvent.h"
#include "platform/BackgroundWork.h"
#include "platform/FileOps.h"
#include "utilities/LocalFiles.h"
#include "utilities/StorageReconcile.h"
#include "utilities/UidFile.h"
#include "utilities/ValueConversion.h"

#include <QDateTime>
#include <QDebug>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <memory>

namespace {
const QString INSERT_VIDEO = QStringLiteral(
    "INSERT INTO videos (Title, Path, Thumb, Category, Segment, Tags, VID, Pub_Date, Filesize, Share_link, "
    "Info_link) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
const QString DELETE_VIDEO = QStringLiteral("DELETE FROM videos WHERE VID = ?");
// The rowid is asked for by name because * leaves out SQLite's implicit row number, by which
// reconcile and onReconciled tell rows apart.
const QString SELECT_VIDEOS = QStringLiteral("SELECT rowid AS RowId, * FROM videos");
const QString DELETE_VIDEO_FILE = QStringLiteral("DELETE FROM videos WHERE Path = ?");
const QString DELETE_ROW = QStringLiteral("DELETE FROM videos WHERE rowid = ?");
const QString FIND_TABLE =
    QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = 'videos'");
const QString ATTACH_PACKAGED = QStringLiteral("ATTACH DATABASE ? AS packaged");
const QString DETACH_PACKAGED = QStringLiteral("DETACH DATABASE packaged");
// The table first, then its indexes.
const QString PACKAGED_SCHEMA =
    QStringLiteral("SELECT sql FROM packaged.sqlite_master WHERE tbl_name = 'videos' AND sql IS NOT NULL "
                   "ORDER BY type = 'table' DESC");
const QString UID_FILE_NAME = QStringLiteral("uid.xml");
// A positive cache_size counts pages, not kibibytes.
const QString SET_PAGE_CACHE = QStringLiteral("PRAGMA cache_size=4000");
const QString TAG_SEPARATOR = QStringLiteral(" ~ ");

// A text that is not set is stored as NULL.
QVariant textValue(const QString& text) {
    return text.isNull() ? QVariant() : QVariant(text);
}

// Numbers are bound as text. Saving and deleting both go through here, so the VID that DeleteVideo
// looks for has the form SaveNewVideo stored.
QVariant numberValue(double number) {
    return ValueConversion::numberText(number);
}

// Without a slash lastIndexOf gives -1 and the whole text is returned: "a/b.mp4" gives "b.mp4",
// and "b.mp4" stays as it is.
QString lastPart(const QString& address) {
    return address.mid(address.lastIndexOf(u'/') + 1);
}

QJsonValue jsonOf(const QVariant& value) {
    return value.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(value.toString());
}

void logFault(const QSqlError& error) {
    qCInfo(lcStorage).noquote() << "ZUV Controller Fault " + error.databaseText();
}

void logIfFailed(const QSqlError& error) {
    if (error.isValid())
        logFault(error);
}

// The name the damaged database took, or why it could not take one.
struct MovedAside {
    QString aside;
    QString error;
};

// Beside the database, named with the moment it was moved aside; never an existing name.
QString asideName(const QString& database) {
    const QString base = database + QStringLiteral(".damaged-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString name = base;
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = base + u'-' + QString::number(n);
    return name;
}
// The stored videos and thumbnails go with the database they belong to, under the same suffix, so
// that the fresh database's start-up finds no file without a row to remove.
void moveDownloadsAside(const QString& suffix) {
    for (const QString& folder : {LocalFiles::zuvFolder() + QStringLiteral("/Videos"),
                                  LocalFiles::zuvFolder() + QStringLiteral("/Thumbs")}) {
        // A missing folder is passed over, and a failed rename is logged without undoing the move
        // of the database.
        QString error;
        if (QFileInfo(folder).isDir() && !FileOps::rename(folder, folder + suffix, false, &error))
            qCInfo(lcStorage).noquote()
                << "Could not keep " + folder + " with the damaged database: " + error;
    }
}
} // namespace

DataManager::DataManager(QObject* parent) : QObject(parent), RoutedEventDispatcher(this) {}

// The file is read in the same piece of work that finds it, as it is there at nearly every start.
void DataManager::CheckBaseStorage() {
    BackgroundWork::run(
        BackgroundWork::Lane::Files, this,
        [file = LocalFiles::uidFile()] {
            StoredUid stored;
            stored.exists = FileOps::exists(file);
            if (stored.exists)
                stored.ok = FileOps::read(file, stored.data, &stored.error);
            return stored;
        },
        [this](const StoredUid& stored) { onUidChecked(stored); });
}

void DataManager::onUidChecked(const StoredUid& stored) {
    if (stored.exists) {
        onUidRead(stored.ok, stored.data, stored.error);
        return;
    }
    // A missing identifier is taken as a store not laid down yet, so the folder is copied before
    // the identifier is written.
    layDownFolder([this] { CreateUID(); });
}

// Only what is missing is copied: a database or stored files already there are kept. The template
// "uid.xml" is never copied; CreateUID writes the real one.
void DataManager::layDownFolder(std::function<void()> then) {
    FileOps::copyFolderAsync(
        LocalFiles::packagedZuvFolder(), LocalFiles::zuvFolder(), FileOps::CopyMode::OnlyMissing, this,
        [then = std::move(then)](bool ok, const QString& error) {
            // A failed copy is only logged; the next step runs regardless, so that the start still
            // reaches the loaded event.
            if (!ok)
                qCInfo(lcStorage).noquote() << "Could not lay down the storage folder: " + error;
            then();
        },
        {UID_FILE_NAME});
}

// A file that cannot be read as the identifier gets a new identifier in its place: waiting for one that
// never comes would keep the app at its launch picture at every start.
void DataManager::onUidRead(bool ok, const QByteArray& data, const QString& error) {
    QString uid;
    QString parseError;
    // When the read failed the parser is not run and parseError stays empty, which is why the log
    // line chooses between the two messages.
    if (!ok || !UidFile::read(data, uid, parseError)) {
        qCInfo(lcStorage).noquote() << "Could not read the identifier: " + (ok ? parseError : error);
        CreateUID();
        return;
    }
    GlobalVarContainer::UID = uid;
    BeginHistoryCheck();
}

void DataManager::CreateUID() {
    // The identifier is the current time in milliseconds since the epoch, as decimal text.
    GlobalVarContainer::UID = QString::number(QDateTime::currentMSecsSinceEpoch());
    FileOps::writeAsync(LocalFiles::uidFile(), UidFile::content(GlobalVarContainer::UID), this,
                        [this](bool ok, const QString& error) {
                            // If it cannot be written, the identifier still holds in memory for
                            // this run and the start goes on.
                            if (!ok)
                                qCInfo(lcStorage).noquote() << "Could not write the identifier: " + error;
                            BeginHistoryCheck();
                        });
}

// The statements after the open are asked with it, so that they run as soon as it is done rather than
// once its answer has come through this thread; their answers are dropped when it failed.
void DataManager::BeginHistoryCheck() {
    // Cleared for the second pass after a damaged file. Only a successful open sets it, and the
    // answers of the statements queued behind the open look at it.
    m_databaseOpen = false;
    m_database.open(LocalFiles::databaseFile(), [this](const QSqlError& error) { onDatabaseOpen(error); });
    m_database.execute(SET_PAGE_CACHE, {}, [this](const QSqlError& error) {
        if (m_databaseOpen)
            logIfFailed(error);
    });
    checkTable();
}

void DataManager::onDatabaseOpen(const QSqlError& error) {
    if (error.isValid()) {
        qCInfo(lcStorage).noquote() << "Connection Error Message: " + error.driverText();
        qCInfo(lcStorage).noquote() << "Connection Error Details: " + error.databaseText();
        finishConfig({});
        return;
    }
    m_databaseOpen = true;
}

void DataManager::checkTable() {
    m_database.select(FIND_TABLE, {}, [this](const VideoDatabase::Rows& rows, const QSqlError& error) {
        // On a failed open onDatabaseOpen has already finished the start; going on here would
        // raise the loaded event a second time.
        if (!m_databaseOpen)
            return;
        if (error.isValid()) {
            // When recovery has begun, its own pass ends in finishConfig, so finishing here as
            // well would do it twice.
            if (!recoverFrom(error))
                finishConfig({});
        } else if (rows.isEmpty()) {
            recreateTable();
        } else {
            readTable();
        }
    });
}

// The packaged database holds the table's declaration.
void DataManager::recreateTable() {
    qCInfo(lcStorage).noquote() << "The table videos is missing: made anew";
    m_database.execute(ATTACH_PACKAGED, {LocalFiles::packagedZuvFolder() + QStringLiteral("/zuv.db")},
                       logIfFailed);
    m_database.select(PACKAGED_SCHEMA, {}, [this](const VideoDatabase::Rows& rows, const QSqlError& error) {
        logIfFailed(error);
        // The declarations are already held in rows, so the packaged file can be detached before
        // they run. SQLite keeps their text without a schema name, so the table and its indexes
        // are made in the main database.
        m_database.execute(DETACH_PACKAGED, {}, logIfFailed);
        for (const QSqlRecord& row : rows)
            m_database.execute(row.value(0).toString(), {}, logIfFailed);
        // Asked after the create statements; if the table could not be made, this select fails and
        // onTableRead deals with it.
        readTable();
    });
}

// True means that a move aside has begun and will carry the start on; false leaves it to the
// caller to finish. m_movedAside permits one move, so a fresh database that also proves damaged
// ends in an empty list instead of a loop.
bool DataManager::recoverFrom(const QSqlError& error) {
    logFault(error);
    if (m_movedAside || !VideoDatabase::isDamagedFile(error))
        return false;
    m_movedAside = true;
    moveDatabaseAside();
    return true;
}

void DataManager::moveDatabaseAside() {
    // The rename waits for the answer of the close, so that the connection no longer holds the
    // file under its old name.
    m_database.close([this] {
        const QString database = LocalFiles::databaseFile();
        BackgroundWork::run(
            BackgroundWork::Lane::Files, this,
            [database] {
                MovedAside moved{asideName(database), {}};
                // The downloads follow only once the database has its new name. Their suffix is
                // what that name adds: for "a.db" moved to "a.db.damaged-X" it is ".damaged-X".
                if (FileOps::rename(database, moved.aside, false, &moved.error))
                    moveDownloadsAside(moved.aside.mid(database.size()));
                return moved;
            },
            [this](const MovedAside& moved) { onMovedAside(moved.aside, moved.error); });
    });
}

void DataManager::onMovedAside(const QString& aside, const QString& error) {
    // The damaged file still holds its name here, so the copy, which adds only what is missing,
    // would not lay down a fresh one.
    if (!error.isEmpty()) {
        qCInfo(lcStorage).noquote() << "Could not move the database aside: " + error;
        finishConfig({});
        return;
    }
    qCInfo(lcStorage).noquote() << "The database is damaged: kept as " + aside +
                                       " with its videos and thumbnails, a fresh one laid down";
    // The old name is free now, so the copy brings in the packaged database. The identifier is
    // known by this point, so the chain resumes at the open.
    layDownFolder([this] { BeginHistoryCheck(); });
}

void DataManager::readTable() {
    m_database.select(SELECT_VIDEOS, {}, [this](const VideoDatabase::Rows& rows, const QSqlError& error) {
        onTableRead(rows, error);
    });
}

void DataManager::onTableRead(const VideoDatabase::Rows& rows, const QSqlError& error) {
    if (error.isValid()) {
        if (!recoverFrom(error))
            finishConfig({});
        return;
    }
    reconcile(rows);
}

void DataManager::reconcile(const VideoDatabase::Rows& rows) {
    // The work on disk gets plain values only, the row number and the two file paths; the full
    // rows wait in the answer's function for onReconciled.
    QList<StorageReconcile::Row> stored;
    stored.reserve(rows.size());
    for (const QSqlRecord& row : rows)
        stored.append({row.value(QStringLiteral("RowId")).toLongLong(),
                       LocalFiles::videoFile(row.value(QStringLiteral("Path")).toString()),
                       LocalFiles::thumbFile(row.value(QStringLiteral("Thumb")).toString())});
    BackgroundWork::run(
        BackgroundWork::Lane::Files, this, [stored] { return StorageReconcile::reconcile(stored); },
        [this, rows](const StorageReconcile::Outcome& outcome) { onReconciled(rows, outcome); });
}

void DataManager::onReconciled(const VideoDatabase::Rows& rows, const StorageReconcile::Outcome& outcome) {
    for (const QString& file : outcome.removedFiles)
        qCInfo(lcStorage).noquote() << "Removed " + file + ": no download names it";
    QList<VideoDataPtr> downloads;
    for (const QSqlRecord& row : rows) {
        const qint64 rowId = row.value(QStringLiteral("RowId")).toLongLong();
        // A row whose video is gone is left out of the list and deleted from the table; the others
        // keep the order in which they were read.
        if (!outcome.rowsWithoutVideo.contains(rowId)) {
            downloads.append(recordOf(row));
            continue;
        }
        qCInfo(lcStorage).noquote() << "Removed the download of " +
                                           row.value(QStringLiteral("Path")).toString() +
                                           ": its video is missing";
        // Deleted by rowid, so another row with the same Path or VID stays. The list does not wait
        // for the answer.
        m_database.execute(DELETE_ROW, {rowId}, logIfFailed);
    }
    finishConfig(std::move(downloads));
}

void DataManager::finishConfig(QList<VideoDataPtr> downloads) {
    // Set before the event, so that its listeners find the list filled.
    GlobalVarContainer::DOWNLOADS_ARRAY = std::move(downloads);
    EventDispatcher::dispatchEvent(ZUVEvent(ZUVEvent::CONFIG_LOADED));
}

// Rebuilds a row as a JSON post, so that a download goes through the same VideoData constructor as
// a post of the server's catalogue. The keys are those of the post, not the column names.
VideoDataPtr DataManager::recordOf(const QSqlRecord& row) {
    QJsonObject post;
    post.insert(QStringLiteral("title"), jsonOf(row.value(QStringLiteral("Title"))));
    const QString video = LocalFiles::videoFile(row.value(QStringLiteral("Path")).toString());
    // An empty path leaves the key out of the post instead of adding an empty text; the thumbnail
    // below is treated alike.
    if (!video.isEmpty())
        post.insert(QStringLiteral("video_asset"), video);
    const QString thumb = LocalFiles::thumbFile(row.value(QStringLiteral("Thumb")).toString());
    if (!thumb.isEmpty())
        post.insert(QStringLiteral("_thumbnail_id"), thumb);
    const QVariant tags = row.value(QStringLiteral("Tags"));
    // "a ~ b" becomes the list "a", "b". NULL gives no key at all, while a stored empty text gives
    // a list of one empty tag.
    if (!tags.isNull())
        post.insert(QStringLiteral("tags"), QJsonArray::fromStringList(tags.toString().split(TAG_SEPARATOR)));
    post.insert(QStringLiteral("segment"), jsonOf(row.value(QStringLiteral("Segment"))));
    post.insert(QStringLiteral("category"), jsonOf(row.value(QStringLiteral("Category"))));
    // QSqlRecord finds fields without regard to case, so info_link matches the column Info_link;
    // Pub_date and share_link below rely on this too.
    post.insert(QStringLiteral("learn_more_link"), jsonOf(row.value(QStringLiteral("info_link"))));
    post.insert(QStringLiteral("id"), jsonOf(row.value(QStringLiteral("VID"))));
    post.insert(QStringLiteral("date"), jsonOf(row.value(QStringLiteral("Pub_date"))));
    post.insert(QStringLiteral("link"), jsonOf(row.value(QStringLiteral("share_link"))));

    auto record = std::make_shared<VideoData>(post);
    // The file size is not passed through the post, so it is set on the finished record.
    record->FILESIZE = ValueConversion::toNumber(jsonOf(row.value(QStringLiteral("Filesize"))));
    return record;
}

// The values must stand in the order of the columns in INSERT_VIDEO, eleven of each. Of the video
// and the thumbnail only the file name is stored; recordOf gets the full path back through
// LocalFiles.
void DataManager::SaveNewVideo(const VideoData& vd) {
    runSavingStatement(INSERT_VIDEO,
                       {textValue(vd.TITLE), textValue(lastPart(vd.FILENAME)),
                        textValue(lastPart(vd.THUMBNAIL)), numberValue(vd.CATEGORY), numberValue(vd.SEGMENTS),
                        textValue(vd.TAGS_STRING()), numberValue(vd.ID), textValue(vd.PUBLISH_DATE),
                        numberValue(vd.FILESIZE), textValue(vd.SHARE_LINK()), textValue(vd.LINK)},
                       false);
}

void DataManager::DeleteVideo(double n) {
    runSavingStatement(DELETE_VIDEO, {numberValue(n)}, true);
}

// Removes every row that names this file, whatever its VID. No request is opened, so no event
// follows and a failure is only logged.
void DataManager::DeleteRowsOfVideoFile(const QString& address) {
    m_database.execute(DELETE_VIDEO_FILE, {textValue(lastPart(address))}, logIfFailed);
}

// Opens a request before the statement is queued and settles it once in the answer, by deliver or
// by abandon.
void DataManager::runSavingStatement(const QString& statement, const QVariantList& values,
                                     bool answerFailure) {
    const quint64 request = router().open(ZUVEvent::VIDEO_SAVED);
    m_database.execute(statement, values, [this, request, answerFailure](const QSqlError& error) {
        if (error.isValid()) {
            logFault(error);
            // A failed save ends here with no event, and DELETE_FAILED keeps its former value.
            if (!answerFailure) {
                router().abandon(request);
                return;
            }
        }
        // Set before the delivery so that a listener can read it: true after a failed delete,
        // false after a save or delete that worked.
        DELETE_FAILED = error.isValid();
        ZUVEvent saved(ZUVEvent::VIDEO_SAVED);
        router().deliver(request, saved);
    });
}
