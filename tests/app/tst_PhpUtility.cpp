/*
 * Drives PhpUtility against a local content server and checks the forms it posts, which caller
 * hears which answer, and when a failed request is sent again. A Caller registers for an event
 * group, sends, and in its handler unregisters and turns the client's result field into a short
 * text that the tests compare. Server faults hold, refuse or spoil requests, and the server's log
 * shows what was sent. Stall limits and resend pauses run on virtual time and pass through
 * Ticker's advance, while answers need the real event loop. init supplies a fresh client and a
 * cleared server.
 */
#include "ContentServerFixture.h"
#include "GlobalVarContainer.h"
#include "LogCapture.h"
#include "OpenReplies.h"
#include "platform/Ticker.h"
#include "utilities/JSON_Utility.h"
#include "utilities/JSON_UtilityEvent.h"
#include "utilities/NetworkAccess.h"
#include "utilities/PhpUtility.h"
#include "utilities/PhpUtilityEvent.h"
#include "utilities/ResendDelay.h"
#include "utilities/XmlParser.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QUrl>
#include <functional>
#include <tuple>

using Operation = std::function<void(PhpUtility&)>;
// Test data columns store their values as QVariant, so the function type has to be registered as a
// meta-type. The macro must stand outside any namespace.
Q_DECLARE_METATYPE(Operation)

namespace {
// One line of the server's request log: "METHOD TARGET FORM STATUS BYTES".
struct LoggedRequest {
    // ran is empty when the target carries none. form stays encoded as logged, with "-" standing
    // for a request without a form.
    QString method, path, ran, form;
    // Needed by QList::value, which returns a default entry when the log is empty, so a comparison
    // fails instead of reading past the end.
    LoggedRequest() = default;
    // "POST /likehelper.php?ran=42 ui=getlikes 200 9" gives path "/likehelper.php", ran "42" and
    // form "ui=getlikes". A line that is too short leaves empty fields.
    explicit LoggedRequest(const QString& line) {
        const QStringList parts = line.split(' ');
        method = parts.value(0);
        const QString target = parts.value(1);
        path = target.section('?', 0, 0);
        // Takes everything after the mark, so a further parameter would stay in ran and fail the
        // check for digits.
        ran = target.contains("?ran=") ? target.section("?ran=", 1) : QString();
        form = parts.value(2);
    }
    // The fields as the server read them, decoded, in sorted order.
    QStringList fields() const {
        QStringList list;
        // The form is split before it is decoded: "Q&A" travels as "Q%26A", and decoding first
        // would cut it in two at the ampersand.
        if (form != "-")
            for (const auto& field : form.split('&'))
                list << decoded(field.section('=', 0, 0)) + "=" + decoded(field.section('=', 1));
        // Sorting makes the comparison independent of the order sent. Capitals come before small
        // letters, so expected lists read ID, UID, ui.
        list.sort();
        return list;
    }
    // Plus signs become blanks before the percent codes are resolved. "%2B1+555" thus gives "+1
    // 555"; in the other order the real plus would be lost as well.
    static QString decoded(QString text) {
        return QUrl::fromPercentEncoding(text.replace('+', ' ').toUtf8());
    }
};

QList<LoggedRequest> requests(const ContentServerFixture& server) {
    QList<LoggedRequest> list;
    for (const auto& line : server.requestLog())
        list << LoggedRequest(line);
    return list;
}

// The answer in the client's result field, as a short text: a page as its record IDs, an XML answer as
// the text of each child of data or the text of data itself.
QString answerOf(const PhpUtility& client, const QString& kind) {
    if (kind == "json") {
        QStringList ids;
        for (const auto& record : client.myJSON.records)
            ids << QString::number(qint64(record->ID));
        // A page without records gives the bare "page:", five characters long, which
        // overlapsOfEveryKind relies on to tell a filled page from an empty one.
        return "page:" + ids.join(',');
    }
    const QDomElement data = XmlParser::data(client.myXML);
    QStringList children;
    for (auto child = data.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        children << child.tagName() + "=" + child.text();
    // Two vid children with 3 and 8 give "vid=3,vid=8"; a data element holding just the text 5
    // gives "data:5", and an empty one gives "data:".
    return children.isEmpty() ? "data:" + data.text() : children.join(',');
}

// A caller as the screens are: registers for the group, sends, and in the handler unregisters and reads.
class Caller : public QObject {
public:
    // The client is held by reference and not owned. A Caller may outlive it as long as it neither
    // sends nor hears anything afterwards, because its destructor does not touch the client.
    Caller(PhpUtility& asked, QString answerGroup, QString answerKind = "xml")
        : client(asked), group(std::move(answerGroup)), kind(std::move(answerKind)) {}
    PhpUtility& client;
    QString group, kind;
    QStringList heard;

    void send(const Operation& operation) {
        client.addEventListener(group, this, &Caller::onAnswer);
        operation(client);
    }
    // The reverse order of send. It still catches the answer, since answers are raised from the
    // event loop and not during the call.
    void sendThenRegister(const Operation& operation) {
        operation(client);
        client.addEventListener(group, this, &Caller::onAnswer);
    }
    // Unregistering first limits a send to one answer. The result is read at once from the
    // client's shared field, because the next answer of the same kind replaces it.
    void onAnswer(PhpUtilityEvent&) {
        client.removeEventListener(group, this, &Caller::onAnswer);
        heard << answerOf(client, kind);
    }
};

// The two groups callers register for: pages, likes, app variables and mail are heard as LOADED;
// trending, like counts, views and like changes as UPDATED.
const QString LOADED = PhpUtilityEvent::PXML_LOADED;
const QString UPDATED = PhpUtilityEvent::PXML_UPDATED;
} // namespace

class tst_PhpUtility : public QObject {
    Q_OBJECT
    ContentServerFixture m_server;
    // Held by pointer so that tests can destroy the client in the middle of a request or a pause.
    // client() may be called only while it is set.
    std::unique_ptr<PhpUtility> m_client;

    PhpUtility& client() { return *m_client; }

    // The first video the server lists, and its trending list, to tell answers apart.
    QString trendingAnswer() {
        Caller caller(client(), UPDATED);
        caller.send([](PhpUtility& c) { c.GetTrending(); });
        // QTRY_COMPARE leaves the enclosing function with a plain return, which a function
        // returning QString does not allow, hence the lambda. After a failure the code goes on and
        // value(0) yields an empty string.
        [&] { QTRY_COMPARE(caller.heard.size(), 1); }();
        return caller.heard.value(0);
    }

private slots:

    void initTestCase() {
        Ticker::instance().useVirtualTime();
        QVERIFY(m_server.start());
        GlobalVarContainer::PATH = m_server.baseUrl();
    }
    void init() {
        QVERIFY(m_server.clearFaults());
        m_client = std::make_unique<PhpUtility>();
        // The identifier is global and one test empties it, so it is set again before each test.
        GlobalVarContainer::UID = "1700000000000";
        m_server.clearLog();
    }
    // Runs after a failed test too, so requests and pending resends of one test do not reach into
    // the next.
    void cleanup() { m_client.reset(); }

    void requestsAndTheirForms_data() {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("group");
        QTest::newRow("GetPosts") << Operation([](PhpUtility& c) { c.GetPosts(2); }) << "/wp-api-js.php"
                                  << QStringList{"PageNum=2"} << LOADED;
        QTest::newRow("GetLikes") << Operation([](PhpUtility& c) { c.GetLikes(); }) << "/likehelper.php"
                                  << QStringList{"UID=1700000000000", "ui=getlikes"} << LOADED;
        QTest::newRow("GetAppVars") << Operation([](PhpUtility& c) { c.GetAppVars(); }) << "/likehelper.php"
                                    << QStringList{"ui=getappvars"} << LOADED;
        QTest::newRow("GetTrending") << Operation([](PhpUtility& c) { c.GetTrending(); }) << "/likehelper.php"
                                     << QStringList{"ui=gettrending"} << UPDATED;
        QTest::newRow("GetVideoLikes")
            << Operation([](PhpUtility& c) { c.GetVideoLikes(12); }) << "/likehelper.php"
            << QStringList{"ID=12", "ui=getalllikes"} << UPDATED;
        QTest::newRow("TrackVideoViews")
            << Operation([](PhpUtility& c) { c.TrackVideoViews(12); }) << "/likehelper.php"
            << QStringList{"ID=12", "UID=1700000000000", "ui=trackviews"} << UPDATED;
        QTest::newRow("like") << Operation([](PhpUtility& c) { c.AddRemoveLike(12, true); })
                              << "/likehelper.php" << QStringList{"ID=12", "UID=1700000000000", "ui=like"}
                              << UPDATED;
        QTest::newRow("unlike") << Operation([](PhpUtility& c) { c.AddRemoveLike(12, false); })
                                << "/likehelper.php" << QStringList{"ID=12", "UID=1700000000000", "ui=unlike"}
                                << UPDATED;
        // The values hold the characters that could break a form: a plus, an ampersand, an equals
        // sign, a percent sign, a line break and a letter outside ASCII. They must come back
        // unchanged.
        QTest::newRow("SendEmail") << Operation([](PhpUtility& c) {
            c.SendEmail({"Jane Doe", "+1 555", "Zürich", "jane@example.com", "Q&A", "a=b\nc%"});
        }) << "/sendmail.php" << QStringList{"country=Zürich", "email=jane@example.com", "mssg=a=b\nc%",
                                             "name=Jane Doe",  "phone=+1 555",           "subject=Q&A"}
                                   << LOADED;
    }
    void requestsAndTheirForms() {
        QFETCH(Operation, operation);
        QFETCH(QString, path);
        QFETCH(QStringList, fields);
        QFETCH(QString, group);
        // GetPosts is the one operation here answered in JSON; the others fill the XML field.
        Caller caller(client(), group, path == "/wp-api-js.php" ? "json" : "xml");
        caller.send(operation);
        QVERIFY(caller.heard.isEmpty()); // never during the call
        QTRY_COMPARE(caller.heard.size(), 1);
        const auto logged = requests(m_server);
        QCOMPARE(logged.size(), 1);
        QCOMPARE(logged[0].method, QString("POST"));
        QCOMPARE(logged[0].path, path);
        // Allows 0 to 9999999 without leading zeros, which is the range of a fraction below 1
        // times ten million, rounded down.
        QVERIFY2(QRegularExpression("^(0|[1-9][0-9]{0,6})$").match(logged[0].ran).hasMatch(),
                 qPrintable(logged[0].ran));
        QCOMPARE(logged[0].fields(), fields);
    }

    void eachRequestDrawsItsOwnRan() {
        Caller a(client(), UPDATED), b(client(), UPDATED);
        a.send([](PhpUtility& c) { c.GetTrending(); });
        b.send([](PhpUtility& c) { c.GetTrending(); });
        QTRY_COMPARE(a.heard.size() + b.heard.size(), 2);
        const auto logged = requests(m_server);
        QCOMPARE(logged.size(), 2);
        // Two draws out of ten million values could coincide, but with odds of about one in ten
        // million.
        QVERIFY(logged[0].ran != logged[1].ran);
    }

    void ranIsTheFractionTimesTenMillionRoundedDown_data() {
        QTest::addColumn<double>("fraction");
        QTest::addColumn<QString>("ran");
        QTest::newRow("0") << 0.0 << "0";
        // 0.00000009 times ten million is 0.9, which must become 0 and not 1.
        QTest::newRow("small") << 0.00000009 << "0";
        QTest::newRow("middle") << 0.5 << "5000000";
        // The product is 123456.7891, so the digits after the point are cut off.
        QTest::newRow("digits") << 0.01234567891 << "123456";
        // The product is just below ten million. Rounding to the nearest number would give
        // 10000000, one digit too many.
        QTest::newRow("largest") << 0.99999999999 << "9999999";
    }
    void ranIsTheFractionTimesTenMillionRoundedDown() {
        QFETCH(double, fraction);
        QFETCH(QString, ran);
        // Replaces the client's random source with a fixed value; it goes away with the client
        // after the row.
        client().setRandomSource([fraction] { return fraction; });
        Caller caller(client(), LOADED);
        caller.send([](PhpUtility& c) { c.GetAppVars(); });
        QTRY_COMPARE(caller.heard.size(), 1);
        QCOMPARE(requests(m_server).value(0).ran, ran);
    }

    void theTaxonomyAddressCarriesNoRan() {
        int loaded = 0;
        JSON_Utility::addEventListener(JSON_UtilityEvent::JSON_LOADED, this, [&loaded](Event&) { ++loaded; });
        JSON_Utility::LoadJSON(GlobalVarContainer::PATH + "taxonomy-api.php");
        QTRY_COMPARE(loaded, 1);
        // The second load starts after the first has been answered, so two separate requests must
        // appear in the log.
        JSON_Utility::LoadJSON(GlobalVarContainer::PATH + "taxonomy-api.php");
        QTRY_COMPARE(loaded, 2);
        // The listener sits on a static class and refers to a local counter, so it has to be
        // removed before the counter goes out of scope.
        JSON_Utility::removeEventListener(JSON_UtilityEvent::JSON_LOADED, this);
        QCOMPARE(m_server.requestLog().size(), 2);
        for (const auto& line : m_server.requestLog())
            QVERIFY2(line.startsWith("GET /taxonomy-api.php - 200 "), qPrintable(line));
    }

    void anEmptyIdentifierIsSentEmpty() {
        // A null string must still produce the field, as "UID=", and not drop it from the form.
        GlobalVarContainer::UID = QString();
        Caller caller(client(), LOADED);
        caller.send([](PhpUtility& c) { c.GetLikes(); });
        QTRY_COMPARE(caller.heard.size(), 1);
        QCOMPARE(requests(m_server).value(0).fields(), QStringList({"UID=", "ui=getlikes"}));
    }

    // The trending list and the like count of a video opened before the trending answer came.
    void overlappingAnswersReachTheirOwnHandlers() {
        // Fetched before the fault is set, as the reference to recognise the late answer by. It
        // leaves a request in the log, which is why the log is cleared next.
        const QString trending = trendingAnswer();
        m_server.clearLog();
        QVERIFY(m_server.setFault("likehelper.php", "stall", 0, 1));
        Caller home(client(), UPDATED), video(client(), UPDATED);
        home.send([](PhpUtility& c) { c.GetTrending(); });
        // The fault covers a single request. Without this wait the video request could arrive
        // first and be the one held.
        QTRY_COMPARE(m_server.requestLog().size(), 1); // held by the server
        video.send([](PhpUtility& c) { c.GetVideoLikes(1); });
        QTRY_COMPARE(video.heard.size(), 1);
        QVERIFY(video.heard[0].startsWith("data:"));
        QVERIFY(home.heard.isEmpty());
        QVERIFY(m_server.clearFaults()); // the held request is sent again and answered
        // The trending answer comes last, after the like count has already been through the
        // client, and must still reach the caller that asked for it.
        QTRY_COMPARE(home.heard, QStringList{trending});
        QCOMPARE(video.heard.size(), 1);
    }

    // A like with the view count, a like count sent before its listener registered, and a page of records
    // with the likes: each listener hears its own answer once.
    void overlapsOfEveryKind() {
        QVERIFY(m_server.setFault("likehelper.php", "stall", 0, 1));
        Caller like(client(), UPDATED), views(client(), UPDATED), count(client(), UPDATED);
        Caller page(client(), LOADED, "json"), likes(client(), LOADED);
        like.send([](PhpUtility& c) { c.AddRemoveLike(3, true); });
        // Makes sure the like is the request being held before the others set off.
        QTRY_COMPARE(m_server.requestLog().size(), 1);
        views.send([](PhpUtility& c) { c.TrackVideoViews(3); });
        count.sendThenRegister([](PhpUtility& c) { c.GetVideoLikes(4); });
        page.send([](PhpUtility& c) { c.GetPosts(1); });
        likes.send([](PhpUtility& c) { c.GetLikes(); });
        // Four answers overtake the held one, in whatever order they arrive.
        QTRY_VERIFY(!views.heard.isEmpty() && !count.heard.isEmpty() && !page.heard.isEmpty() &&
                    !likes.heard.isEmpty());
        QVERIFY(like.heard.isEmpty());
        QVERIFY(m_server.clearFaults());
        QTRY_COMPARE(like.heard.size(), 1);

        QVERIFY(page.heard[0].startsWith("page:") && page.heard[0].size() > 5);
        // Accepts an answer without likes, or a list made up of vid entries with numbers.
        QVERIFY(QRegularExpression("^(data:|vid=\\d+(,vid=\\d+)*)$").match(likes.heard[0]).hasMatch());
        QVERIFY(views.heard[0].startsWith("data:"));
        QVERIFY(count.heard[0].startsWith("data:"));
        // Checked after the held answer has come too, so a listener that was also given someone
        // else's answer would show two entries.
        for (const auto* caller : {&like, &views, &count, &page, &likes})
            QCOMPARE(caller->heard.size(), 1);
    }

    void anAnswerForAClosedScreenReachesNobody() {
        QVERIFY(m_server.setFault("likehelper.php", "stall", 0, 1));
        // On the heap so that it can be destroyed while its request is still held and its listener
        // still registered.
        auto closed = std::make_unique<Caller>(client(), UPDATED);
        closed->send([](PhpUtility& c) { c.GetVideoLikes(1); });
        QTRY_COMPARE(m_server.requestLog().size(), 1);
        closed.reset();
        Caller next(client(), UPDATED);
        next.send([](PhpUtility& c) { c.GetVideoLikes(2); });
        QTRY_COMPARE(next.heard.size(), 1);
        // The closed caller cannot record anything, so the late answer is detected by its effect:
        // it replaces this planted document. It is planted after the second answer, which would
        // otherwise overwrite it.
        QDomDocument sentinel;
        sentinel.setContent(QString("<sentinel/>"));
        client().myXML = sentinel;
        QVERIFY(m_server.clearFaults());
        QTRY_VERIFY(client().myXML.documentElement().tagName() != "sentinel");
        QCOMPARE(next.heard.size(), 1);
    }

    // One fault costs one resend, 1 s later, with a new "ran" and the same form.
    void startUpRequestsAreSentAgainUntilAnswered_data() {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("line");
        const QList<std::tuple<QString, Operation, QString, QString>> requests{
            {"page", [](PhpUtility& c) { c.GetPosts(2); }, "wp-api-js.php", "json"},
            {"likes", [](PhpUtility& c) { c.GetLikes(); }, "likehelper.php", "xml"},
            {"app variables", [](PhpUtility& c) { c.GetAppVars(); }, "likehelper.php", "xml"}};
        const QList<std::pair<QString, QString>> faults{{"500", "Error caught: InternalServerError"},
                                                        {"drop", "Error caught: RemoteHostClosedError"},
                                                        {"stall", "Error caught: TimeoutError"},
                                                        {"malformed", "Could not parse the "}};
        // Crosses the three requests with the four faults into twelve rows. The text for a
        // malformed answer stops before the name of the format, so that it fits JSON and XML
        // alike.
        for (const auto& [name, operation, path, kind] : requests)
            for (const auto& [mode, line] : faults)
                QTest::addRow("%s, %s", qPrintable(name), qPrintable(mode))
                    << operation << path << kind << mode << line;
    }
    void startUpRequestsAreSentAgainUntilAnswered() {
        QFETCH(Operation, operation);
        QFETCH(QString, path);
        QFETCH(QString, kind);
        QFETCH(QString, mode);
        QFETCH(QString, line);
        // The network layer sends a dropped request once more by itself.
        QVERIFY(m_server.setFault(path, mode, 0, mode == "drop" ? 2 : 1));
        LogCapture log;
        Caller caller(client(), LOADED, kind);
        caller.send(operation);
        // A held request fails by itself only when the stall limit passes, and the clock may move
        // only once the server has the request.
        if (mode == "stall") {
            QTRY_COMPARE(requests(m_server).size(), 1);
            Ticker::instance().advance(NetworkAccess::STALL_MS);
        }
        QTRY_COMPARE(log.count(line), 1);
        QCOMPARE(log.lines().size(), 1);
        // Counted instead of assumed: a dropped request may be in the log twice by now, so the
        // resend is measured against this number.
        const int sent = requests(m_server).size();
        // Up to the last millisecond of the pause nothing may be open, newly logged or heard.
        Ticker::instance().advance(ResendDelay::FIRST_MS - 1);
        QCOMPARE(openRepliesOf(client()), 0);
        QCOMPARE(requests(m_server).size(), sent);
        QVERIFY(caller.heard.isEmpty());
        Ticker::instance().advance(1);
        QTRY_COMPARE(caller.heard.size(), 1);
        const auto logged = requests(m_server);
        QCOMPARE(logged.size(), sent + 1);
        // The first and the last request must carry the same form, so the resend repeats what was
        // asked.
        QCOMPARE(logged.last().fields(), logged.first().fields());
        QVERIFY(logged.last().ran != logged.first().ran || logged.first().ran == "0");
    }

    // With the server away, the pauses double from 1 s to at most 30 s, one log line each; the request
    // ends at the first answer.
    void resendsArePacedUntilTheServerComesBack() {
        QVERIFY(m_server.setFault("wp-api-js.php", "refuse"));
        LogCapture log;
        Caller page(client(), LOADED, "json");
        page.send([](PhpUtility& c) { c.GetPosts(1); });
        QTRY_COMPARE(log.count("Error caught: "), 1);
        // Doubling gives 1, 2, 4, 8 and 16 s; the next step would be 32 s and is held at 30 s from
        // then on.
        const QList<double> pauses{1000, 2000, 4000, 8000, 16000, 30000, 30000, 30000};
        // Before resend n the log holds n failures, and n + 1 after it. The failure has to be
        // awaited before the clock moves again, because the next pause starts from it.
        for (int resend = 1; resend <= pauses.size(); ++resend) {
            Ticker::instance().advance(pauses[resend - 1] - 1);
            QCOMPARE(openRepliesOf(client()), 0);
            QCOMPARE(log.count("Error caught: "), resend);
            Ticker::instance().advance(1);
            // Checked without a turn of the event loop: the resend leaves during advance itself.
            QCOMPARE(openRepliesOf(client()), 1);
            QTRY_COMPARE(log.count("Error caught: "), resend + 1);
        }
        // Eight resends and the first attempt make nine lines, so nothing else was logged on the
        // way.
        QCOMPARE(log.lines().size(), pauses.size() + 1);
        QVERIFY(page.heard.isEmpty());

        QVERIFY(m_server.clearFaults());
        m_server.clearLog();
        // The pause has reached its cap, so one step of this length is enough to bring on the next
        // resend.
        Ticker::instance().advance(ResendDelay::MAX_MS);
        QTRY_COMPARE(page.heard.size(), 1);
        // Ten more full pauses must bring no further request once an answer has come.
        Ticker::instance().advance(10 * ResendDelay::MAX_MS);
        QCOMPARE(openRepliesOf(client()), 0);
        QCOMPARE(requests(m_server).size(), 1);
        QCOMPARE(page.heard.size(), 1);
    }

    void aClientGoneSendsNothingMore() {
        QVERIFY(m_server.setFault("likehelper.php", "500"));
        LogCapture log;
        Caller likes(client(), LOADED);
        likes.send([](PhpUtility& c) { c.GetLikes(); });
        QTRY_COMPARE(log.count("Error caught: "), 1);
        // Destroyed during the pause, with a resend still due; the clock then passes the longest
        // pause to show that it was dropped.
        m_client.reset();
        Ticker::instance().advance(ResendDelay::MAX_MS);
        QCOMPARE(openRepliesOf(), 0);
        QCOMPARE(requests(m_server).size(), 1);
        m_client = std::make_unique<PhpUtility>();
    }

    void aRequestUnderWayEndsWithItsClient() {
        {
            Caller page(client(), LOADED, "json");
            page.send([](PhpUtility& c) { c.GetPosts(1); });
        }
        // The event loop has not turned since the request was sent, so the client is destroyed
        // with it still open.
        m_client.reset();
        // Replies may remain as children of the manager for a while, but none of them may still be
        // running.
        for (const QNetworkReply* reply : NetworkAccess::manager().findChildren<QNetworkReply*>())
            QVERIFY(reply->isFinished());
    }

    void aFailedLikeHelperRequestRaisesNothingAndIsNotSentAgain_data() {
        QTest::addColumn<QString>("mode");
        QTest::newRow("refused") << "refuse";
        QTest::newRow("not found") << "404";
        QTest::newRow("server error") << "500";
    }
    void aFailedLikeHelperRequestRaisesNothingAndIsNotSentAgain() {
        QFETCH(QString, mode);
        QVERIFY(m_server.setFault("likehelper.php", mode));
        LogCapture log;
        Caller caller(client(), UPDATED);
        caller.send([](PhpUtility& c) { c.GetVideoLikes(1); });
        QTRY_COMPARE(log.count("REQUEST FAILED: likehelper.php"), 1);
        QVERIFY(caller.heard.isEmpty());
        Ticker::instance().advance(ResendDelay::MAX_MS);
        QCOMPARE(openRepliesOf(client()), 0);
        // These failures are logged in other words than those of the start-up requests, whose text
        // would mean a resend.
        QCOMPARE(log.count("Error caught: "), 0);
        QVERIFY(caller.heard.isEmpty());

        // The same caller asks again once the server answers, and hears that answer alone.
        QVERIFY(m_server.clearFaults());
        // The handler has not run yet, so the caller is still registered and send registers it
        // once more. The answer must nevertheless be heard once.
        caller.send([](PhpUtility& c) { c.GetVideoLikes(1); });
        QTRY_COMPARE(caller.heard.size(), 1);
    }

    // Outside the start-up chain an answer that does not parse raises nothing and is not asked again.
    void answersThatDoNotParse_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("raised");
        QTest::newRow("half an XML answer") << "malformed" << false;
        QTest::newRow("empty XML answer") << "empty" << true;
    }
    void answersThatDoNotParse() {
        QFETCH(QString, mode);
        QFETCH(bool, raised);
        // A good answer first, so that the XML field holds something that the broken answer could
        // damage.
        Caller before(client(), UPDATED);
        before.send([](PhpUtility& c) { c.GetVideoLikes(1); });
        QTRY_COMPARE(before.heard.size(), 1);
        const QString xml = client().myXML.toString();

        QVERIFY(m_server.setFault("likehelper.php", mode));
        m_server.clearLog();
        LogCapture log;
        Caller caller(client(), UPDATED);
        caller.send([](PhpUtility& c) { c.GetVideoLikes(1); });
        if (raised) {
            // An empty answer is passed on like a valid one without content. The checks below
            // concern the broken answer alone.
            QTRY_COMPARE(caller.heard, QStringList{"data:"});
            return;
        }
        QTRY_COMPARE(log.count("Could not parse the XML: "), 1);
        Ticker::instance().advance(ResendDelay::MAX_MS);
        QCOMPARE(openRepliesOf(client()), 0);
        QVERIFY(caller.heard.isEmpty());
        // The broken answer must leave the previous result in place, character for character.
        QCOMPARE(client().myXML.toString(), xml);
        QCOMPARE(requests(m_server).size(), 1);
    }
};

// Runs the tests on a QCoreApplication, which provides the event loop without needing a display.
QTEST_GUILESS_MAIN(tst_PhpUtility)
#include "tst_PhpUtility.moc"
