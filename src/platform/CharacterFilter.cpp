/*
 * Turns a restrict pattern once into an ordered list of ranges, then tests characters against that
 * list. Where several ranges hold a character, the last one decides.
 */
#include "platform/CharacterFilter.h"

CharacterFilter::CharacterFilter(const QString& pattern) : m_allowAll(pattern.isNull()) {
    m_allowByDefault = pattern.startsWith(u'^');
    bool allow = true;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        QChar c = pattern.at(i);
        if (c == u'^') {
            allow = !allow;
            continue;
        }
        if (c == u'\\' && i + 1 < pattern.size())
            c = pattern.at(++i);
        char16_t last = c.unicode();
        // A range needs a character after the "-", so in "a-" both become single rules.
        if (i + 2 < pattern.size() && pattern.at(i + 1) == u'-') {
            QChar end = pattern.at(i + 2);
            i += 2;
            if (end == u'\\' && i + 1 < pattern.size())
                end = pattern.at(++i);
            last = end.unicode();
        }
        // Sorting the ends makes "z-a" equal "a-z". "a-z^m" gives a..z allowed, then m..m refused:
        // "n" passes, "m" does not.
        m_rules.append({qMin(c.unicode(), last), qMax(c.unicode(), last), allow});
    }
}

bool CharacterFilter::allows(QChar c) const {
    if (m_allowAll)
        return true;
    bool allowed = m_allowByDefault;
    for (const Rule& rule : m_rules)
        if (c.unicode() >= rule.first && c.unicode() <= rule.last)
            allowed = rule.allow;
    return allowed;
}

QString CharacterFilter::filter(const QString& text) const {
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text)
        if (allows(c))
            kept += c;
    return kept;
}
