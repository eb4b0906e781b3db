#pragma once

#include "GlobalVarContainer.h"

// Puts the catalogue values back to their start.
inline void clearCatalogue() {
    GlobalVarContainer::ClearCatalogue();
}

// Puts the process-wide state of a run back to its start: no service objects, the window and server
// values as at start, the catalogue and the working lists empty.
inline void resetGlobalState() {
    GlobalVarContainer::ResetAll();
}

inline TaxonomyEntry entry(const QJsonValue& id, const QString& title, const QString& image = QString()) {
    return TaxonomyEntry(id, title, image);
}
