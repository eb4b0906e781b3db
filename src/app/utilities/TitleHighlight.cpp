/*
 * Cuts a title into HTML pieces, groups them into words at each plain blank and wraps the matching
 * pieces of a word in a font tag. Matching runs on a lower-case copy of the visible characters,
 * and a list of piece indexes leads from the match back to the pieces, whose own source is written
 * out.
 */
#include "utilities/TitleHighlight.h"

#include "platform/HtmlSubset.h"

#include <QList>

namespace {
const QString kOpenMark = QStringLiteral("<font color='#009cff'>");
const QString kCloseMark = QStringLiteral("</font>");

// A word's visible text in lower case, with the piece each of its characters comes from.
struct VisibleWord {
    QString lower;
    QList<qsizetype> pieceOf;
};

VisibleWord visibleWord(const QList<HtmlPiece>& pieces, qsizetype begin, qsizetype end) {
    VisibleWord word;
    for (qsizetype i = begin; i < end; ++i) {
        if (pieces.at(i).isMarkup())
            continue;
        const QString lower = pieces.at(i).character.toLower();
        word.lower += lower;
        // Lower-casing may turn one piece into several code units; each gets the piece's index, so
        // pieceOf stays as long as lower.
        for (qsizetype k = 0; k < lower.size(); ++k)
            word.pieceOf.append(i);
    }
    return word;
}

// The pieces [first, last] of the match, or false when the match would cut a character or a tag.
bool matchedPieces(const QList<HtmlPiece>& pieces, const VisibleWord& word, qsizetype at, qsizetype length,
                   qsizetype& first, qsizetype& last) {
    first = word.pieceOf.at(at);
    last = word.pieceOf.at(at + length - 1);
    // If one piece fills positions 3 and 4, a match starting at 4 finds the same piece at 3 and is
    // refused.
    const bool startsWhole = at == 0 || word.pieceOf.at(at - 1) != first;
    const bool endsWhole = at + length == word.lower.size() || word.pieceOf.at(at + length) != last;
    if (!startsWhole || !endsWhole)
        return false;
    // Markup was left out of the searched text, so a tag lying inside the match shows up only
    // here.
    for (qsizetype i = first; i <= last; ++i)
        if (pieces.at(i).isMarkup())
            return false;
    return true;
}

QString highlightWord(const QList<HtmlPiece>& pieces, qsizetype begin, qsizetype end, const QString& query) {
    const VisibleWord word = visibleWord(pieces, begin, end);
    const qsizetype at = word.lower.indexOf(query);
    qsizetype first = -1;
    qsizetype last = -1;
    const bool marked = at >= 0 && matchedPieces(pieces, word, at, query.size(), first, last);
    QString out;
    for (qsizetype i = begin; i < end; ++i) {
        if (marked && i == first)
            out += kOpenMark;
        out += pieces.at(i).source;
        if (marked && i == last)
            out += kCloseMark;
    }
    return out;
}
} // namespace

QString TitleHighlight::HiliteTitle(const QString& title, const QString& word) {
    const QString query = word.toLower();
    // matchedPieces needs at least one matched character: with a length of 0 at place 0 it would
    // look up index -1.
    if (query.isEmpty())
        return title;
    const QList<HtmlPiece> pieces = HtmlSubset::pieces(title);
    QString out;
    qsizetype begin = 0;
    // Runs one step past the last piece to write the final word. In "My cat" the blank at 2 ends
    // the word [0, 2), and i = 6 ends [3, 6).
    for (qsizetype i = 0; i <= pieces.size(); ++i) {
        const bool blank = i < pieces.size() && pieces.at(i).source == u" ";
        if (i < pieces.size() && !blank)
            continue;
        out += highlightWord(pieces, begin, i, query);
        if (blank)
            out += u' ';
        begin = i + 1;
    }
    return out;
}
