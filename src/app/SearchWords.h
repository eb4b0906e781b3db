#pragma once

#include "SearchWordTable.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <memory>

// The search words of a record, in first-seen order, each held once (compared exactly). The words
// themselves are in a table shared with the other records; the list keeps their numbers.
class SearchWords {
public:
    class const_iterator {
    public:
        const_iterator(const SearchWords* words, qsizetype index) : m_words(words), m_index(index) {}
        const QString& operator*() const { return m_words->at(m_index); }
        const_iterator& operator++() {
            ++m_index;
            return *this;
        }
        bool operator==(const const_iterator& other) const { return m_index == other.m_index; }

    private:
        const SearchWords* m_words;
        qsizetype m_index;
    };

    // Each piece of text split at single blanks, empty pieces included, that the list does not hold yet.
    void addPiecesOf(QStringView text);
    // The same for a text that many records share: the table splits it once.
    void addPiecesOfSharedText(const QString& text);
    // Room for words to come, and the room given back once they are in.
    void reserve(qsizetype words) { m_numbers.reserve(words); }
    void squeeze() { m_numbers.squeeze(); }

    qsizetype size() const { return m_numbers.size(); }
    bool isEmpty() const { return m_numbers.isEmpty(); }
    const QString& at(qsizetype i) const { return m_table->word(m_numbers.at(i)); }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }
    QStringList toList() const;

    // Lists that take their first word from now on share a new table; the lists made before keep theirs.
    static void startNewTable();

private:
    void add(quint32 number);
    SearchWordTable& table();

    std::shared_ptr<SearchWordTable> m_table;
    QList<quint32> m_numbers;

    static inline std::shared_ptr<SearchWordTable> s_table;
};
