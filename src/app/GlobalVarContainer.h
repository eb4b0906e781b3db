#pragma once

#include "GlobalValues.h"

#include <QColor>
#include <QJsonArray>

struct CataloguePage;
class DisplayNode;
class QDomDocument;

// The process-wide state and the small operations every part shares. Never instantiated. Each value
// is a name for its place in one GlobalValues, which is what the resets put back to its start.
class GlobalVarContainer {
    static inline GlobalValues s_values;

public:
    GlobalVarContainer() = delete;

    static inline QPointer<Stage>& MainStage = s_values.MainStage;
    static inline QPointer<Main>& MainBase = s_values.MainBase;
    static inline QPointer<MainInterface>& MAIN_INTERFACE = s_values.MAIN_INTERFACE;
    static inline QPointer<ConnectionMonitor>& NET_MONITOR = s_values.NET_MONITOR;
    static inline QPointer<DataManager>& DATAMANAGER = s_values.DATAMANAGER;
    static inline QPointer<PhpUtility>& PHP_UTIL = s_values.PHP_UTIL;
    static inline QPointer<DownloadQueue>& DOWNLOAD_QUEUE = s_values.DOWNLOAD_QUEUE;

    static inline double& ScreenW = s_values.ScreenW;
    static inline double& ScreenH = s_values.ScreenH;
    static inline double& DEVICE_WIDTH = s_values.DEVICE_WIDTH;
    static inline double& DEVICE_HEIGHT = s_values.DEVICE_HEIGHT;
    static inline double& HEADER_HEIGHT = s_values.HEADER_HEIGHT;
    static inline QString& OS_TYPE = s_values.OS_TYPE;

    static inline QString& PATH = s_values.PATH;
    static inline QString& AWS = s_values.AWS;
    static inline QString& UID = s_values.UID;

    static inline double& TOTAL_POSTS = s_values.catalogue.TOTAL_POSTS;
    static inline QList<TaxonomyEntry>& CATEGORIES = s_values.catalogue.CATEGORIES;
    static inline QList<TaxonomyEntry>& SEGMENTS = s_values.catalogue.SEGMENTS;
    static inline QList<TaxonomyEntry>& TAGS = s_values.catalogue.TAGS;
    static inline QList<VideoDataPtr>& VIDEOS = s_values.catalogue.VIDEOS;
    static inline QList<VideoDataPtr>& FEATURED_VIDEOS = s_values.catalogue.FEATURED_VIDEOS;
    static inline QList<double>& LIKES = s_values.catalogue.LIKES;
    static inline QList<VideoDataPtr>& LIKED_VIDEOS = s_values.catalogue.LIKED_VIDEOS;

    static inline QList<VideoDataPtr>& DOWNLOADS_ARRAY = s_values.DOWNLOADS_ARRAY;
    static inline QList<VideoDataPtr>& VIDEO_HISTORY = s_values.VIDEO_HISTORY;
    static inline std::optional<QList<TaxonomyPtr>>& SEGMENTS_TAXONOMIES = s_values.SEGMENTS_TAXONOMIES;
    static inline double& SEG_HEIGHT = s_values.SEG_HEIGHT;
    static inline bool& IS_DRAGGING = s_values.IS_DRAGGING;
    static inline std::optional<QVariantMap>& CONTACT = s_values.CONTACT;
    static inline QString& TERMS = s_values.TERMS;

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
    // Puts every value back to its start, as a new run would find them; the lists stay the same objects.
    static void ResetAll();

private:
    static constexpr int FEATURED_LIMIT = 5;

    static void appendEntries(QList<TaxonomyEntry>& list, const QJsonValue& entries, bool withImage);
    // Takes a record into the catalogue: its video address on the store, its search words, the likes
    // and the featured list.
    static void addVideo(const VideoDataPtr& video);
    static QString addressOnStore(const QString& address);
};
