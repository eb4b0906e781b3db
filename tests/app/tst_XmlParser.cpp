/*
 * Checks how XmlParser turns a server's answer into a document and how data() picks the part that
 * matters from it. An answer that is empty, blank or plain text parses into a document without a
 * data element, while broken markup fails with a message and leaves the caller's document as it
 * was. Callers therefore have two things to look at: the result of parse() and whether data() is
 * null.
 */
#include "utilities/XmlParser.h"

#include <QTest>
#include <QTextStream>

class tst_XmlParser : public QObject {
    Q_OBJECT
private slots:
    void whiteSpaceIsTrimmedAndDropped() {
        QDomDocument document;
        QString error;
        QVERIFY(
            XmlParser::parse("<?xml version=\"1.0\"?>\n<answer>\n  <data>\n    <path>  https://s/video/ \n"
                             "</path>\n    <n><![CDATA[  7  ]]></n>\n  </data>\n</answer>\n",
                             document, error));
        const QDomElement data = XmlParser::data(document);
        // Blank text between the tags, if kept as nodes, would make this five.
        QCOMPARE(data.childNodes().count(), 2);
        QCOMPARE(data.firstChildElement("path").text(), QString("https://s/video/"));
        QCOMPARE(data.firstChildElement("n").text(), QString("7"));
        QString serialised;
        QTextStream stream(&serialised);
        // An indent of -1 adds no white space when saving, so any found in the result would come
        // from the document itself.
        document.documentElement().save(stream, -1);
        QCOMPARE(serialised,
                 QString("<answer><data><path>https://s/video/</path><n><![CDATA[7]]></n></data></answer>"));
    }

    void dataOfAnAnswer_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("hasData");
        QTest::addColumn<QString>("dataText");
        QTest::newRow("any root name") << "<zuv><data>12</data></zuv>" << true << "12";
        QTest::newRow("first data child") << "<r><x/><data>a</data><data>b</data></r>" << true << "a";
        // Only children of the root are searched, so neither the root itself nor a deeper element
        // counts.
        QTest::newRow("root named data") << "<data>12</data>" << false << "";
        QTest::newRow("data deeper down") << "<r><x><data>1</data></x></r>" << false << "";
        QTest::newRow("empty answer") << "" << false << "";
        QTest::newRow("blank answer") << " \n " << false << "";
        QTest::newRow("plain text") << "success" << false << "";
        // An ampersand does not make an answer markup, whereas a single "<" does, as "1 < 2" among
        // the failing texts shows.
        QTest::newRow("plain text with an entity") << "a &amp; b" << false << "";
    }
    void dataOfAnAnswer() {
        QFETCH(QString, text);
        QFETCH(bool, hasData);
        QFETCH(QString, dataText);
        QDomDocument document;
        QString error;
        QVERIFY(XmlParser::parse(text, document, error));
        const QDomElement data = XmlParser::data(document);
        QCOMPARE(!data.isNull(), hasData);
        // A null element has empty text, so this holds for the rows without data too.
        QCOMPARE(data.text(), dataText);
    }

    void deepEnoughForEveryAnswer() {
        QDomDocument document;
        QString error;
        // 256 levels must parse and 20000 must fail, so the depth limit has to lie between the
        // two.
        QVERIFY(XmlParser::parse(QString("<a>").repeated(256) + "x" + QString("</a>").repeated(256), document,
                                 error));
        QCOMPARE(document.documentElement().text(), QString("x"));
    }

    void markupThatIsNotOneElementFails_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("two elements") << "<a/><b/>";
        QTest::newRow("text before the element") << "success <data>x</data>";
        QTest::newRow("unclosed") << "<r><data>1</r>";
        QTest::newRow("a lone angle bracket") << "1 < 2";
        QTest::newRow("cut short") << "<r><data>";
        QTest::newRow("nested too deep") << QString("<a>").repeated(20000) + QString("</a>").repeated(20000);
    }
    void markupThatIsNotOneElementFails() {
        QFETCH(QString, text);
        QDomDocument document;
        // The document starts with known content, so a failed parse that cleared or partly filled
        // it would be noticed.
        QVERIFY(document.setContent(QString("<kept/>")));
        QString error;
        QVERIFY(!XmlParser::parse(text, document, error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(document.documentElement().tagName(), QString("kept"));
    }
};

QTEST_GUILESS_MAIN(tst_XmlParser)
#include "tst_XmlParser.moc"
