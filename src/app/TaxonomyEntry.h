#pragma once

#include "utilities/TaxonomyId.h"

#include <QJsonValue>
#include <QString>

// One entry of the server's category, segment or tag list. ID is kept as the server sent it; an entry
// does not change once made.
struct TaxonomyEntry {
    TaxonomyEntry(const QJsonValue& id, const QString& title, const QString& image = QString());

    QJsonValue ID;
    QString Title;
    QString Image;

    bool hasId(double id) const { return m_id == TaxonomyId(id); }
    bool hasId(const TaxonomyId& id) const { return m_id == id; }
    const TaxonomyId& id() const { return m_id; }

private:
    TaxonomyId m_id;
};
