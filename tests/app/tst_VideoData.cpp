/*
 * Builds VideoData records from small JSON posts and checks how loosely typed values become
 * fields, titles, links and search results. A record holds IDs, while the titles behind them come
 * from the TAGS, SEGMENTS and CATEGORIES lists in GlobalVarContainer, so a test fills those lists
 * before it asks for titles or searches. SetupSearch has to run before SEARCH_WORDS holds
 * anything, whereas NarrowSearch works without it. The tables first fix the conversion rules for
 * numbers and flags, and the later tests build on them.
 */
#include "CatalogueState.h"
#include "GlobalVarContainer.h"
#include "VideoData.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <cmath>
#include <limits>

namespace {
// JSON written with single quotes, to keep the tables readable.
QJsonObject post(QByteArray json) {
    // Each single quote is turned, so a text in these tables cannot hold an apostrophe. JSON that
    // does not parse gives an empty object, which looks like a post without keys.
    return QJsonDocument::fromJson(json.replace('\'', '"')).object();
}

// One key holding a JSON value written as text; an empty text leaves the key out.
QJsonObject postWith(const char* key, const QByteArray& value) {
    // An empty text in JSON is two quote characters, not an empty array, so it still reaches the
    // post as a value.
    if (value.isEmpty())
        return QJsonObject();
    return post("{\"" + QByteArray(key) + "\": " + value + "}");
}

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();
} // namespace

class tst_VideoData : public QObject {
    Q_OBJECT
private slots:
    void init() {
        // Without this, titles put in the lists by one test could turn up in the next.
        clearCatalogue();
        // Share links start with this path, so the expected links below depend on it.
        GlobalVarContainer::PATH = "https://zuv.test/";
    }

    void numberConversion_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<double>("expected");
        QTest::newRow("number") << QByteArray("12") << 12.0;
        QTest::newRow("fraction") << QByteArray("1.5") << 1.5;
        QTest::newRow("negative") << QByteArray("-5") << -5.0;
        // Still within the range of a double, unlike the 1e400 further down.
        QTest::newRow("huge") << QByteArray("1e300") << 1e300;
        QTest::newRow("numeric text") << QByteArray("\"12\"") << 12.0;
        QTest::newRow("text with blanks") << QByteArray("\" 12 \"") << 12.0;
        // Read as decimal; the zeros do not make it octal.
        QTest::newRow("text with leading zeros") << QByteArray("\"0042\"") << 42.0;
        // Twenty nines are one short of 1e20, and the nearest double is 1e20 itself.
        QTest::newRow("huge text") << QByteArray("\"99999999999999999999\"") << 1e20;
        // Too large for a double, whose limit is about 1.8e308, yet still a number: it becomes
        // infinity and not NaN.
        QTest::newRow("text beyond a double") << QByteArray("\"1e400\"") << Inf;
        // Empty and blank texts count as 0, like null, while a key that is absent gives NaN.
        QTest::newRow("empty text") << QByteArray("\"\"") << 0.0;
        QTest::newRow("blank text") << QByteArray("\"   \"") << 0.0;
        QTest::newRow("null") << QByteArray("null") << 0.0;
        QTest::newRow("false") << QByteArray("false") << 0.0;
        QTest::newRow("true") << QByteArray("true") << 1.0;
        QTest::newRow("absent") << QByteArray() << NaN;
        QTest::newRow("word") << QByteArray("\"abc\"") << NaN;
        // The whole text has to be a number; a numeric start such as 12 is not enough.
        QTest::newRow("number and word") << QByteArray("\"12abc\"") << NaN;
        QTest::newRow("two numbers") << QByteArray("\"1 2\"") << NaN;
        QTest::newRow("hexadecimal") << QByteArray("\"0x1A\"") << NaN;
        QTest::newRow("NaN text") << QByteArray("\"NaN\"") << NaN;
        QTest::newRow("inf text") << QByteArray("\"inf\"") << NaN;
        // A list gives NaN even when it holds a single number.
        QTest::newRow("list") << QByteArray("[1]") << NaN;
        QTest::newRow("object") << QByteArray("{}") << NaN;
    }
    void numberConversion() {
        QFETCH(QByteArray, value);
        QFETCH(double, expected);
        // The three fields share one conversion, so each row is tried on all of them.
        for (const char* key : {"id", "category", "segment"}) {
            const VideoData video(postWith(key, value));
            // The QByteArray makes this a comparison of text; two plain char pointers would be
            // compared by address.
            const double actual = QByteArray(key) == "id"         ? video.ID
                                  : QByteArray(key) == "category" ? video.CATEGORY
                                                                  : video.SEGMENTS;
            // NaN is equal to nothing, itself included, so it needs a check of its own. The key in
            // the message tells which of the three fields failed.
            if (std::isnan(expected))
                QVERIFY2(std::isnan(actual), key);
            else
                QCOMPARE(actual, expected);
        }
    }

    void truthValue_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("featured");
        QTest::newRow("true") << QByteArray("true") << true;
        QTest::newRow("1") << QByteArray("1") << true;
        QTest::newRow("-1") << QByteArray("-1") << true;
        QTest::newRow("0.5") << QByteArray("0.5") << true;
        // Text is judged by its length and not its meaning: "0", "false" and a single blank are
        // all true, and only the empty text is false. The same blank counts as 0 when read as a
        // number.
        QTest::newRow("text 0") << QByteArray("\"0\"") << true;
        QTest::newRow("text false") << QByteArray("\"false\"") << true;
        QTest::newRow("blank text") << QByteArray("\" \"") << true;
        // Lists and objects are true even with nothing in them.
        QTest::newRow("empty list") << QByteArray("[]") << true;
        QTest::newRow("empty object") << QByteArray("{}") << true;
        QTest::newRow("false") << QByteArray("false") << false;
        QTest::newRow("0") << QByteArray("0") << false;
        QTest::newRow("empty text") << QByteArray("\"\"") << false;
        QTest::newRow("null") << QByteArray("null") << false;
        QTest::newRow("absent") << QByteArray() << false;
    }
    void truthValue() {
        QFETCH(QByteArray, value);
        QFETCH(bool, featured);
        QCOMPARE(VideoData(postWith("featured", value)).FEATURED, featured);
    }

    void fieldsOfAPost() {
        // The category comes as text and the segment as a number, and both end up as numbers. The
        // link is taken from learn_more_link, so the key named link must leave no trace.
        const VideoData video(post("{'id': 42, 'title': '<b>Q&A</b> day', 'video_asset': 'https://x/v/a.mp4',"
                                   " '_thumbnail_id': '2024/01/a.jpg', 'category': '2', 'segment': 9,"
                                   " 'date': '2024-01-02 10:00:00', 'learn_more_link': 'https://learn/x',"
                                   " 'link': 'ignored', 'extra': 1}"));
        QCOMPARE(video.ID, 42.0);
        QCOMPARE(video.TITLE, QString("<b>Q&A</b> day"));
        QCOMPARE(video.FILENAME, QString("https://x/v/a.mp4"));
        QCOMPARE(video.THUMBNAIL, QString("2024/01/a.jpg"));
        QCOMPARE(video.CATEGORY, 2.0);
        QCOMPARE(video.SEGMENTS, 9.0);
        QCOMPARE(video.PUBLISH_DATE, QString("2024-01-02 10:00:00"));
        QCOMPARE(video.LINK, QString("https://learn/x"));
        // Put together from PATH and the ID; the post itself holds no such address.
        QCOMPARE(video.SHARE_LINK(), QString("https://zuv.test/video/?id=42"));
        QCOMPARE(video.FILESIZE, 0.0);
        QVERIFY(!video.FEATURED);
        // Stays empty until SetupSearch is called, even though the post has a title.
        QVERIFY(video.SEARCH_WORDS.isEmpty());
    }

    void missingKeysLeaveNoneAndNaN() {
        // The braces matter: with round brackets this line would declare a function.
        const VideoData video{QJsonObject()};
        // Null, and not just empty, marks a text that the post did not give.
        QVERIFY(video.TITLE.isNull());
        QVERIFY(video.FILENAME.isNull());
        QVERIFY(video.THUMBNAIL.isNull());
        QVERIFY(std::isnan(video.ID));
        QVERIFY(video.TAGS.isEmpty());
        QCOMPARE(video.TAGS_STRING(), QString(""));
        QCOMPARE(video.LINK, QString(""));
        // A missing ID does not stop the link from being built; the NaN is written out in it.
        QVERIFY(video.SHARE_LINK().endsWith("video/?id=NaN"));
    }

    void valuesOfTheWrongKind_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("link");
        // Numbers are accepted as texts and written out, so 2024 becomes "2024".
        QTest::newRow("numbers for texts") << QByteArray("{'title': 2024, 'learn_more_link': 7}") << "2024"
                                           << "7";
        // For a link, false and null mean that there is none; they must not appear as the words
        // "false" or "null".
        QTest::newRow("false link") << QByteArray("{'title': 'T', 'learn_more_link': false}") << "T"
                                    << "";
        QTest::newRow("null link") << QByteArray("{'title': 'T', 'learn_more_link': null}") << "T"
                                   << "";
        // A list cannot serve as a title, so the title is null, as if the key were absent.
        QTest::newRow("list title") << QByteArray("{'title': ['a'], 'learn_more_link': ''}") << QString()
                                    << "";
    }
    void valuesOfTheWrongKind() {
        QFETCH(QByteArray, json);
        QFETCH(QString, title);
        QFETCH(QString, link);
        const VideoData video(post(json));
        QCOMPARE(video.TITLE, title);
        // QString treats null and empty as equal, so the comparison above cannot tell them apart
        // and this one has to.
        QCOMPARE(video.TITLE.isNull(), title.isNull());
        QCOMPARE(video.LINK, link);
    }

    void shareLink_data() {
        QTest::addColumn<QByteArray>("id");
        QTest::addColumn<QString>("ending");
        QTest::newRow("number") << QByteArray("7") << "?id=7";
        // The link uses the converted number, so the leading zeros are gone.
        QTest::newRow("text") << QByteArray("\"0042\"") << "?id=42";
        // Large IDs are written out digit by digit, without an exponent.
        QTest::newRow("huge") << QByteArray("1e20") << "?id=100000000000000000000";
        QTest::newRow("negative") << QByteArray("-3") << "?id=-3";
        QTest::newRow("not a number") << QByteArray("\"x\"") << "?id=NaN";
    }
    void shareLink() {
        QFETCH(QByteArray, id);
        QFETCH(QString, ending);
        QCOMPARE(VideoData(postWith("id", id)).SHARE_LINK(), "https://zuv.test/video/" + ending);
    }

    void tagString_data() {
        QTest::addColumn<QByteArray>("tags");
        QTest::addColumn<QString>("expected");
        // Each title is followed by " ~ ", the last one too, so the string ends in a blank.
        QTest::newRow("two known tags") << QByteArray("[1, 2]") << "Alpha ~ Beta Gamma ~ ";
        QTest::newRow("order of the record") << QByteArray("[2, 1]") << "Beta Gamma ~ Alpha ~ ";
        QTest::newRow("unknown tag adds nothing") << QByteArray("[1, 99]") << "Alpha ~ ";
        QTest::newRow("tag given twice") << QByteArray("[1, 1]") << "Alpha ~ Alpha ~ ";
        // When one side is a number, both are compared as numbers: the text "1" finds the entry 1.
        QTest::newRow("text ID equals number entry") << QByteArray("[\"1\"]") << "Alpha ~ ";
        QTest::newRow("number equals text entry") << QByteArray("[3]") << "Delta ~ ";
        // With text on both sides nothing is converted, so "03" does not find the entry "3",
        // although the number 3 does.
        QTest::newRow("texts must be identical") << QByteArray("[\"03\"]") << "";
        // The entry's ID is the text "04", which equals 4 once it is read as a number.
        QTest::newRow("number equals padded text entry") << QByteArray("[4]") << "Epsilon ~ ";
        // The search does not stop at the first hit: the number 5 finds the entry 5 and the entry
        // "5", in the order of the list.
        QTest::newRow("entry present twice") << QByteArray("[5]") << "Zeta ~ Zeta again ~ ";
        QTest::newRow("text equals number entry")
            << QByteArray("[\"1\", \"5\"]") << "Alpha ~ Zeta ~ Zeta again ~ ";
        QTest::newRow("flag equals number one") << QByteArray("[true]") << "Alpha ~ ";
        QTest::newRow("text that is no number") << QByteArray("[\"x\"]") << "";
        // Only a list counts as tags; this text is not split at its comma.
        QTest::newRow("tags as text") << QByteArray("\"1,2\"") << "";
        QTest::newRow("tags as number") << QByteArray("1") << "";
        QTest::newRow("null tag") << QByteArray("[null]") << "";
        QTest::newRow("empty list") << QByteArray("[]") << "";
    }
    void tagString() {
        QFETCH(QByteArray, tags);
        QFETCH(QString, expected);
        // The IDs mix numbers and texts on purpose, and 5 is there in both forms, so that each
        // rule of comparison has an entry to meet.
        GlobalVarContainer::TAGS = {entry(1, "Alpha"),      entry(2, "Beta Gamma"), entry("3", "Delta"),
                                    entry("04", "Epsilon"), entry(5, "Zeta"),       entry("5", "Zeta again")};
        const VideoData video(postWith("tags", tags));
        QCOMPARE(video.TAGS_STRING(), expected);
        // Tags of any other kind must leave the field itself empty, not just its titles.
        if (!tags.startsWith('['))
            QVERIFY(video.TAGS.isEmpty());
    }

    void tagTitlesFollowTheListAsItChanges() {
        GlobalVarContainer::TAGS = {entry(1, "Alpha"), entry(2, "Beta")};
        QCOMPARE(VideoData(postWith("tags", "[2]")).TAGS_STRING(), "Beta ~ ");
        // Replaces the entry without changing the length of the list, a change that titles
        // remembered by list size would miss.
        GlobalVarContainer::TAGS[1] = entry(2, "Gamma");
        QCOMPARE(VideoData(postWith("tags", "[2]")).TAGS_STRING(), "Gamma ~ ");
        GlobalVarContainer::TAGS.append(entry(2, "Delta"));
        QCOMPARE(VideoData(postWith("tags", "[2]")).TAGS_STRING(), "Gamma ~ Delta ~ ");
        GlobalVarContainer::TAGS.clear();
        QCOMPARE(VideoData(postWith("tags", "[2]")).TAGS_STRING(), "");
    }

    void searchWords_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QStringList>("words");
        QTest::newRow("title") << QByteArray("{'title': 'Safety first'}") << QStringList{"Safety", "first"};
        // Cutting at blanks gives "Safety", "", "first" and "" again; the second empty word is a
        // repeat and is dropped.
        QTest::newRow("double and trailing blanks")
            << QByteArray("{'title': 'Safety  first '}") << QStringList{"Safety", "", "first"};
        // "Go" and "go" differ, so both stay, and the third word repeats the first.
        QTest::newRow("repeats kept once, case counts")
            << QByteArray("{'title': 'Go go Go'}") << QStringList{"Go", "go"};
        // The tag string is "Alpha ~ Beta Gamma ~ ", so the tilde becomes a word, kept once, and
        // the blank at the end leaves an empty one.
        QTest::newRow("tags with tilde and the final empty word")
            << QByteArray("{'title': 'Plant tour', 'tags': [1, 2]}")
            << QStringList{"Plant", "tour", "Alpha", "~", "Beta", "Gamma", ""};
        // Words come in the order title, tags, segment, category, and the title "Oil Gas" is cut
        // in two.
        QTest::newRow("segment and category titles")
            << QByteArray("{'title': 'Tour', 'segment': 8, 'category': '2'}")
            << QStringList{"Tour", "Oil", "Gas", "Energy"};
        // The list does hold a title for 774, "Hidden", but it must not be searchable.
        QTest::newRow("segment 774 gives no words")
            << QByteArray("{'title': 'Tour', 'segment': 774, 'category': 2}")
            << QStringList{"Tour", "Energy"};
        // Titles that are not found add nothing at all, not even an empty word.
        QTest::newRow("no title, unknown taxonomies")
            << QByteArray("{'segment': 5, 'category': 5}") << QStringList{};
        // An entry with ID 1 exists, but the text '1' is no list of tags, so "Alpha" stays out.
        QTest::newRow("tag text not searched without tags")
            << QByteArray("{'title': 'A', 'tags': '1'}") << QStringList{"A"};
    }
    void searchWords() {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, words);
        GlobalVarContainer::TAGS = {entry(1, "Alpha"), entry(2, "Beta Gamma")};
        GlobalVarContainer::SEGMENTS = {entry(8, "Oil Gas"), entry(774, "Hidden")};
        GlobalVarContainer::CATEGORIES = {entry(2, "Energy")};
        VideoData video(post(json));
        video.SetupSearch();
        QCOMPARE(video.SEARCH_WORDS.toList(), words);
    }

    void narrowSearch_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("expected");
        const QString title = "<font color='#009cff'>Title</font>";
        const QString tags = "<font color='#009cff'>Tags</font>";
        const QString segment = "<font color='#009cff'>Segment Name</font>";
        const QString category = "<font color='#009cff'>Category Name</font>";
        // Used by several rows, each with a word that occurs in just one of its parts or in none.
        const QByteArray record = "{'title': 'Welding SAFETY', 'tags': [1], 'segment': 8, 'category': 2}";
        QTest::newRow("part of a capitalised title word") << record << "safe"
                                                          << "Found in " + title;
        QTest::newRow("title and category") << QByteArray("{'title': 'Energy day', 'category': 2}") << "ener"
                                            << "Found in " + title + ", " + category;
        QTest::newRow("tags") << record << "alph"
                              << "Found in " + tags;
        QTest::newRow("segment") << record << "oil"
                                 << "Found in " + segment;
        // The letter is in "xa", "Alpha", "Oil Gas" and "Data", which shows the fixed order of the
        // names and the comma between them.
        QTest::newRow("all four") << QByteArray("{'title': 'xa', 'tags': [1], 'segment': 8, 'category': 3}")
                                  << "a"
                                  << "Found in " + title + ", " + tags + ", " + segment + ", " + category;
        // The word equals the title of segment 774, and still only the opening words come back.
        QTest::newRow("segment 774 never named")
            << QByteArray("{'title': 'T', 'segment': 774, 'category': 2}") << "hidden"
            << "Found in ";
        QTest::newRow("no hit") << record << "zzz"
                                << "Found in ";
        // The title as a whole contains "welding s" when case is ignored, but no single word of it
        // does.
        QTest::newRow("a word across a blank is no hit") << record << "welding s"
                                                         << "Found in ";
        QTest::newRow("no title") << QByteArray("{'category': 2}") << "energy"
                                  << "Found in " + category;
    }
    void narrowSearch() {
        QFETCH(QByteArray, json);
        QFETCH(QString, word);
        QFETCH(QString, expected);
        GlobalVarContainer::TAGS = {entry(1, "Alpha")};
        GlobalVarContainer::SEGMENTS = {entry(8, "Oil Gas"), entry(774, "Hidden")};
        GlobalVarContainer::CATEGORIES = {entry(2, "Energy"), entry(3, "Data")};
        // Called on a fresh record, without SetupSearch before it.
        QCOMPARE(VideoData(post(json)).NarrowSearch(word), expected);
    }

    void segmentAndCategoryTitles() {
        // Both entries equal the post's '8', and the first in the list wins, whereas tags collect
        // the titles of all matches.
        GlobalVarContainer::SEGMENTS = {entry("8", "First"), entry(8, "Second")};
        GlobalVarContainer::CATEGORIES = {entry(2, "Energy")};
        const VideoData video(post("{'segment': '8', 'category': 2}"));
        QCOMPARE(video.GetSegment(), QString("First"));
        QCOMPARE(video.GetCategory(), QString("Energy"));
        // Segment 9 is not in the list and the category is absent; both give a null title.
        const VideoData unknown(post("{'segment': 9}"));
        QVERIFY(unknown.GetSegment().isNull());
        QVERIFY(unknown.GetCategory().isNull());
    }
};

QTEST_GUILESS_MAIN(tst_VideoData)
#include "tst_VideoData.moc"
