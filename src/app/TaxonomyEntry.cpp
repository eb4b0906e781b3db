/*
 * Keeps an entry's ID twice: as sent, and as a TaxonomyId for comparing.
 */
#include "TaxonomyEntry.h"

TaxonomyEntry::TaxonomyEntry(const QJsonValue& id, const QString& title, const QString& image)
    : ID(id), Title(title), Image(image), m_id(id) {}
