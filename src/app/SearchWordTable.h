#pragma once

#include <QHash>
#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringView>
#include <functional>
#include <unordered_map>

// Words that the search word lists of many records share: each word is held once, known by its number.
class SearchWordTable {
public:
    // The number of word, which the table takes in when it is new.
    quint32 numberOf(QStringView word);
    // The numbers of the pieces of text split at single blanks, in order; the table keeps them for the
    // next time, so it is meant for texts that recur, such as the titles of a taxonomy.
    const QList<quint32>& numbersOfPieces(const QString& text);
    const QString& word(quint32 number) const { return m_words.at(number); }

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(QStringView text) const { return qHash(text); }
    };
    template <typename Value> using TextMap = std::unordered_map<QString, Value, Hash, std::equal_to<>>;

    QList<QString> m_words;
    TextMap<quint32> m_numbers;
    QHash<QString, QList<quint32>> m_pieces;
};
