/*
 * Checks how CataloguePage::read turns the bytes of one page of posts into records, in two ways:
 * against values written out by hand, and against a second reader of the same bytes through
 * differenceFromTheDocumentReader. The tables mix good and broken JSON, because the two readers
 * have to agree on failures as well. Tag names and the start of the share link come from the
 * GlobalVarContainer fields, so these are set anew before each test.
 */
#include "CatalogueState.h"
#include "GlobalVarContainer.h"
#include "SameRecords.h"
#include "utilities/CataloguePage.h"

#include <QTest>

namespace {
// JSON written with single quotes, to keep the tables readable.
QByteArray json(QByteArray text) {
    // Replaces every single quote, so a text in the tables can't hold an apostrophe of its own.
    return text.replace('\'', '"');
}

// Posts are read only out of a list; a bare object gives no records, so a single post is wrapped
// here.
QByteArray pageOf(const QByteArray& post) {
    return json("[" + post + "]");
}
} // namespace

class tst_CataloguePage : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test and before each row of a table. Ids are given both as numbers and as
    // texts, and two tags share the id 2, to show that matching goes by value and takes all
    // entries with that id.
    void init() {
        clearCatalogue();
        GlobalVarContainer::PATH = "https://zuv.test/";
        GlobalVarContainer::TAGS = {entry(1, "Alpha"), entry("2", "Beta Gamma"), entry(2, "Beta again")};
        GlobalVarContainer::SEGMENTS = {entry(8, "Oil Gas")};
        GlobalVarContainer::CATEGORIES = {entry("3", "Energy")};
    }

    void readsAPostAsTheDocumentReaderDoes() {
        CataloguePage page;
        QString error;
        QVERIFY(CataloguePage::read(
            pageOf("{'id': 7, 'title': 'Q&amp;A <b>day</b>', 'video_asset': 'https://x/v/a.mp4', "
                   "'_thumbnail_id': '2024/01/a.jpg', 'category': '3', 'segment': 8, 'tags': [1, '2'], "
                   "'date': '2024-01-02 10:00:00', 'featured': '0', 'learn_more_link': 'https://learn/x'}"),
            page, error));
        QCOMPARE(page.records.size(), 1);
        const VideoData& video = *page.records.first();
        QCOMPARE(video.ID, 7.0);
        QCOMPARE(video.TITLE, QString("Q&amp;A <b>day</b>"));
        QCOMPARE(video.FILENAME, QString("https://x/v/a.mp4"));
        QCOMPARE(video.THUMBNAIL, QString("2024/01/a.jpg"));
        QCOMPARE(video.CATEGORY, 3.0);
        QCOMPARE(video.SEGMENTS, 8.0);
        QCOMPARE(video.TAGS, QJsonArray({1, "2"}));
        // Tag 1 gives "Alpha"; the text "2" gives both entries with id 2, in list order. Each name
        // is followed by the separator, the last one too.
        QCOMPARE(video.TAGS_STRING(), QString("Alpha ~ Beta Gamma ~ Beta again ~ "));
        QCOMPARE(video.PUBLISH_DATE, QString("2024-01-02 10:00:00"));
        // The text '0' counts as featured: it is not read as the number zero.
        QVERIFY(video.FEATURED);
        QCOMPARE(video.LINK, QString("https://learn/x"));
        QCOMPARE(video.SHARE_LINK(), QString("https://zuv.test/video/?id=7"));
    }

    // Every page gives the records the document reader's value gives, or fails as it does.
    void sameRecordsAsTheDocumentReader_data() {
        // The column holds bytes, not text, so that NUL and bytes that are not UTF-8 reach the
        // readers unchanged.
        QTest::addColumn<QByteArray>("bytes");
        // Single posts, each wrapped into a list by pageOf. They vary the kinds and sizes of the
        // values.
        const QList<std::pair<const char*, QByteArray>> posts{
            {"numbers as texts", "{'id': '0042', 'category': ' 3 ', 'segment': '8', 'featured': ''}"},
            {"wrong kinds", "{'id': [1], 'title': 2024, 'video_asset': true, 'category': {}, 'segment': null,"
                            " 'tags': '1,2', 'date': 5, 'featured': [], 'learn_more_link': 7}"},
            {"huge numbers", "{'id': 1e308, 'category': 1e9, 'segment': 99999999999999999999,"
                             " 'title': 18446744073709551615, 'date': -9223372036854775808}"},
            {"fractions", "{'id': 1.5, 'category': 3.0, 'segment': 8e0, 'title': 1E+2, 'date': -0.25}"},
            {"negative zero", "{'id': -0, 'category': -0.0}"},
            {"zero as a fraction", "{'id': 0.0, 'title': 'T'}"},
            {"missing keys", "{}"},
            {"the last of a key given twice", "{'id': 1, 'title': 'A', 'id': 2, 'title': 'B'}"},
            {"tags of every kind", "{'tags': [1, '2', 2.0, true, null, 'x', [1], {'a': 1, 'a': 2}, 1e300]}"},
            {"texts with escapes", "{'title': 'a\\u00e9\\n\\\\\"\\ud83d\\ude00 \\u0000 end'}"},
            {"unknown keys of any kind", "{'extra': {'deep': [[{}]]}, 'link': 'ignored', 'id': 3}"},
            {"segment 774", "{'title': 'Tour', 'segment': 774, 'category': 3}"},
            {"blanks in titles", "{'title': ' Safety  first ', 'tags': [2, 2]}"},
            {"whole numbers written as fractions past 2^53",
             "{'tags': [991844674407370950.016, 9007199254740993.5,"
             " -4e18, 1e2], 'id': 9e15}"}};
        for (const auto& [name, post] : posts)
            QTest::newRow(name) << pageOf(post);
        // Whole pages, for what lies outside a post or needs exact bytes. The NUL row gives its
        // length, 11 characters and the NUL, as the literal would otherwise end before it. One
        // literal is split before "1" because that digit would be taken into the \xBF escape. The
        // last two rows lie on either side of the nesting limit, 1025 and 1024 lists.
        const QList<std::pair<const char*, QByteArray>> pages{
            {"elements that are no posts", json("[1, 'two', null, [{'id': 3}], {'id': 4}]")},
            {"empty list", "[]"},
            {"blanks around", " \t\r\n[{'id': 5}]\n "},
            {"an object, not a list", json("{'id': 6}")},
            {"a bare number", "7"},
            {"a bare text", "\"text\""},
            {"byte order mark", "\xEF\xBB\xBF[{\"id\": 8}]"},
            {"byte order marks in texts and keys", "[{\"\xEF\xBB\xBFtitle\": \"\xEF\xBB\xBFx\", \"tags\": "
                                                   "[\"\xEF\xBB\xBF"
                                                   "1\"], \"id\": \"\\ufeff2\"}]"},
            {"escaped byte order marks", json("[{'\\ufefftitle': '\\ufeffx', 'video_asset': '\\uFEFF'}]")},
            {"not UTF-8 in a title", "[{\"id\": 9, \"title\": \"caf\xE9 \xFF\xFE\"}]"},
            {"encoded surrogate", "[{\"title\": \"\xED\xA0\x80\"}]"},
            {"control character in a text", "[{\"title\": \"a\x01z\"}]"},
            {"lone surrogate escape", json("[{'title': '\\ud800 x'}]")},
            {"unknown escape", json("[{'title': '\\x'}]")},
            {"too large", json("[{'id': 1e400}]")},
            {"too small", json("[{'id': 1e-400}]")},
            {"too small in an unknown key", json("[{'id': 1, 'extra': [2e-999]}]")},
            {"fraction without digits", json("[{'id': 1.}]")},
            {"leading point", json("[{'id': .5}]")},
            {"leading zero", json("[{'id': 01}]")},
            {"cut short", json("[{'id': 1, 'title': 'T")},
            {"trailing comma", json("[{'id': 1},]")},
            {"garbage after", json("[{'id': 1}] x")},
            {"NUL after", QByteArray("[{\"id\": 1}]\0", 12)},
            {"empty", ""},
            {"nested deeper than the readers go", QByteArray(1025, '[') + QByteArray(1025, ']')},
            {"nested as deep as they go", QByteArray(1024, '[') + QByteArray(1024, ']')}};
        for (const auto& [name, bytes] : pages)
            QTest::newRow(name) << bytes;
    }
    void sameRecordsAsTheDocumentReader() {
        QFETCH(QByteArray, bytes);
        // A null text compares equal to an empty one and stands for no difference. Comparing
        // texts, instead of testing a flag, prints the difference when a row fails.
        QCOMPARE(differenceFromTheDocumentReader(bytes), QString());
    }

    void aFailureGivesTheReadersMessage() {
        CataloguePage page;
        QString error;
        QVERIFY(!CataloguePage::read(json("[{'id': 1e400}]"), page, error));
        // The offset counts from 0 and points just past the number: in [{"id": 1e400}] the number
        // takes 8 to 12, so 13 is the closing brace.
        QCOMPARE(error, QString("illegal number at offset 13"));
        QVERIFY(page.records.isEmpty());
    }

    // One page object serves all three reads, so each read has to set the flag and the records
    // afresh. A list with an element that is no post is not empty, though it gives no records; an
    // object in place of a list is read without error and counts as empty.
    void emptyOnlyWhenTheListHoldsNothing() {
        CataloguePage page;
        QString error;
        QVERIFY(CataloguePage::read("[]", page, error));
        QVERIFY(page.empty);
        QVERIFY(CataloguePage::read("[1]", page, error));
        QVERIFY(!page.empty);
        QVERIFY(page.records.isEmpty());
        QVERIFY(CataloguePage::read(json("{'id': 1}"), page, error));
        QVERIFY(page.empty);
    }
};

// Nothing here draws, so an application without a GUI is enough.
QTEST_GUILESS_MAIN(tst_CataloguePage)
#include "tst_CataloguePage.moc"
