/*
 * Checks FormEncoder::encode on two levels: a table of single values sent under one fixed field
 * name, then whole lists of fields, including the empty list.
 */
#include "utilities/FormEncoder.h"

#include <QTest>

class tst_FormEncoder : public QObject {
    Q_OBJECT
private slots:
    void encodesAsHtmlForms_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("encoded");
        QTest::newRow("plain") << "getlikes" << QByteArray("getlikes");
        QTest::newRow("unreserved kept") << "aZ09*-._" << QByteArray("aZ09*-._");
        QTest::newRow("blank is plus") << "a b" << QByteArray("a+b");
        QTest::newRow("plus is encoded") << "1+1" << QByteArray("1%2B1");
        QTest::newRow("reserved characters") << "a&b=c?d/e~f" << QByteArray("a%26b%3Dc%3Fd%2Fe%7Ef");
        QTest::newRow("percent") << "100%" << QByteArray("100%25");
        QTest::newRow("line break") << "a\r\nb" << QByteArray("a%0D%0Ab");
        // Escapes stand for UTF-8 bytes, not characters: ü becomes two of them, € three, and the
        // blank between still turns into a plus.
        QTest::newRow("UTF-8") << QString::fromUtf8("Zürich €") << QByteArray("Z%C3%BCrich+%E2%82%AC");
        QTest::newRow("empty") << "" << QByteArray("");
        // A null string must encode like an empty one, leaving just "k=".
        QTest::newRow("none") << QString() << QByteArray("");
    }
    void encodesAsHtmlForms() {
        QFETCH(QString, value);
        QFETCH(QByteArray, encoded);
        QCOMPARE(FormEncoder::encode({{"k", value}}), "k=" + encoded);
    }

    void joinsFieldsInOrder() {
        // Names are encoded like values, so "U ID" becomes "U+ID", and an empty value keeps its
        // equals sign.
        QCOMPARE(FormEncoder::encode({{"ui", "like"}, {"ID", "12"}, {"U ID", ""}}),
                 QByteArray("ui=like&ID=12&U+ID="));
        QCOMPARE(FormEncoder::encode({}), QByteArray());
    }
};

QTEST_GUILESS_MAIN(tst_FormEncoder)
#include "tst_FormEncoder.moc"
