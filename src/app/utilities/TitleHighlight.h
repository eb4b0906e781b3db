#pragma once

#include <QString>

// The search overlay's and the contact page's highlight: in each blank-separated word of a title, the
// first place where the search word occurs (compared in lower case) is coloured in the accent colour,
// in the title's own letter case. Only what the reader sees is matched: tags and entities never match
// by their letters, and a match that a tag would cut stays plain, so the title's markup keeps working.
class TitleHighlight {
public:
    static QString HiliteTitle(const QString& title, const QString& word);
};
