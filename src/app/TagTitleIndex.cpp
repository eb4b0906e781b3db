/*
 * Answers which titles belong to an ID from hash tables, so that a query needs no scan and copies
 * no titles. titlesOf first checks that the tables still describe the given list, calls rebuild if
 * not, then picks one of three tables by the kind of ID. rebuild gathers positions by key first
 * and turns them into titles afterwards.
 */
#include "TagTitleIndex.h"

#include <algorithm>
#include <cmath>

namespace {
using Positions = QList<qsizetype>;

QList<QString> titlesAt(const QList<TaxonomyEntry>& entries, Positions positions) {
    // rebuild may join two position lists, such as 3 and 1, 5; sorting restores the list's order.
    std::sort(positions.begin(), positions.end());
    QList<QString> titles;
    titles.reserve(positions.size());
    for (const qsizetype i : positions)
        titles.append(entries.at(i).Title);
    return titles;
}
} // namespace

const QList<QString>& TagTitleIndex::titlesOf(const QList<TaxonomyEntry>& entries, const TaxonomyId& id) {
    if (!m_built || m_indexed.constData() != entries.constData() || m_indexed.size() != entries.size())
        rebuild(entries);
    static const QList<QString> none;
    if (!id.isValid())
        return none;
    if (id.isText()) {
        if (const auto found = m_byText.constFind(id.text()); found != m_byText.cend())
            return *found;
        // A text that no entry holds can still equal numeric entries. m_byNumber would be wrong
        // here, as it also holds other texts of the same number.
        return titlesFor(m_notTextByNumber, id.number());
    }
    return titlesFor(m_byNumber, id.number());
}

const QList<QString>& TagTitleIndex::titlesFor(const QHash<double, QList<QString>>& titles, double number) {
    static const QList<QString> none;
    const auto found = titles.constFind(number);
    return found != titles.cend() ? *found : none;
}

// A text equals a text only when identical, and a number (or flag) of the same value; a number equals
// every entry of the same number.
void TagTitleIndex::rebuild(const QList<TaxonomyEntry>& entries) {
    m_indexed = entries;
    m_built = true;
    QHash<QString, Positions> byText;
    QHash<double, Positions> byNumber;
    QHash<double, Positions> notTextByNumber;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const TaxonomyId& id = entries.at(i).id();
        if (!id.isValid())
            continue;
        if (id.isText())
            byText[id.text()].append(i);
        // NaN equals nothing, itself included, so such a key could never be found again.
        if (std::isnan(id.number()))
            continue;
        byNumber[id.number()].append(i);
        if (!id.isText())
            notTextByNumber[id.number()].append(i);
    }
    m_byText.clear();
    m_byNumber.clear();
    m_notTextByNumber.clear();
    for (auto it = byText.cbegin(); it != byText.cend(); ++it) {
        // Entries under one key hold the identical text, so the first gives the number for all.
        // With entries "7", 7 and 8, the text "7" gets positions 0 and 1.
        const double number = entries.at(it->first()).id().number();
        m_byText.insert(it.key(), titlesAt(entries, *it + notTextByNumber.value(number)));
    }
    for (auto it = byNumber.cbegin(); it != byNumber.cend(); ++it)
        m_byNumber.insert(it.key(), titlesAt(entries, *it));
    for (auto it = notTextByNumber.cbegin(); it != notTextByNumber.cend(); ++it)
        m_notTextByNumber.insert(it.key(), titlesAt(entries, *it));
}
