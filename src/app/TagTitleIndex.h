#pragma once

#include "TaxonomyEntry.h"

#include <QHash>
#include <QList>
#include <QString>

// The entries of a taxonomy list found by ID without a scan of the list, with the IDs compared as
// TaxonomyId compares them. The index is made again whenever it is asked about another list, or the
// same list changed.
class TagTitleIndex {
public:
    // The titles of the entries of entries whose ID equals id, in the list's order; valid until the
    // index is asked about another list, or the list changed.
    const QList<QString>& titlesOf(const QList<TaxonomyEntry>& entries, const TaxonomyId& id);

private:
    void rebuild(const QList<TaxonomyEntry>& entries);
    static const QList<QString>& titlesFor(const QHash<double, QList<QString>>& titles, double number);

    // A shallow copy of the indexed list: while it is held, a changed list has another buffer.
    QList<TaxonomyEntry> m_indexed;
    bool m_built = false;
    // The titles, in the list's order, of the entries equal to a text ID, to a number, and to a number
    // for the texts that no entry holds.
    QHash<QString, QList<QString>> m_byText;
    QHash<double, QList<QString>> m_byNumber;
    QHash<double, QList<QString>> m_notTextByNumber;
};
