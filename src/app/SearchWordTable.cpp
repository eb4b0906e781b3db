/*
 * Numbers words by their position in m_words, so a number stays valid as the table grows;
 * m_numbers is the way back from word to number.
 */
#include "SearchWordTable.h"

#include <QStringTokenizer>

quint32 SearchWordTable::numberOf(QStringView word) {
    if (const auto found = m_numbers.find(word); found != m_numbers.end())
        return found->second;
    const auto number = quint32(m_words.size());
    m_words.append(word.toString());
    m_numbers.emplace(m_words.last(), number);
    return number;
}

const QList<quint32>& SearchWordTable::numbersOfPieces(const QString& text) {
    if (const auto found = m_pieces.constFind(text); found != m_pieces.cend())
        return *found;
    QList<quint32> numbers;
    for (const auto piece : QStringTokenizer(text, u' '))
        numbers.append(numberOf(piece));
    // The reference points into m_pieces, so use it before the next call, whose insertion may move
    // it.
    return *m_pieces.insert(text, std::move(numbers));
}
