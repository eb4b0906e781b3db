#include "TagTitleIndex.h"

#include <algorithm>
#include <cmath>

QList<QString> TagTitleIndex::titlesOf(const QList<TaxonomyEntry>& entries, const TaxonomyId& id) {
    if (!m_built || m_indexed.constData() != entries.constData() || m_indexed.size() != entries.size())
        rebuild(entries);
    if (!id.isValid())
        return {};
    // A text equals a text only when identical, and a number (or flag) of the same value; a number
    // equals every entry of the same number.
    QList<qsizetype> found;
    if (id.isText())
        found = m_byText.value(id.text()) + m_notTextByNumber.value(id.number());
    else
        found = m_byNumber.value(id.number());
    std::sort(found.begin(), found.end());
    QList<QString> titles;
    titles.reserve(found.size());
    for (const qsizetype i : found)
        titles.append(entries.at(i).Title);
    return titles;
}

void TagTitleIndex::rebuild(const QList<TaxonomyEntry>& entries) {
    m_indexed = entries;
    m_built = true;
    m_byText.clear();
    m_byNumber.clear();
    m_notTextByNumber.clear();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const TaxonomyId& id = entries.at(i).id();
        if (!id.isValid())
            continue;
        if (id.isText())
            m_byText[id.text()].append(i);
        if (std::isnan(id.number()))
            continue;
        m_byNumber[id.number()].append(i);
        if (!id.isText())
            m_notTextByNumber[id.number()].append(i);
    }
}
