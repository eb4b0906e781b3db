#pragma once

#include "TaxonomyEntry.h"
#include "VideoData.h"
#include "platform/Settings.h"
#include "taxonomies/Taxonomy.h"

#include <QColor>
#include <QJsonArray>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

struct CataloguePage;
class ConnectionMonitor;
class DataManager;
class DisplayNode;
class DownloadQueue;
class Main;
class MainInterface;
class PhpUtility;
class QDomDocument;
class Stage;

// The process-wide state and the small operations every part shares. Never instantiated.
class GlobalVarContainer {
public:
    GlobalVarContainer() = delete;

    static inline Stage* MainStage = nullptr;
    static inline Main* MainBase = nullptr;
    static inline MainInterface* MAIN_INTERFACE = nullptr;
    static inline ConnectionMonitor* NET_MONITOR = nullptr;
    static inline DataManager* DATAMANAGER = nullptr;
    static inline PhpUtility* PHP_UTIL = nullptr;
    static inline DownloadQueue* DOWNLOAD_QUEUE = nullptr;

    static inline double ScreenW = 0;
    static inline double ScreenH = 0;
    static inline double DEVICE_WIDTH = 0;
    static inline double DEVICE_HEIGHT = 0;
    static inline double HEADER_HEIGHT = 0;
    static inline QString OS_TYPE = QStringLiteral("DESKTOP");

    static inline QString PATH = Settings::DEFAULT_PATH;
    static inline QString AWS = Settings::DEFAULT_AWS;
    static inline QString UID;

    static inline double TOTAL_POSTS = 0;
    static inline QList<TaxonomyEntry> CATEGORIES;
    static inline QList<TaxonomyEntry> SEGMENTS;
    static inline QList<TaxonomyEntry> TAGS;
    static inline QList<VideoDataPtr> VIDEOS;
    static inline QList<VideoDataPtr> FEATURED_VIDEOS;
    static inline QList<double> LIKES;
    static inline QList<VideoDataPtr> LIKED_VIDEOS;

    static inline QList<VideoDataPtr> DOWNLOADS_ARRAY;
    static inline QList<VideoDataPtr> VIDEO_HISTORY;
    static inline std::optional<QList<TaxonomyPtr>> SEGMENTS_TAXONOMIES;
    static inline double SEG_HEIGHT = 0;
    static inline bool IS_DRAGGING = false;
    // The contact page texts: Title, Desc, Address, Phone_1, Phone_2 and Countries.
    static inline std::optional<QVariantMap> CONTACT;
    static inline QString TERMS = QStringLiteral("");

    static bool CheckForMac();
    static bool isValidEmail(const QString& email);
    static bool Validate(const QString& text, const QString& s = QString(), double min = 0);
    static bool DetectIOSNotch();
    // Paints every visible pixel of mc in color, keeping its shape and transparency, then sets its alpha.
    static void ChangeColor(DisplayNode* mc, QRgb color, double a = 1);

    // a: the catalogue size, then the category, segment and tag lists of "taxonomy-api.php".
    static void ParseTaxonomies(const QJsonArray& a);
    static void ParseLikes(const QDomDocument& xml);
    static void ParseVideos(const QJsonValue& vids);
    static void ParseVideos(const CataloguePage& page);
    // Empties what the parsing fills: the catalogue size, the taxonomy lists, the records and the likes.
    static void ClearCatalogue();

private:
    static constexpr int FEATURED_LIMIT = 5;

    static void appendEntries(QList<TaxonomyEntry>& list, const QJsonValue& entries, bool withImage);
    // Takes a record into the catalogue: its video address on the store, its search words, the likes
    // and the featured list.
    static void addVideo(const VideoDataPtr& video);
    static QString addressOnStore(const QString& address);
};
