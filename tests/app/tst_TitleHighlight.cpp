/*
 * Feeds titles and search words to TitleHighlight::HiliteTitle and compares the markup that comes
 * back. The title is HTML, so the rows cover plain words first and then entities and tags, which
 * must come through unharmed. Each row is independent, and no state is set up between them.
 */
#include "utilities/TitleHighlight.h"

#include <QTest>

class tst_TitleHighlight : public QObject {
    Q_OBJECT
private slots:
    void coloursTheFirstMatchOfEachWord_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("expected");
        const QString open = QStringLiteral("<font color='#009cff'>");
        const QString close = QStringLiteral("</font>");
        QTest::newRow("own letter case kept") << "Annual Report"
                                              << "rep"
                                              << "Annual " + open + "Rep" + close + "ort";
        // "an" also stands at the fourth letter of the same word, but that one stays plain.
        QTest::newRow("first occurrence in a word only") << "banana"
                                                         << "an"
                                                         << "b" + open + "an" + close + "ana";
        QTest::newRow("each word on its own")
            << "Plan the plant"
            << "plan" << open + "Plan" + close + " the " + open + "plan" + close + "t";
        // The double blank and the trailing one leave empty words between them, which must go back
        // in place or the spacing would shrink.
        QTest::newRow("spacing kept, empty words") << "a  ab "
                                                   << "ab"
                                                   << "a  " + open + "ab" + close + " ";
        // Matching works within one word at a time, so a query with a blank in it fits neither
        // "New" nor "York".
        QTest::newRow("query with a blank matches no word") << "New York"
                                                            << "w y"
                                                            << "New York";
        QTest::newRow("no match") << "Safety"
                                  << "xyz"
                                  << "Safety";
        // The entity counts as the one character it stands for, so "amp" is not part of the text.
        QTest::newRow("letters of an entity never match") << "R&amp;D"
                                                          << "amp"
                                                          << "R&amp;D";
        // The colour has to enclose all five characters of the entity; a tag inside it would break
        // it.
        QTest::newRow("a decoded character matches whole") << "R&amp;D"
                                                           << "&"
                                                           << "R" + open + "&amp;" + close + "D";
        QTest::newRow("accented entity") << "Caf&eacute;"
                                         << "caf\u00E9" << open + "Caf&eacute;" + close;
        // Only the visible "Font" is coloured, and the blank inside the tag does not split the
        // tag.
        QTest::newRow("letters of a tag never match")
            << "<font size='15px'>Font</font>"
            << "font"
            << "<font size='15px'>" + open + "Font" + close + "</font>";
        // A reader sees "abc", which holds "ab", but colouring it would make the font tag overlap
        // the bold one.
        QTest::newRow("a match cut by a tag stays plain") << "a<b>bc</b>"
                                                          << "ab"
                                                          << "a<b>bc</b>";
        // Here the match lies wholly inside the bold part, so the two tags nest properly.
        QTest::newRow("match inside bold") << "x<b>abc</b>"
                                           << "bc"
                                           << "x<b>a" + open + "bc" + close + "</b>";
        QTest::newRow("upper-case query") << "Report"
                                          << "REP" << open + "Rep" + close + "ort";
    }
    void coloursTheFirstMatchOfEachWord() {
        QFETCH(QString, title);
        QFETCH(QString, word);
        QFETCH(QString, expected);
        QCOMPARE(TitleHighlight::HiliteTitle(title, word), expected);
    }
};

// Strings go in and come out, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(tst_TitleHighlight)
#include "tst_TitleHighlight.moc"
