#pragma once

#include <QJsonValue>
#include <QString>

// One entry of the server's category, segment or tag list. ID is kept as the server sent it.
struct TaxonomyEntry {
    QJsonValue ID;
    QString Title;
    QString Image;

    // A number and a text holding the same number are the same ID; two texts only when identical.
    bool hasId(double id) const;
    bool hasId(const QJsonValue& id) const;
};
