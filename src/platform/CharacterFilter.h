#pragma once

#include <QList>
#include <QString>

// Which characters a user may type, written as a restrict pattern: characters and ranges ("a-zA-Z0-9
// @._-") that are allowed; after a "^" the characters and ranges that follow are refused, until the
// next "^". A pattern that starts with "^" allows everything else. "\" takes the next character as
// itself ("\-", "\^", "\\"); a "-" at either end is itself. A null pattern allows every character, an
// empty one none.
class CharacterFilter {
public:
    CharacterFilter() = default;
    explicit CharacterFilter(const QString& pattern);

    bool allows(QChar c) const;
    QString filter(const QString& text) const;

private:
    struct Rule {
        char16_t first;
        char16_t last;
        bool allow;
    };
    bool m_allowAll = true;
    bool m_allowByDefault = false;
    QList<Rule> m_rules;
};
