/*
 * Feeds JsonParser::parse with text and with raw bytes and checks its three results: the returned
 * success flag, the parsed value and the error message. Any single JSON value is accepted at the
 * top level, plain numbers, strings and null included, and anything more, less or malformed is
 * refused. The cases sit in data tables, each run by the function of the same name without _data.
 */
#include "utilities/JsonParser.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

class tst_JsonParser : public QObject {
    Q_OBJECT
private slots:
    void oneValueOfAnyKind_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("list") << "[1, \"a\"]" << QJsonValue(QJsonArray{1, "a"});
        // The blanks around the list show that outer white space is skipped.
        QTest::newRow("empty list") << " [] " << QJsonValue(QJsonArray{});
        QTest::newRow("object") << "{\"id\": 1}" << QJsonValue(QJsonObject{{"id", 1}});
        QTest::newRow("number") << "5" << QJsonValue(5);
        QTest::newRow("text") << "\"x\"" << QJsonValue("x");
        QTest::newRow("null") << "null" << QJsonValue(QJsonValue::Null);
    }
    void oneValueOfAnyKind() {
        QFETCH(QString, text);
        QFETCH(QJsonValue, value);
        QJsonValue parsed;
        QString error;
        QVERIFY(JsonParser::parse(text, parsed, error));
        QCOMPARE(parsed, value);
    }

    // Bytes as a reply brings them: a list or object is read as it stands, anything else as its text.
    void bytesAsTheyCame_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QJsonValue>("value");
        // The two bytes c3 a9 are the UTF-8 form of U+00E9, and the newline before the list is
        // skipped.
        QTest::newRow("list") << QByteArray("\n [1, \"\xc3\xa9\"]") << QJsonValue(QJsonArray{1, "\u00e9"});
        QTest::newRow("object") << QByteArray("{\"id\": 1}") << QJsonValue(QJsonObject{{"id", 1}});
        QTest::newRow("number") << QByteArray(" 5") << QJsonValue(5);
        // A byte that is not valid UTF-8 does not fail the parse; it becomes the replacement
        // character U+FFFD.
        QTest::newRow("not UTF-8") << QByteArray("[\"a\xff\"]") << QJsonValue(QJsonArray{"a\ufffd"});
    }
    void bytesAsTheyCame() {
        QFETCH(QByteArray, bytes);
        QFETCH(QJsonValue, value);
        QJsonValue parsed;
        QString error;
        QVERIFY(JsonParser::parse(bytes, parsed, error));
        QCOMPARE(parsed, value);
    }

    void errorsTellWhere_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("offset");
        // The offset counts from the start of the caller's own bytes. "[1,]" is four bytes long,
        // so 4 is the place just after the bracket; "1 2" is three long, so 3 is its end.
        QTest::newRow("a list") << QByteArray("[1,]") << "at offset 4";
        QTest::newRow("a value") << QByteArray("1 2") << "at offset 3";
    }
    void errorsTellWhere() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, offset);
        QJsonValue parsed;
        QString error;
        QVERIFY(!JsonParser::parse(bytes, parsed, error));
        // The wording of the message may change, but the offset has to come last.
        QVERIFY2(error.endsWith(offset), qPrintable(error));
    }

    void anythingElseFails_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("blank") << "  ";
        // Put between brackets, this text would be a valid list, yet as it stands it is two values
        // and must fail.
        QTest::newRow("two values") << "1, 2";
        QTest::newRow("two lists") << "[1],[2]";
        QTest::newRow("closing bracket") << "]";
        QTest::newRow("trailing comma") << "[1,]";
        QTest::newRow("cut short") << "[{\"id\": 1";
        QTest::newRow("markup") << "<data>1</data>";
        QTest::newRow("single quotes") << "['a']";
    }
    void anythingElseFails() {
        QFETCH(QString, text);
        // Starts at 7 so that the last check can tell that a failed parse leaves the caller's
        // value untouched.
        QJsonValue parsed(7);
        QString error;
        QVERIFY(!JsonParser::parse(text, parsed, error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(parsed, QJsonValue(7));
    }
};

QTEST_GUILESS_MAIN(tst_JsonParser)
#include "tst_JsonParser.moc"
