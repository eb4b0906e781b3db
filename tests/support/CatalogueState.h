#pragma once

#include "GlobalVarContainer.h"

// Puts the catalogue values back to their start.
inline void clearCatalogue() {
    GlobalVarContainer::ClearCatalogue();
}

// Puts the process-wide state of a run back to its start: no service objects, the catalogue and the
// working lists empty.
inline void resetGlobalState() {
    using G = GlobalVarContainer;
    G::MainStage = nullptr;
    G::MainBase = nullptr;
    G::MAIN_INTERFACE = nullptr;
    G::NET_MONITOR = nullptr;
    G::DATAMANAGER = nullptr;
    G::PHP_UTIL = nullptr;
    G::DOWNLOAD_QUEUE = nullptr;
    G::OS_TYPE = "DESKTOP";
    G::UID.clear();
    clearCatalogue();
    G::DOWNLOADS_ARRAY.clear();
    G::VIDEO_HISTORY.clear();
    G::SEGMENTS_TAXONOMIES.reset();
    G::SEG_HEIGHT = 0;
    G::IS_DRAGGING = false;
    G::CONTACT.reset();
    G::TERMS.clear();
}

inline TaxonomyEntry entry(const QJsonValue& id, const QString& title, const QString& image = QString()) {
    return TaxonomyEntry(id, title, image);
}
