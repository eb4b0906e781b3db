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

    void anythingElseFails_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("blank") << "  ";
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
        QJsonValue parsed(7);
        QString error;
        QVERIFY(!JsonParser::parse(text, parsed, error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(parsed, QJsonValue(7));
    }
};

QTEST_GUILESS_MAIN(tst_JsonParser)
#include "tst_JsonParser.moc"
