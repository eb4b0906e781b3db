#pragma once

#include "CatalogueValues.h"
#include "platform/Settings.h"
#include "taxonomies/Taxonomy.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <optional>

class ConnectionMonitor;
class DataManager;
class DownloadQueue;
class Main;
class MainInterface;
class PhpUtility;
class Stage;

// Every process-wide value, each at its value at the start of a run. Putting a fresh one in place is
// how the values are reset, so a value added here is reset with the others.
struct GlobalValues {
    // The single service objects; each pointer empties itself when its object goes.
    QPointer<Stage> MainStage;
    QPointer<Main> MainBase;
    QPointer<MainInterface> MAIN_INTERFACE;
    QPointer<ConnectionMonitor> NET_MONITOR;
    QPointer<DataManager> DATAMANAGER;
    QPointer<PhpUtility> PHP_UTIL;
    QPointer<DownloadQueue> DOWNLOAD_QUEUE;

    double ScreenW = 0;
    double ScreenH = 0;
    double DEVICE_WIDTH = 0;
    double DEVICE_HEIGHT = 0;
    double HEADER_HEIGHT = 0;
    QString OS_TYPE = QStringLiteral("DESKTOP");

    QString PATH = Settings::DEFAULT_PATH;
    QString AWS = Settings::DEFAULT_AWS;
    QString UID;

    CatalogueValues catalogue;

    QList<VideoDataPtr> DOWNLOADS_ARRAY;
    QList<VideoDataPtr> VIDEO_HISTORY;
    std::optional<QList<TaxonomyPtr>> SEGMENTS_TAXONOMIES;
    double SEG_HEIGHT = 0;
    bool IS_DRAGGING = false;
    // The contact page texts: Title, Desc, Address, Phone_1, Phone_2 and Countries.
    std::optional<QVariantMap> CONTACT;
    QString TERMS = QStringLiteral("");
};
