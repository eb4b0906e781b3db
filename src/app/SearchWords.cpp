/*
 * Turns texts into numbers from the shared table and keeps the first occurrence of each, so "a b
 * a" adds two entries.
 */
#include "SearchWords.h"

#include <QStringTokenizer>

void SearchWords::addPiecesOf(QStringView text) {
    SearchWordTable& words = table();
    for (const auto piece : QStringTokenizer(text, u' '))
        add(words.numberOf(piece));
}

void SearchWords::addPiecesOfSharedText(const QString& text) {
    for (const quint32 number : table().numbersOfPieces(text))
        add(number);
}

QStringList SearchWords::toList() const {
    QStringList list;
    list.reserve(size());
    for (const QString& word : *this)
        list.append(word);
    return list;
}

void SearchWords::startNewTable() {
    s_table.reset();
}

void SearchWords::add(quint32 number) {
    if (!m_numbers.contains(number))
        m_numbers.append(number);
}

SearchWordTable& SearchWords::table() {
    // A list binds to the current table at first use and keeps it, because its numbers mean
    // nothing in another table.
    if (!m_table) {
        if (!s_table)
            s_table = std::make_shared<SearchWordTable>();
        m_table = s_table;
    }
    return *m_table;
}
