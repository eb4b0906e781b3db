/*
 * Checks the static helpers of GlobalVarContainer: the text checks, the detection of the device
 * from system texts, and the parsers that turn server answers into the global lists. The parsers
 * return nothing, so their tests read the lists afterwards; several helpers are also judged by the
 * lines they log. Catalogue lists grow with every parse, which is why init() empties them before
 * each table row. The system texts are not reset there, so the tests that depend on them set their
 * own.
 */
#include "CatalogueState.h"
#include "GlobalVarContainer.h"
#include "LogCapture.h"
#include "platform/NativeExtensions.h"
#include "platform/SystemInfo.h"

#include <QDomDocument>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <cmath>

namespace {
// JSON written with single quotes, to keep the tables readable.
QJsonValue json(QByteArray text) {
    // The brackets make any value, even a bare number or null, a valid document, and the first
    // element is then the value itself. Every single quote is replaced, so a text in the tables
    // can't contain an apostrophe.
    return QJsonDocument::fromJson("[" + text.replace('\'', '"') + "]").array().first();
}

// An empty text leaves a document without a root element, which is what the "empty answer" row
// hands to the parser.
QDomDocument xml(const QString& text) {
    QDomDocument document;
    document.setContent(text);
    return document;
}

QStringList titles(const QList<TaxonomyEntry>& entries) {
    QStringList out;
    for (const auto& e : entries)
        out << e.Title;
    return out;
}

QList<double> ids(const QList<VideoDataPtr>& videos) {
    QList<double> out;
    for (const auto& v : videos)
        out << v->ID;
    return out;
}
} // namespace

class tst_GlobalVarContainer : public QObject {
    Q_OBJECT
private slots:
    // Runs before every table row. The two addresses are fixed here because the expected file
    // names are built on AWS.
    void init() {
        clearCatalogue();
        GlobalVarContainer::PATH = "https://zuv.test/";
        GlobalVarContainer::AWS = "https://store.test/video/";
    }

    void isValidEmail_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("valid");
        QTest::newRow("usual lower-case address") << "jane.doe-1@mail.example.com" << true;
        QTest::newRow("capital after the at sign") << "jane@Example.com" << false;
        QTest::newRow("one letter after the dot") << "jane@example.c" << false;
        QTest::newRow("capitals after the only dot") << "jane@example.COM" << false;
        // The address is searched for inside the text, so words around it do no harm. A true
        // result therefore doesn't mean that the whole text is an address.
        QTest::newRow("address inside a sentence") << "Write to Jane: jane@example.org, thanks!" << true;
        QTest::newRow("capitals before the at sign, lower part still matches") << "Jane@example.com" << true;
        QTest::newRow("only capitals before the at sign") << "JANE@example.com" << false;
        QTest::newRow("five letters after the dot still match four") << "jane@example.museum" << true;
        QTest::newRow("no at sign") << "jane.example.com" << false;
        QTest::newRow("nothing before the at sign") << "@example.com" << false;
        QTest::newRow("empty") << "" << false;
    }
    void isValidEmail() {
        QFETCH(QString, email);
        QFETCH(bool, valid);
        LogCapture log;
        QCOMPARE(GlobalVarContainer::isValidEmail(email), valid);
        // Exactly one line is logged for either outcome, and it carries the result.
        QCOMPARE(log.lines(), QStringList{QString("VALID EMAIL: ") + (valid ? "true" : "false")});
    }

    // Blanks are not trimmed away: one blank is refused as a special case, but two pass. An empty
    // text fails even with a minimum of 0, and a length equal to the minimum is enough.
    void validate_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("min");
        QTest::addColumn<bool>("valid");
        QTest::newRow("empty") << "" << 0.0 << false;
        QTest::newRow("one blank") << " " << 0.0 << false;
        QTest::newRow("two blanks") << "  " << 0.0 << true;
        QTest::newRow("a letter") << "a" << 0.0 << true;
        QTest::newRow("shorter than min") << "ab" << 3.0 << false;
        QTest::newRow("as long as min") << "abc" << 3.0 << true;
    }
    void validate() {
        QFETCH(QString, text);
        QFETCH(double, min);
        QFETCH(bool, valid);
        LogCapture log;
        QCOMPARE(GlobalVarContainer::Validate(text, "", min), valid);
        // A refused text logs one line and an accepted one none. The second argument is empty in
        // every row, so its effect is not covered.
        QCOMPARE(log.lines().size(), valid ? 0 : 1);
    }

    // The call does two things: it returns true for iOS alone, and it stores the device code it
    // found in OS_TYPE. Android is thus recognised although the result is false.
    void checkForMac_data() {
        QTest::addColumn<QString>("runtime");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("osType");
        QTest::newRow("iOS") << "IOS 32,0,0,116" << true << "IOS";
        QTest::newRow("Android") << "AND 32,0,0,116" << false << "AND";
        // The code may stand anywhere in the text, but only in capitals, as the next row shows.
        QTest::newRow("code later in the text") << "X AND Y" << false << "AND";
        QTest::newRow("lower case is no code") << "ios and" << false << "DESKTOP";
        QTest::newRow("Windows") << "WIN 32,0,0,116" << false << "DESKTOP";
        // A null string makes SystemInfo report this machine's own text instead of a made-up one.
        QTest::newRow("this machine") << QString() << false << "DESKTOP";
    }
    void checkForMac() {
        QFETCH(QString, runtime);
        QFETCH(bool, result);
        QFETCH(QString, osType);
        SystemInfo::setRuntimeVersion(runtime);
        // Starting from "DESKTOP" shows in the desktop rows that the call has put no device code
        // there, and clears the code left by the row before.
        GlobalVarContainer::OS_TYPE = "DESKTOP";
        LogCapture log;
        QCOMPARE(GlobalVarContainer::CheckForMac(), result);
        QCOMPARE(GlobalVarContainer::OS_TYPE, osType);
        const bool device = osType != "DESKTOP";
        // The native extensions start on both kinds of device, not just where the call returns
        // true. For desktop rows the missing log line is the check; whether the core is started is
        // asked only after a device row.
        QCOMPARE(log.count("NATIVE EXTENSIONS STARTED"), device ? 1 : 0);
        if (device)
            QVERIFY(NativeExtensions::isCoreStarted());
    }

    // CheckForMac looks for its codes anywhere in the text, so a desktop text that happened to
    // contain "AND" would be taken for Android. This guards the machine's real text against that.
    void desktopRuntimeTextHasNoDeviceCode() {
        SystemInfo::setRuntimeVersion(QString());
        const QString text = SystemInfo::runtimeVersion();
        QVERIFY(!text.isEmpty());
        QVERIFY(!text.contains("IOS"));
        QVERIFY(!text.contains("AND"));
    }

    void detectIOSNotch_data() {
        QTest::addColumn<QString>("os");
        QTest::addColumn<bool>("notch");
        QTest::addColumn<QString>("model");
        QTest::newRow("iPhone XR") << "iPhone OS 12.1 iPhone11,8" << true << "iPhone XR";
        QTest::newRow("any letter case") << "IPHONE OS 12.1 IPHONE11,8" << true << "iPhone XR";
        // One model can have several identifiers: 10,3 and 10,6 are both the iPhone X. The number
        // after the comma decides, since 10,4 is an iPhone 8 without a notch.
        QTest::newRow("iPhone X") << "iPhone OS 11.0 iPhone10,3" << true << "iPhone X";
        QTest::newRow("iPhone X GSM") << "iPhone OS 11.0 iPhone10,6" << true << "iPhone X";
        QTest::newRow("iPhone XS") << "iPhone OS 12 iPhone11,2" << true << "iPhone XS";
        QTest::newRow("iPhone XS Max") << "iPhone OS 12 iPhone11,4" << true << "iPhone XS Max";
        QTest::newRow("iPhone XS Max China") << "iPhone OS 12 iPhone11,6" << true << "iPhone XS Max";
        QTest::newRow("iPhone 8") << "iPhone OS 11.0 iPhone10,4" << false << "";
        QTest::newRow("this machine") << QString() << false << "";
    }
    void detectIOSNotch() {
        QFETCH(QString, os);
        QFETCH(bool, notch);
        QFETCH(QString, model);
        SystemInfo::setOsDescription(os);
        LogCapture log;
        QCOMPARE(GlobalVarContainer::DetectIOSNotch(), notch);
        // The function returns only a bool, so the model it recognised can be read from the log
        // alone. Without a notch nothing is logged.
        QCOMPARE(log.lines(), notch ? QStringList{"NOTCH DEVICE: " + model} : QStringList{});
    }

    // The answer is read by position: post count, categories, segments, tags. The count may come
    // as text, so '250' gives 250. Entries named "none" in any letter case are dropped, but only
    // when that is the whole name: "Nonesuch" stays.
    void parseTaxonomies() {
        const QJsonValue answer =
            json("['250',"
                 " [{'id': 2, 'name': 'Energy'}, {'id': 3, 'name': 'None'}, {'id': 4, 'name': 'x'}],"
                 " [{'id': '8', 'name': 'Oil', 'segment_image': 'https://p/oil.png'},"
                 "  {'id': 9, 'name': 'NONE'}, {'id': 10, 'name': 'Nonesuch'}],"
                 " [{'id': 1, 'name': 'none'}, {'id': 5, 'name': 'Tag'}]]");
        GlobalVarContainer::ParseTaxonomies(answer.toArray());
        QCOMPARE(GlobalVarContainer::TOTAL_POSTS, 250.0);
        QCOMPARE(titles(GlobalVarContainer::CATEGORIES), QStringList({"Energy", "x"}));
        QCOMPARE(titles(GlobalVarContainer::SEGMENTS), QStringList({"Oil", "Nonesuch"}));
        QCOMPARE(titles(GlobalVarContainer::TAGS), QStringList({"Tag"}));
        // The id keeps its JSON kind: "8" remains a text where other entries have numbers. Code
        // that compares ids has to allow for both.
        QCOMPARE(GlobalVarContainer::SEGMENTS.first().ID, QJsonValue("8"));
        QCOMPARE(GlobalVarContainer::SEGMENTS.first().Image, QString("https://p/oil.png"));
        QVERIFY(GlobalVarContainer::CATEGORIES.first().Image.isEmpty());

        // Parsing the same answer again doubles the two categories to four; a caller that wants a
        // fresh list has to clear it first.
        GlobalVarContainer::ParseTaxonomies(answer.toArray());
        QCOMPARE(GlobalVarContainer::CATEGORIES.size(), 4); // appended, never cleared
    }

    // A part that is missing or of the wrong kind must not stop the others: a count that can't be
    // read becomes NaN and a bad list adds nothing.
    void parseTaxonomiesOfTheWrongShape_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<double>("total");
        QTest::addColumn<QStringList>("categories");
        QTest::newRow("size not a number")
            << QByteArray("['many', [{'id': 1, 'name': 'A'}]]") << qQNaN() << QStringList{"A"};
        // The count does not stay at the 0 left by clearCatalogue(); a missing one is stored as
        // NaN.
        QTest::newRow("empty list") << QByteArray("[]") << qQNaN() << QStringList{};
        QTest::newRow("lists that are not lists")
            << QByteArray("[5, 'x', {'id': 1}, 7]") << 5.0 << QStringList{};
        QTest::newRow("entries that are not objects")
            << QByteArray("[5, [1, null, 'A', [], {'id': 1, 'name': 'B'}]]") << 5.0 << QStringList{"B"};
        // A missing or null name drops the entry, while the number 33 is accepted and becomes the
        // text "33".
        QTest::newRow("entries without a text name")
            << QByteArray("[5, [{'id': 1}, {'id': 2, 'name': null}, {'id': 3, 'name': 33}]]") << 5.0
            << QStringList{"33"};
    }
    void parseTaxonomiesOfTheWrongShape() {
        QFETCH(QByteArray, answer);
        QFETCH(double, total);
        QFETCH(QStringList, categories);
        GlobalVarContainer::ParseTaxonomies(json(answer).toArray());
        // NaN is not equal to itself, so it is asked for with isnan and not compared.
        if (std::isnan(total))
            QVERIFY(std::isnan(GlobalVarContainer::TOTAL_POSTS));
        else
            QCOMPARE(GlobalVarContainer::TOTAL_POSTS, total);
        QCOMPARE(titles(GlobalVarContainer::CATEGORIES), categories);
    }

    void parseLikes_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QList<double>>("likes");
        QTest::newRow("any root name")
            << "<likes><data><vid>12</vid><vid> 7 </vid></data></likes>" << QList<double>{12, 7};
        // Of the four numbers only 2 and 4 count: 1 lies directly under the root and 3 is one
        // level too deep. Both data elements are read, not just the first.
        QTest::newRow("only vid children of data")
            << "<r><vid>1</vid><data><vid>2</vid><x><vid>3</vid></x></data><data><vid>4</vid></data></r>"
            << QList<double>{2, 4};
        QTest::newRow("root named data has no data child") << "<data><vid>1</vid></data>" << QList<double>{};
        QTest::newRow("no data") << "<r/>" << QList<double>{};
        QTest::newRow("empty answer") << "" << QList<double>{};
    }
    void parseLikes() {
        QFETCH(QString, answer);
        QFETCH(QList<double>, likes);
        GlobalVarContainer::ParseLikes(xml(answer));
        QCOMPARE(GlobalVarContainer::LIKES, likes);
    }

    // The parser adds to the likes already there, so 3 stays first. A word is not skipped but kept
    // as NaN, which matches no video id.
    void parseLikesKeepsWordsAsNaN() {
        GlobalVarContainer::LIKES = {3};
        GlobalVarContainer::ParseLikes(xml("<r><data><vid>abc</vid></data></r>"));
        QCOMPARE(GlobalVarContainer::LIKES.size(), 2);
        QVERIFY(std::isnan(GlobalVarContainer::LIKES.last()));
    }

    void parseVideosRewritesTheFileNameOntoTheStore_data() {
        QTest::addColumn<QByteArray>("asset");
        QTest::addColumn<QString>("filename");
        QTest::newRow("address") << QByteArray("'https://cdn.other/a/b/clip.mp4'")
                                 << "https://store.test/video/clip.mp4";
        QTest::newRow("no folder") << QByteArray("'clip.mp4'") << "https://store.test/video/clip.mp4";
        // Nothing follows the last slash, so only the store's address remains.
        QTest::newRow("trailing slash") << QByteArray("'https://x/a/'") << "https://store.test/video/";
        QTest::newRow("number") << QByteArray("17") << "https://store.test/video/17";
        // An empty column means that the page has no video_asset at all. The name then stays empty
        // instead of becoming the bare store address.
        QTest::newRow("absent") << QByteArray() << QString();
    }
    void parseVideosRewritesTheFileNameOntoTheStore() {
        QFETCH(QByteArray, asset);
        QFETCH(QString, filename);
        const QByteArray page = asset.isEmpty() ? "[{'id': 1}]" : "[{'id': 1, 'video_asset': " + asset + "}]";
        GlobalVarContainer::ParseVideos(json(page));
        QCOMPARE(GlobalVarContainer::VIDEOS.size(), 1);
        QCOMPARE(GlobalVarContainer::VIDEOS.first()->FILENAME, filename);
    }

    // Follows one page of ten records into the three lists. Categories and likes are set first,
    // because the parser looks them up while it reads the records.
    void parseVideosFillsTheLists() {
        GlobalVarContainer::CATEGORIES = {entry(2, "Energy")};
        GlobalVarContainer::LIKES = {3, 5, qQNaN()};
        QByteArray page = "[";
        // Makes ids 1 to 8, all featured with the text '1' except 2. Each record ends in a comma,
        // which the closing part after the loop relies on.
        for (int id = 1; id <= 8; ++id)
            page += "{'id': " + QByteArray::number(id) + ", 'title': 'V" + QByteArray::number(id) +
                    "', 'category': 2, 'featured': " + (id == 2 ? "false" : "'1'") + "},";
        page += "{'id': 3, 'title': 'V3 again'}, {'title': 'no id', 'featured': true}]";
        GlobalVarContainer::ParseVideos(json(page));

        QCOMPARE(GlobalVarContainer::VIDEOS.size(), 10);
        // Featured videos stop at five: 2 is not featured, so 1, 3, 4, 5 and 6 fill the list and
        // 7, 8 and the later ones are left out.
        QCOMPARE(ids(GlobalVarContainer::FEATURED_VIDEOS), QList<double>({1, 3, 4, 5, 6}));
        // The order is that of the page, not of the likes, and the repeated id 3 is listed twice.
        // The record without an id is not liked, although the likes contain NaN.
        QCOMPARE(ids(GlobalVarContainer::LIKED_VIDEOS), QList<double>({3, 5, 3}));
        // Category 2 is looked up in CATEGORIES, and its title joins the video's own as a search
        // word.
        QCOMPARE(GlobalVarContainer::VIDEOS.first()->SEARCH_WORDS.toList(), QStringList({"V1", "Energy"}));

        // The limit of five holds across pages: this featured video joins VIDEOS, making 11, but
        // not the full featured list.
        GlobalVarContainer::ParseVideos(json("[{'id': 9, 'featured': true}]"));
        QCOMPARE(GlobalVarContainer::FEATURED_VIDEOS.size(), 5);
        QCOMPARE(GlobalVarContainer::VIDEOS.size(), 11);
    }

    void parseVideosOfTheWrongShape_data() {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<int>("records");
        QTest::newRow("empty list") << QByteArray("[]") << 0;
        // A single object is not taken for a list of one, even though it looks like a record.
        QTest::newRow("object") << QByteArray("{'id': 1}") << 0;
        QTest::newRow("number") << QByteArray("5") << 0;
        QTest::newRow("null") << QByteArray("null") << 0;
        QTest::newRow("elements that are not objects") << QByteArray("[1, 'x', null, [], {'id': 2}]") << 1;
        // Wrong kinds inside a record do not drop it: any object in the list counts as a video,
        // whatever its fields hold.
        QTest::newRow("values of the wrong kinds")
            << QByteArray("[{'id': {}, 'title': [], 'tags': {'a': 1}, 'category': 'x', 'video_asset': {}}]")
            << 1;
    }
    void parseVideosOfTheWrongShape() {
        QFETCH(QByteArray, page);
        QFETCH(int, records);
        GlobalVarContainer::ParseVideos(json(page));
        QCOMPARE(GlobalVarContainer::VIDEOS.size(), records);
    }
};

QTEST_GUILESS_MAIN(tst_GlobalVarContainer)
#include "tst_GlobalVarContainer.moc"
