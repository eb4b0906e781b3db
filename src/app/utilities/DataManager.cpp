#include "utilities/DataManager.h"

#include "GlobalVarContainer.h"
#include "ZUVEvent.h"
#include "platform/FileOps.h"
#include "utilities/LocalFiles.h"
#include "utilities/ValueConversion.h"
#include "utilities/XmlParser.h"

#include <QDateTime>
#include <QDebug>
#include <QDomDocument>
#include <QJsonArray>
#include <QJsonObject>

namespace {
const QString INSERT_VIDEO = QStringLiteral(
    "INSERT INTO videos (Title, Path, Thumb, Category, Segment, Tags, VID, Pub_Date, Filesize, Share_link, "
    "Info_link) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
const QString DELETE_VIDEO = QStringLiteral("DELETE FROM videos WHERE VID = ?");
const QString SELECT_VIDEOS = QStringLiteral("SELECT * FROM videos");
const QString SET_PAGE_CACHE = QStringLiteral("PRAGMA cache_size=4000");
const QString TAG_SEPARATOR = QStringLiteral(" ~ ");

// A text that is not set is stored as NULL.
QVariant textValue(const QString& text) {
    return text.isNull() ? QVariant() : QVariant(text);
}

QVariant numberValue(double number) {
    return ValueConversion::numberText(number);
}

QString lastPart(const QString& address) {
    return address.mid(address.lastIndexOf(u'/') + 1);
}

QJsonValue jsonOf(const QVariant& value) {
    return value.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(value.toString());
}

// "uid.xml" exactly: carriage returns alone as line breaks, a tab and two blanks before the identifier.
QByteArray uidFileContent(const QString& uid) {
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r<data>\r\t  <uid>") + uid +
            QStringLiteral("</uid>\r</data>"))
        .toUtf8();
}

void logFault(const QSqlError& error) {
    qInfo().noquote() << "ZUV Controller Fault " + error.databaseText();
}
} // namespace

DataManager::DataManager(QObject* parent) : QObject(parent), RoutedEventDispatcher(this) {}

void DataManager::CheckBaseStorage() {
    FileOps::existsAsync(LocalFiles::uidFile(), this, [this](bool exists) { onUidChecked(exists); });
}

void DataManager::onUidChecked(bool exists) {
    if (exists) {
        FileOps::readAsync(
            LocalFiles::uidFile(), this,
            [this](bool ok, const QByteArray& data, const QString& error) { onUidRead(ok, data, error); });
        return;
    }
    // Only what is missing is copied: a database or stored files already there are kept.
    FileOps::copyFolderAsync(LocalFiles::packagedZuvFolder(), LocalFiles::zuvFolder(),
                             FileOps::CopyMode::OnlyMissing, this, [this](bool ok, const QString& error) {
                                 if (!ok)
                                     qInfo().noquote() << "Could not lay down the storage folder: " + error;
                                 CreateUID();
                             });
}

// A file that cannot be read as the identifier gets a new identifier in its place: waiting for one that
// never comes would keep the app at its launch picture at every start.
void DataManager::onUidRead(bool ok, const QByteArray& data, const QString& error) {
    QDomDocument document;
    QString parseError;
    if (!ok || !XmlParser::parse(QString::fromUtf8(data), document, parseError)) {
        qInfo().noquote() << "Could not read the identifier: " + (ok ? parseError : error);
        CreateUID();
        return;
    }
    GlobalVarContainer::UID = document.documentElement().firstChildElement(QStringLiteral("uid")).text();
    BeginHistoryCheck();
}

void DataManager::CreateUID() {
    GlobalVarContainer::UID = QString::number(QDateTime::currentMSecsSinceEpoch());
    FileOps::writeAsync(LocalFiles::uidFile(), uidFileContent(GlobalVarContainer::UID), this,
                        [this](bool ok, const QString& error) {
                            if (!ok)
                                qInfo().noquote() << "Could not write the identifier: " + error;
                            BeginHistoryCheck();
                        });
}

void DataManager::BeginHistoryCheck() {
    m_database.open(LocalFiles::databaseFile(), [this](const QSqlError& error) { onDatabaseOpen(error); });
}

void DataManager::onDatabaseOpen(const QSqlError& error) {
    if (error.isValid()) {
        qInfo().noquote() << "Connection Error Message: " + error.driverText();
        qInfo().noquote() << "Connection Error Details: " + error.databaseText();
        finishConfig({});
        return;
    }
    m_database.execute(SET_PAGE_CACHE, {}, [](const QSqlError& error) {
        if (error.isValid())
            logFault(error);
    });
    readTable();
}

void DataManager::readTable() {
    m_database.select(SELECT_VIDEOS, {}, [this](const VideoDatabase::Rows& rows, const QSqlError& error) {
        onTableRead(rows, error);
    });
}

void DataManager::onTableRead(const VideoDatabase::Rows& rows, const QSqlError& error) {
    if (error.isValid()) {
        logFault(error);
        finishConfig({});
        return;
    }
    QList<VideoDataPtr> downloads;
    downloads.reserve(rows.size());
    for (const QSqlRecord& row : rows)
        downloads.append(recordOf(row));
    finishConfig(std::move(downloads));
}

void DataManager::finishConfig(QList<VideoDataPtr> downloads) {
    GlobalVarContainer::DOWNLOADS_ARRAY = std::move(downloads);
    EventDispatcher::dispatchEvent(ZUVEvent(ZUVEvent::CONFIG_LOADED));
}

VideoDataPtr DataManager::recordOf(const QSqlRecord& row) {
    QJsonObject post;
    post.insert(QStringLiteral("title"), jsonOf(row.value(QStringLiteral("Title"))));
    const QString video = LocalFiles::videoFile(row.value(QStringLiteral("Path")).toString());
    if (!video.isEmpty())
        post.insert(QStringLiteral("video_asset"), video);
    const QString thumb = LocalFiles::thumbFile(row.value(QStringLiteral("Thumb")).toString());
    if (!thumb.isEmpty())
        post.insert(QStringLiteral("_thumbnail_id"), thumb);
    const QVariant tags = row.value(QStringLiteral("Tags"));
    if (!tags.isNull())
        post.insert(QStringLiteral("tags"), QJsonArray::fromStringList(tags.toString().split(TAG_SEPARATOR)));
    post.insert(QStringLiteral("segment"), jsonOf(row.value(QStringLiteral("Segment"))));
    post.insert(QStringLiteral("category"), jsonOf(row.value(QStringLiteral("Category"))));
    post.insert(QStringLiteral("learn_more_link"), jsonOf(row.value(QStringLiteral("info_link"))));
    post.insert(QStringLiteral("id"), jsonOf(row.value(QStringLiteral("VID"))));
    post.insert(QStringLiteral("date"), jsonOf(row.value(QStringLiteral("Pub_date"))));
    post.insert(QStringLiteral("link"), jsonOf(row.value(QStringLiteral("share_link"))));

    auto record = std::make_shared<VideoData>(post);
    record->FILESIZE = ValueConversion::toNumber(jsonOf(row.value(QStringLiteral("Filesize"))));
    return record;
}

void DataManager::SaveNewVideo(const VideoData& vd) {
    runSavingStatement(INSERT_VIDEO,
                       {textValue(vd.TITLE), textValue(lastPart(vd.FILENAME)),
                        textValue(lastPart(vd.THUMBNAIL)), numberValue(vd.CATEGORY), numberValue(vd.SEGMENTS),
                        textValue(vd.TAGS_STRING), numberValue(vd.ID), textValue(vd.PUBLISH_DATE),
                        numberValue(vd.FILESIZE), textValue(vd.SHARE_LINK), textValue(vd.LINK)},
                       false);
}

void DataManager::DeleteVideo(double n) {
    runSavingStatement(DELETE_VIDEO, {numberValue(n)}, true);
}

void DataManager::runSavingStatement(const QString& statement, const QVariantList& values,
                                     bool answerFailure) {
    const quint64 request = router().open(ZUVEvent::VIDEO_SAVED);
    m_database.execute(statement, values, [this, request, answerFailure](const QSqlError& error) {
        if (error.isValid()) {
            logFault(error);
            if (!answerFailure) {
                router().abandon(request);
                return;
            }
        }
        DELETE_FAILED = error.isValid();
        ZUVEvent saved(ZUVEvent::VIDEO_SAVED);
        router().deliver(request, saved);
    });
}
