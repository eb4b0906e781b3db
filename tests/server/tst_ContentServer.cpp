// The sample content server, started as its real executable on a free port and spoken to over HTTP.
#include "ContentServerFixture.h"
#include "TestPaths.h"

#include <QDomDocument>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace {

// What is left of a reply once fetch has finished with it. A status of 0 means that no HTTP status
// line came, which is how the tests recognise a cut connection.
struct Answer {
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    int status = 0;
    QByteArray body;
    QByteArray contentType;
    QByteArray contentRange;
    qint64 contentLength = -1;
    // How many times data was announced while waiting; throttleSendsInSteps uses it to tell a
    // paced transfer from a single burst.
    int readSteps = 0;
};

// Each post record must carry these keys, even where the value is empty.
const QStringList postKeys = {"id",      "title", "video_asset", "_thumbnail_id", "category",
                              "segment", "tags",  "date",        "featured",      "learn_more_link"};

// The result of an XML answer: the text of the root's child data, and its children's texts by name.
struct XmlResult {
    bool parsed = false;
    bool hasData = false;
    QString text;
    QStringList children;
};

// Turns a data element holding a vid element with the text 1004 into the child "vid=1004". When
// parsing fails or there is no data element, text and children stay empty, so a caller that must
// tell a broken answer from an empty one has to look at parsed or hasData.
XmlResult xmlResult(const QByteArray& body) {
    XmlResult result;
    QDomDocument document;
    // Depending on the Qt version, setContent returns a bool or a result object with an explicit
    // conversion; the cast suits both.
    result.parsed = static_cast<bool>(document.setContent(body));
    const QDomElement data = document.documentElement().firstChildElement("data");
    result.hasData = !data.isNull();
    result.text = data.text();
    for (QDomElement child = data.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        result.children << child.tagName() + "=" + child.text();
    }
    return result;
}

// Top-level MP4 box types in file order.
QStringList mp4Boxes(const QByteArray& file) {
    QStringList boxes;
    qsizetype at = 0;
    // A box starts with eight bytes: its length, which includes those eight, and its four-letter
    // type. Fewer bytes than that at the end are ignored.
    while (at + 8 <= file.size()) {
        const auto* p = reinterpret_cast<const uchar*>(file.constData() + at);
        // The length is big-endian: the bytes 0, 0, 0, 32 give 32, and the next box starts 32
        // bytes further on. They are read unsigned and widened before the shift, so that a high
        // byte of 128 or more does not spill into the sign.
        const quint32 size = (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | p[3];
        boxes << QString::fromLatin1(file.mid(at + 4, 4));
        // In MP4 a length of 0 means "to the end of the file" and 1 announces a longer length
        // field. The walk stops at both, with the type already listed; a step of 0 would otherwise
        // repeat for ever.
        if (size < 8) {
            break;
        }
        at += size;
    }
    return boxes;
}

} // namespace

class TestContentServer : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void taxonomyListsTheTaxonomies();
    void pagesHoldEveryRecordOnce();
    void pageRequestErrors_data();
    void pageRequestErrors();
    void likeHelperAnswers();
    void likesAndViewsSurviveARestart();
    void freshCataloguesAreTheSame();
    void sendMailStoresTheSixFields();
    void everyPictureIsServed();
    void everyVideoIsServedInThreeQualities();
    void rangeRequests_data();
    void rangeRequests();
    void pathsOutsideTheMediaFolderAreNotServed();
    void probeFollowsItsSwitch();
    void requestLogLines();
    void faultsThatAnswerWrongly_data();
    void faultsThatAnswerWrongly();
    void faultsThatCutTheConnection_data();
    void faultsThatCutTheConnection();
    void faultCountsPatternsAndClearing();
    void aFaultCanAskForAFormField();
    void controlChangesTheCatalogueAndTheAppVariables();
    void dropAfterCutsTheTransfer();
    void throttleSendsInSteps();
    void stallHoldsTheRequestUntilCleared();
    void stopEndsStalledAndIdleConnections();
    void controlRejectsBadFaults();

private:
    Answer fetch(QNetworkReply* reply);
    Answer get(const QString& url, const QByteArray& range = {});
    Answer post(const QString& endpoint, const QByteArray& form, ContentServerFixture* on = nullptr);
    QJsonArray json(const QString& endpointOrUrl, const QByteArray& form = {});
    QJsonArray allRecords();
    QNetworkRequest formRequest(const QString& endpoint, ContentServerFixture* on = nullptr) const;

    std::unique_ptr<ContentServerFixture> server_;
    std::unique_ptr<QNetworkAccessManager> network_;
    // Numbers the POST requests and goes into their query, so a test can find its own line in the
    // request log. It is not reset by init and runs on from test to test.
    int ran_ = 0;
};

// Qt Test calls this before each test and each data row, so likes, faults and log lines of one do
// not reach the next.
void TestContentServer::init() {
    server_ = std::make_unique<ContentServerFixture>();
    QVERIFY(server_->start());
    network_ = std::make_unique<QNetworkAccessManager>();
}

// The client goes first, closing its connections while the server is still there.
void TestContentServer::cleanup() {
    network_.reset();
    server_.reset();
}

// Waits in a local event loop until the reply has finished, then takes it over: the reply is
// scheduled for deletion, and the caller must not use it afterwards. A reply that has already
// finished is accepted too, as when a test held it open for a while.
Answer TestContentServer::fetch(QNetworkReply* reply) {
    Answer answer;
    // The lambda writes to a local variable, so the reply must have finished or been aborted
    // before this function returns.
    connect(reply, &QNetworkReply::readyRead, reply, [&answer, reply] {
        answer.body += reply->readAll();
        ++answer.readSteps;
    });
    QEventLoop loop;
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer guard; // only against a server that never answers, which is a failure anyway
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    guard.start(30000);
    // A finished reply will not signal again, and entering the loop for it would just wait out the
    // 30 seconds.
    if (!reply->isFinished()) {
        loop.exec();
    }
    if (!reply->isFinished()) {
        reply->abort();
        qWarning() << "no answer from" << reply->url();
    }
    // Picks up what no readyRead has handed over, which is the whole body if the reply finished
    // before this function was called.
    answer.body += reply->readAll();
    answer.error = reply->error();
    // Without a status line the attribute is invalid and becomes 0.
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.contentType = reply->rawHeader("Content-Type");
    answer.contentRange = reply->rawHeader("Content-Range");
    // This is the length the server announced, not the number of bytes that came.
    // dropAfterCutsTheTransfer depends on the difference.
    answer.contentLength = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    reply->deleteLater();
    return answer;
}

Answer TestContentServer::get(const QString& url, const QByteArray& range) {
    QNetworkRequest request{QUrl(url)};
    if (!range.isEmpty()) {
        request.setRawHeader("Range", range);
    }
    return fetch(network_->get(request));
}

// Only reads ran_; the caller raises it beforehand. Without a given fixture the request goes to
// the test's own server.
QNetworkRequest TestContentServer::formRequest(const QString& endpoint, ContentServerFixture* on) const {
    QNetworkRequest request{
        QUrl((on ? on : server_.get())->baseUrl() + endpoint + "?ran=" + QString::number(ran_))};
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    return request;
}

Answer TestContentServer::post(const QString& endpoint, const QByteArray& form, ContentServerFixture* on) {
    ++ran_;
    return fetch(network_->post(formRequest(endpoint, on), form));
}

// Sends a GET when there is no form and a POST otherwise. A wrong status or content type is logged
// and gives an empty array, so the caller sees it as missing entries rather than as an error.
QJsonArray TestContentServer::json(const QString& endpoint, const QByteArray& form) {
    const Answer answer = form.isEmpty() ? get(server_->baseUrl() + endpoint) : post(endpoint, form);
    if (answer.status != 200 || !answer.contentType.startsWith("application/json")) {
        qWarning() << endpoint << form << "answered" << answer.status << answer.contentType;
        return {};
    }
    return QJsonDocument::fromJson(answer.body).array();
}

// Four pages hold the whole catalogue: three of 100 records and one of 21.
QJsonArray TestContentServer::allRecords() {
    QJsonArray records;
    for (int page = 1; page <= 4; ++page) {
        for (const QJsonValue record : json("wp-api-js.php", "PageNum=" + QByteArray::number(page))) {
            records.append(record);
        }
    }
    return records;
}

// The answer is an array of four: the number of records, then three lists. The first list is
// checked for names and order, the second for picture addresses, and the third for its tags.
void TestContentServer::taxonomyListsTheTaxonomies() {
    const QJsonArray taxonomies = json("taxonomy-api.php");
    QCOMPARE(taxonomies.size(), 4);
    QCOMPARE(taxonomies[0].toInt(), 321);

    QStringList names;
    QList<int> blockIds;
    for (const QJsonValue entryValue : taxonomies[1].toArray()) {
        const QJsonObject entry = entryValue.toObject();
        const QString name = entry.value("name").toString();
        names << name;
        // The two placeholder names are left out before the order is checked. The expected ids
        // 107, 2, 37 are not sorted, so the order of the list itself is what counts.
        if (name != "Uncategorized" && name.toUpper() != "NONE") {
            blockIds << entry.value("id").toInt();
        }
    }
    QVERIFY(names.contains("Uncategorized"));
    QCOMPARE(blockIds.mid(0, 3), (QList<int>{107, 2, 37}));

    bool idAsText = false;
    for (const QJsonValue entryValue : taxonomies[2].toArray()) {
        const QJsonObject entry = entryValue.toObject();
        names << entry.value("name").toString();
        // At least one id in this list has to be a JSON string, while the ids of the tags below
        // must all be numbers.
        idAsText = idAsText || entry.value("id").isString();
        QVERIFY2(
            entry.value("segment_image").toString().startsWith(server_->baseUrl() + "wp-content/uploads/"),
            qPrintable(entry.value("segment_image").toString()));
    }
    QVERIFY(idAsText);
    // The names of both lists are gathered by now, so the "NONE" entry may come from either, in
    // any letter case.
    QVERIFY(std::any_of(names.begin(), names.end(), [](const QString& n) { return n.toUpper() == "NONE"; }));

    const QJsonArray tags = taxonomies[3].toArray();
    QVERIFY(tags.size() >= 5);
    for (const QJsonValue tagValue : tags) {
        const QJsonObject tag = tagValue.toObject();
        QVERIFY(tag.value("id").isDouble());
        QVERIFY(!tag.value("name").toString().isEmpty());
    }
}

void TestContentServer::pagesHoldEveryRecordOnce() {
    QList<qsizetype> pageSizes;
    for (int page = 1; page <= 5; ++page) {
        pageSizes << json("wp-api-js.php", "PageNum=" + QByteArray::number(page)).size();
    }
    // Together that makes 321, and page 5 lies past the end. The set of ids below must reach the
    // same number, which a record repeated on two pages would prevent.
    QCOMPARE(pageSizes, (QList<qsizetype>{100, 100, 100, 21, 0}));

    const QJsonArray records = allRecords();
    QSet<int> ids;
    int featured = 0;
    // The sample data must contain the awkward titles at least once each: one with an apostrophe,
    // one with an already escaped ampersand and one with a character beyond ASCII.
    bool apostrophe = false, entity = false, nonAscii = false;
    for (const QJsonValue value : records) {
        const QJsonObject record = value.toObject();
        for (const QString& key : postKeys) {
            QVERIFY2(record.contains(key), qPrintable(key));
        }
        ids.insert(record.value("id").toInt());
        featured += record.value("featured").toBool() ? 1 : 0;
        const QString title = record.value("title").toString();
        apostrophe = apostrophe || title.contains('\'');
        entity = entity || title.contains("&amp;");
        nonAscii =
            nonAscii || std::any_of(title.begin(), title.end(), [](QChar c) { return c.unicode() > 127; });
        // The asset is a bare file name; everyVideoIsServedInThreeQualities appends it directly to
        // the address of the video store.
        QVERIFY(!record.value("video_asset").toString().contains('/'));
        const QString link = record.value("learn_more_link").toString();
        QVERIFY(link.isEmpty() || link.startsWith(server_->baseUrl()));
    }
    QCOMPARE(ids.size(), 321);
    QVERIFY(featured > 5);
    QVERIFY(apostrophe && entity && nonAscii);
}

// A missing or non-numeric PageNum is a bad request, whereas the wrong method is refused as such,
// with 405.
void TestContentServer::pageRequestErrors_data() {
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("form");
    QTest::addColumn<int>("status");
    QTest::newRow("no PageNum") << QByteArray("POST") << QByteArray("page=1") << 400;
    QTest::newRow("PageNum not a number") << QByteArray("POST") << QByteArray("PageNum=one") << 400;
    QTest::newRow("GET") << QByteArray("GET") << QByteArray() << 405;
}

void TestContentServer::pageRequestErrors() {
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, form);
    QFETCH(int, status);
    const Answer answer =
        method == "GET" ? get(server_->baseUrl() + "wp-api-js.php") : post("wp-api-js.php", form);
    QCOMPARE(answer.status, status);
}

void TestContentServer::likeHelperAnswers() {
    // Keeps only the parsed body, so a failed request looks like an empty answer here. The error
    // cases at the end therefore call post themselves and look at the status.
    const auto ask = [this](const QByteArray& form) { return xmlResult(post("likehelper.php", form).body); };
    QCOMPARE(ask("ui=getappvars").children, QStringList{"path=" + server_->videoStoreUrl()});

    const QStringList trending = ask("ui=gettrending").children;
    QVERIFY(trending.size() >= 10 && trending.size() <= 14);
    QSet<int> known;
    for (const QJsonValue recordValue : allRecords()) {
        const QJsonObject record = recordValue.toObject();
        known.insert(record.value("id").toInt());
    }
    // Exactly one trending id must belong to no record. section('=', 1) takes the part after the
    // sign, so an item ending in "=1004" is looked up as 1004.
    const auto unknown = std::count_if(trending.begin(), trending.end(), [&known](const QString& item) {
        return !known.contains(item.section('=', 1).toInt());
    });
    QCOMPARE(unknown, 1);

    QCOMPARE(ask("ui=getlikes&UID=u1").children, QStringList());
    // Likes count once per user: u1 liking twice stays at 1, and u2 makes it 2. Taking a like back
    // twice likewise lowers the count only once, from 2 to 1.
    QCOMPARE(ask("ui=like&ID=1004&UID=u1").text, "1");
    QCOMPARE(ask("ui=like&ID=1004&UID=u1").text, "1");
    QCOMPARE(ask("ui=like&ID=1004&UID=u2").text, "2");
    QCOMPARE(ask("ui=like&ID=1010&UID=u1").text, "1");
    QCOMPARE(ask("ui=getlikes&UID=u1").children, (QStringList{"vid=1004", "vid=1010"}));
    QCOMPARE(ask("ui=getalllikes&ID=1004").text, "2");
    QCOMPARE(ask("ui=unlike&ID=1004&UID=u2").text, "1");
    QCOMPARE(ask("ui=unlike&ID=1004&UID=u2").text, "1");
    QCOMPARE(ask("ui=getalllikes&ID=1004").text, "1");
    QCOMPARE(ask("ui=getlikes&UID=").children, QStringList());

    // Views differ from likes in that each call counts, also from the same user, and each video
    // has its own total.
    QCOMPARE(ask("ui=trackviews&ID=1004&UID=u1").text, "1");
    QCOMPARE(ask("ui=trackviews&ID=1004&UID=u1").text, "2");
    QCOMPARE(ask("ui=trackviews&ID=1004&UID=u2").text, "3");
    QCOMPARE(ask("ui=trackviews&ID=1007&UID=u2").text, "1");

    QCOMPARE(post("likehelper.php", "ui=like&ID=abc&UID=u1").status, 400);
    QCOMPARE(post("likehelper.php", "ui=nothing").status, 400);
}

void TestContentServer::likesAndViewsSurviveARestart() {
    const auto ask = [this](const QByteArray& form) { return xmlResult(post("likehelper.php", form).body); };
    ask("ui=like&ID=1004&UID=u1");
    ask("ui=like&ID=1004&UID=u2");
    ask("ui=trackviews&ID=1004&UID=u1");
    ask("ui=trackviews&ID=1004&UID=u1");
    const QJsonArray pageBefore = json("wp-api-js.php", "PageNum=2");

    // Starting again with the same folder is what carries the stored data over.
    const QString dataDir = server_->dataDir();
    server_->stop();
    // The old client may still hold kept-alive connections to the process that has just stopped,
    // so the restarted server gets a new one.
    network_ = std::make_unique<QNetworkAccessManager>();
    QVERIFY(server_->start(dataDir));

    QCOMPARE(ask("ui=getlikes&UID=u1").children, QStringList{"vid=1004"});
    QCOMPARE(ask("ui=getalllikes&ID=1004").text, "2");
    // Two views from before the restart and this one make 3.
    QCOMPARE(ask("ui=trackviews&ID=1004&UID=u1").text, "3");
    QCOMPARE(json("wp-api-js.php", "PageNum=2").size(), pageBefore.size());
    QCOMPARE(json("wp-api-js.php", "PageNum=2").at(7).toObject().value("title"),
             pageBefore.at(7).toObject().value("title"));
}

// Two servers with separate data must give the same bytes, so tests may rely on fixed ids and
// titles. The base address differs between the two and is replaced by a common word before
// comparing.
void TestContentServer::freshCataloguesAreTheSame() {
    ContentServerFixture other;
    QVERIFY(other.start());
    const auto answers = [this](ContentServerFixture* server) {
        QByteArray all = get(server->baseUrl() + "taxonomy-api.php").body;
        for (const QByteArray form : {"PageNum=1", "PageNum=4"}) {
            all += post("wp-api-js.php", form, server).body;
        }
        all += post("likehelper.php", "ui=gettrending", server).body;
        return all.replace(server->baseUrl().toUtf8(), "BASE/");
    };
    const QByteArray first = answers(server_.get());
    // Without a minimum size, two servers that both answered nothing would count as equal.
    QVERIFY(first.size() > 10000);
    QCOMPARE(answers(&other), first);
}

// The form covers the decoding rules: a plus sign becomes a space, %2B a plus, %40 an at sign, %0A
// a line break and %26 an ampersand that does not end the field.
void TestContentServer::sendMailStoresTheSixFields() {
    const Answer answer =
        post("sendmail.php", "name=Ann+Lee&phone=%2B44+1234&country=UK&email=ann%40example.org"
                             "&subject=Hello&mssg=Two+lines%0Aof+text+%26+more");
    QCOMPARE(answer.status, 200);
    QCOMPARE(xmlResult(answer.body).text, "success");

    const QString connection = "mails";
    {
        // The database and the query live in an inner block because removeDatabase needs both
        // gone; otherwise Qt warns that the connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", connection);
        db.setDatabaseName(server_->dataDir() + "/content.sqlite");
        // The server is still running with this file, so the test opens it for reading only.
        db.setConnectOptions("QSQLITE_OPEN_READONLY");
        QVERIFY(db.open());
        QSqlQuery query("SELECT name, phone, country, email, subject, mssg FROM mails", db);
        QVERIFY(query.next());
        QStringList fields;
        for (int i = 0; i < 6; ++i) {
            fields << query.value(i).toString();
        }
        QCOMPARE(fields, (QStringList{"Ann Lee", "+44 1234", "UK", "ann@example.org", "Hello",
                                      "Two lines\nof text & more"}));
        // One request must store exactly one row.
        QVERIFY(!query.next());
    }
    QSqlDatabase::removeDatabase(connection);
}

void TestContentServer::everyPictureIsServed() {
    QStringList addresses;
    for (const QJsonValue recordValue : allRecords()) {
        const QJsonObject record = recordValue.toObject();
        addresses << server_->baseUrl() + "wp-content/uploads/" + record.value("_thumbnail_id").toString();
    }
    for (const QJsonValue segmentValue : json("taxonomy-api.php")[2].toArray()) {
        const QJsonObject segment = segmentValue.toObject();
        addresses << segment.value("segment_image").toString();
    }
    // Many records share a picture, so each address is fetched only once.
    addresses.removeDuplicates();
    QVERIFY(addresses.size() >= 20);

    // Collected over all pictures: the sample needs at least one wider and one narrower than 360
    // pixels, an upright one, a PNG with an alpha channel and a JPEG. One picture may satisfy
    // several of these.
    bool wide = false, narrow = false, tall = false, transparentPng = false, jpeg = false;
    for (const QString& address : addresses) {
        const Answer answer = get(address);
        QCOMPARE(answer.status, 200);
        QImage picture;
        QVERIFY2(picture.loadFromData(answer.body), qPrintable(address));
        wide = wide || picture.width() > 360;
        narrow = narrow || picture.width() < 360;
        tall = tall || picture.height() > picture.width();
        transparentPng = transparentPng || (answer.contentType == "image/png" && picture.hasAlphaChannel());
        jpeg = jpeg || answer.contentType == "image/jpeg";
    }
    QVERIFY(wide && narrow && tall && transparentPng && jpeg);
}

void TestContentServer::everyVideoIsServedInThreeQualities() {
    QStringList files;
    for (const QJsonValue recordValue : allRecords()) {
        const QJsonObject record = recordValue.toObject();
        files << record.value("video_asset").toString();
    }
    files.removeDuplicates();
    QVERIFY(files.size() >= 4);
    for (const QString& file : files) {
        for (const QString& suffix : QStringList{"", "_low", "_high"}) {
            // For clip1.mp4 this gives clip1.mp4, clip1_low.mp4 and clip1_high.mp4.
            const QString name = QString(file).replace(".mp4", suffix + ".mp4");
            const Answer answer = get(server_->videoStoreUrl() + name);
            QCOMPARE(answer.status, 200);
            QCOMPARE(answer.contentType, "video/mp4");
            const QStringList boxes = mp4Boxes(answer.body);
            // The index box moov has to come before the media data in mdat, so that playback can
            // begin before the whole file is loaded. A missing mdat fails as well, since its
            // position is then -1.
            QVERIFY2(boxes.value(0) == "ftyp" && boxes.indexOf("moov") >= 0 &&
                         boxes.indexOf("moov") < boxes.indexOf("mdat"),
                     qPrintable(name + ": " + boxes.join(' ')));
            // These are the MP4 names for H.264 video and AAC sound.
            QVERIFY(answer.body.contains("avc1") && answer.body.contains("mp4a"));
        }
    }
}

void TestContentServer::rangeRequests_data() {
    QTest::addColumn<QByteArray>("range");
    QTest::addColumn<int>("status");
    QTest::addColumn<qint64>("first");  // -1: the end of the file minus length
    QTest::addColumn<qint64>("length"); // -1: the whole file
    // Both ends of a byte range are included, so 100-199 is 100 bytes.
    QTest::newRow("middle") << QByteArray("bytes=100-199") << 206 << qint64(100) << qint64(100);
    QTest::newRow("open end") << QByteArray("bytes=1000-") << 206 << qint64(1000) << qint64(-1);
    QTest::newRow("suffix") << QByteArray("bytes=-10") << 206 << qint64(-1) << qint64(10);
    // The last two values are not used, because the test returns as soon as it has checked the 416
    // answer.
    QTest::newRow("past the end") << QByteArray("bytes=900000000-") << 416 << qint64(0) << qint64(0);
    // Several ranges in one request are answered with the complete file and status 200.
    QTest::newRow("several ranges") << QByteArray("bytes=0-1,5-6") << 200 << qint64(0) << qint64(-1);
}

void TestContentServer::rangeRequests() {
    QFETCH(QByteArray, range);
    QFETCH(int, status);
    QFETCH(qint64, first);
    QFETCH(qint64, length);
    const QString address = server_->videoStoreUrl() + "clip2_low.mp4";
    const QByteArray file = get(address).body;
    QVERIFY(file.size() > 10000);

    const Answer answer = get(address, range);
    QCOMPARE(answer.status, status);
    if (status == 416) {
        // A range that can't be met is answered with an asterisk in place of the range, followed
        // by the real size.
        QCOMPARE(answer.contentRange, "bytes */" + QByteArray::number(file.size()));
        return;
    }
    // Resolves the -1 marks against the real size. The suffix row gets first = size - 10, and the
    // open row gets length = size - 1000. No row has both marks, so each step can use the other
    // value.
    if (first < 0) {
        first = file.size() - length;
    }
    if (length < 0) {
        length = file.size() - first;
    }
    QCOMPARE(answer.body, file.mid(first, length));
    if (status == 206) {
        // The last position is included here too: first 100 and length 100 read "bytes 100-199/"
        // and the size.
        QCOMPARE(answer.contentRange, "bytes " + QByteArray::number(first) + "-" +
                                          QByteArray::number(first + length - 1) + "/" +
                                          QByteArray::number(file.size()));
    }
}

// The requests are written to a socket by hand, so that the dots and the %2E reach the server
// exactly as they stand here. The last target names the video folder itself, which must not be
// listed either.
void TestContentServer::pathsOutsideTheMediaFolderAreNotServed() {
    const QUrl base(server_->baseUrl());
    for (const QByteArray target :
         {"/wp-content/uploads/../../../content-server-media/video/clip1.mp4",
          "/wp-content/uploads/%2E%2E/video/clip1.mp4", "/video/../uploads/2024", "/video/"}) {
        QTcpSocket socket;
        socket.connectToHost(base.host(), static_cast<quint16>(base.port()));
        QVERIFY(socket.waitForConnected(5000));
        // "Connection: close" makes the server end the connection after its answer, which ends the
        // read loop below without waiting out its five seconds.
        socket.write("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
        QByteArray answer;
        while (socket.waitForReadyRead(5000)) {
            answer += socket.readAll();
        }
        QVERIFY2(answer.startsWith("HTTP/1.1 404"), target.constData());
    }
}

void TestContentServer::probeFollowsItsSwitch() {
    QCOMPARE(get(server_->probeUrl()).status, 200);
    QVERIFY(server_->setProbe(false));
    QCOMPARE(get(server_->probeUrl()).status, 503);
    QVERIFY(server_->setProbe(true));
    QCOMPARE(get(server_->probeUrl()).status, 200);
}

// A log line holds the method, the target, the form or "-", the status and the number of body
// bytes sent. The test reads the lines by position, so the order of its requests matters.
void TestContentServer::requestLogLines() {
    server_->clearLog();
    const Answer likes = post("likehelper.php", "ui=getlikes&UID=a%20b");
    const Answer picture =
        get(server_->baseUrl() + "wp-content/uploads/2024/05/thumb-small-01.jpg", "bytes=0-99");
    QCOMPARE(get(server_->baseUrl() + "nothing-here").status, 404);
    // A dropped request is logged with status 0 and 0 bytes. The client may repeat it by itself,
    // which is why the log is only required to have at least four lines.
    QVERIFY(server_->setFault("probe", "drop"));
    get(server_->probeUrl());

    const QStringList log = server_->requestLog();
    QVERIFY(log.size() >= 4);
    // The form is logged as it was sent, with %20 left undecoded.
    QCOMPARE(log[0], "POST /likehelper.php?ran=" + QString::number(ran_) + " ui=getlikes&UID=a%20b 200 " +
                         QString::number(likes.body.size()));
    // Range 0-99 was asked for, so 100 bytes are logged and not the size of the file.
    QCOMPARE(log[1], "GET /wp-content/uploads/2024/05/thumb-small-01.jpg - 206 100");
    QVERIFY(log[2].startsWith("GET /nothing-here - 404 "));
    QCOMPARE(log[3], "GET /probe - 0 0");
    QCOMPARE(picture.body.size(), 100);

    server_->clearLog();
    QCOMPARE(server_->requestLog(), QStringList());
}

void TestContentServer::faultsThatAnswerWrongly_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("endpoint");
    QTest::addColumn<int>("status");
    QTest::newRow("500") << "500"
                         << "likehelper.php" << 500;
    QTest::newRow("404") << "404"
                         << "wp-api-js.php" << 404;
    QTest::newRow("empty") << "empty"
                           << "likehelper.php" << 200;
    QTest::newRow("malformed XML") << "malformed"
                                   << "likehelper.php" << 200;
    QTest::newRow("malformed JSON") << "malformed"
                                    << "wp-api-js.php" << 200;
}

// The undisturbed answer is fetched first and serves twice: the malformed body must be a shorter
// beginning of it, and after clearing the fault the same bytes must come back.
void TestContentServer::faultsThatAnswerWrongly() {
    QFETCH(QString, mode);
    QFETCH(QString, endpoint);
    QFETCH(int, status);
    const QByteArray form = endpoint == "wp-api-js.php" ? "PageNum=1" : "ui=gettrending";
    const QByteArray good = post(endpoint, form).body;

    QVERIFY(server_->setFault(endpoint, mode));
    const Answer answer = post(endpoint, form);
    QCOMPARE(answer.status, status);
    if (mode == "empty") {
        QCOMPARE(answer.body, QByteArray());
    }
    if (mode == "malformed") {
        QVERIFY(!answer.body.isEmpty());
        QVERIFY(good.startsWith(answer.body) && answer.body.size() < good.size());
        if (endpoint == "wp-api-js.php") {
            // Being cut short is not enough: the rest must also fail to parse, as JSON for the
            // pages and as XML for the other endpoint.
            QJsonParseError error;
            QJsonDocument::fromJson(answer.body, &error);
            QVERIFY(error.error != QJsonParseError::NoError);
        } else {
            QVERIFY(!xmlResult(answer.body).parsed);
        }
    }
    QVERIFY(server_->clearFaults());
    QCOMPARE(post(endpoint, form).body, good);
}

void TestContentServer::faultsThatCutTheConnection_data() {
    QTest::addColumn<QString>("mode");
    QTest::newRow("refuse") << "refuse";
    QTest::newRow("drop") << "drop";
}

void TestContentServer::faultsThatCutTheConnection() {
    QFETCH(QString, mode);
    // Two counts: the client sends the request once more by itself when its connection closes unanswered.
    QVERIFY(server_->setFault("taxonomy-api.php", mode, 0, 2));
    // The first attempt and the client's own repeat use up both counts, so two log lines appear
    // and the next request is answered normally.
    const Answer answer = get(server_->baseUrl() + "taxonomy-api.php");
    QVERIFY(answer.error != QNetworkReply::NoError);
    QCOMPARE(answer.status, 0);
    QCOMPARE(answer.body, QByteArray());
    QCOMPARE(server_->requestLog().filter("GET /taxonomy-api.php - 0 0").size(), 2);

    QCOMPARE(get(server_->baseUrl() + "taxonomy-api.php").status, 200);
}

void TestContentServer::faultCountsPatternsAndClearing() {
    const QString thumb = server_->baseUrl() + "wp-content/uploads/2024/05/thumb-small-02.jpg";
    const QString segment = server_->baseUrl() + "wp-content/uploads/2024/04/segment-02.jpg";

    // The last argument is how many requests the fault applies to, so two fail and the third
    // succeeds.
    QVERIFY(server_->setFault("likehelper.php", "500", 0, 2));
    QList<int> statuses;
    for (int i = 0; i < 3; ++i) {
        statuses << post("likehelper.php", "ui=gettrending").status;
    }
    QCOMPARE(statuses, (QList<int>{500, 500, 200}));

    // The pattern matches folder 05 only: the thumbnail is in it, while the segment picture lies
    // in 04.
    QVERIFY(server_->setFault("wp-content/uploads/*/05/*", "404"));
    QCOMPARE(get(thumb).status, 404);
    QCOMPARE(get(segment).status, 200);

    QVERIFY(server_->setFault("/wp-content/", "500", 0, 1)); // newest wins, with or without the leading "/"
    QCOMPARE(get(thumb).status, 500);
    // The newer fault was good for one request; once it is spent, the older one without a count
    // applies again.
    QCOMPARE(get(thumb).status, 404);
    QCOMPARE(get(server_->probeUrl()).status, 200);

    // This pattern covers the probe as well, yet the control requests still get through, or
    // clearFaults could not succeed.
    QVERIFY(server_->setFault("*", "404"));
    QCOMPARE(get(server_->probeUrl()).status, 404);
    QVERIFY(server_->clearFaults());
    QCOMPARE(get(thumb).status, 200);
    QCOMPARE(get(server_->probeUrl()).status, 200);
}

// A request without the wanted field must neither fail nor use up the count. If the first one took
// it, the second would answer 200.
void TestContentServer::aFaultCanAskForAFormField() {
    QVERIFY(server_->setFault("likehelper.php", "500", 0, 1, "ui=getappvars"));
    QCOMPARE(post("likehelper.php", "ui=getlikes&UID=1").status, 200);
    QCOMPARE(post("likehelper.php", "ui=getappvars").status, 500);
    QCOMPARE(post("likehelper.php", "ui=getappvars").status, 200);
}

// The reported total and the records can be changed separately: here the total says a billion
// while page 1 is empty. The second call brings back the real total and the full page.
void TestContentServer::controlChangesTheCatalogueAndTheAppVariables() {
    const int size = json("taxonomy-api.php").at(0).toInt();
    QVERIFY(server_->setCatalogue("1e9", false));
    QCOMPARE(json("taxonomy-api.php").at(0).toDouble(), 1e9);
    QCOMPARE(json("wp-api-js.php", "PageNum=1"), QJsonArray());
    QVERIFY(server_->setCatalogue("", true));
    QCOMPARE(json("taxonomy-api.php").at(0).toInt(), size);
    QCOMPARE(json("wp-api-js.php", "PageNum=1").size(), 100);

    // The address is passed on as it is given; nothing has to answer there.
    QVERIFY(server_->setAppVarsStore("http://127.0.0.1:1/elsewhere/"));
    QCOMPARE(xmlResult(post("likehelper.php", "ui=getappvars").body).children,
             QStringList{"path=http://127.0.0.1:1/elsewhere/"});
    QVERIFY(server_->setAppVarsStore(""));
    QCOMPARE(xmlResult(post("likehelper.php", "ui=getappvars").body).children,
             QStringList{"path=" + server_->videoStoreUrl()});
}

// The limit counts the body bytes of each answer, not positions in the file. With a range starting
// at 5000 the client gets bytes 5000 to 5999, while the announced length still covers everything
// up to the end.
void TestContentServer::dropAfterCutsTheTransfer() {
    const QString address = server_->videoStoreUrl() + "clip1.mp4";
    const QByteArray file = get(address).body;
    QVERIFY(server_->setFault("video/clip1.mp4", "dropafter", 1000));

    // Not the reply's error: Qt 6.4 now and then finishes a reply whose connection closed early as if
    // it were complete.
    const Answer whole = get(address);
    QCOMPARE(whole.body, file.left(1000));
    QCOMPARE(whole.contentLength, file.size());

    const Answer part = get(address, "bytes=5000-");
    QCOMPARE(part.status, 206);
    QCOMPARE(part.body, file.mid(5000, 1000));
    QCOMPARE(part.contentLength, file.size() - 5000);
    // The log holds the bytes really sent, not the announced length.
    QVERIFY2(server_->requestLog().contains("GET /video/clip1.mp4 - 206 1000"),
             qPrintable(server_->requestLog().join(" | ")));
}

void TestContentServer::throttleSendsInSteps() {
    const QString address = server_->baseUrl() + "wp-content/uploads/2024/04/segment-01.jpg";
    const Answer full = get(address);
    // The size is also used as the rate per second, so the transfer takes about a second and each
    // tenth of it is more than 2000 bytes.
    QVERIFY(full.body.size() > 20000);
    QVERIFY(server_->setFault("wp-content/uploads/2024/04/segment-01.jpg", "throttle", full.body.size()));

    const Answer slow = get(address);
    QCOMPARE(slow.error, QNetworkReply::NoError);
    QCOMPARE(slow.body, full.body);
    // A second's worth, sent in ten steps; a client under load may read a few of them at once.
    QVERIFY2(slow.readSteps >= 3, qPrintable(QString::number(slow.readSteps)));
}

// The request is sent without fetch, which would block until the answer came. That is also why the
// counter is raised by hand.
void TestContentServer::stallHoldsTheRequestUntilCleared() {
    QVERIFY(server_->setFault("likehelper.php", "stall"));
    ++ran_;
    QNetworkReply* reply = network_->post(formRequest("likehelper.php"), "ui=getalllikes&ID=1004");
    const QString stalled =
        "POST /likehelper.php?ran=" + QString::number(ran_) + " ui=getalllikes&ID=1004 0 0";
    // Waiting here runs the event loop, which the client needs to send the request at all. The
    // stalled request is logged as soon as it is held, with 0 for status and bytes.
    QVERIFY(QTest::qWaitFor([&] { return server_->requestLog().contains(stalled); }, 10000));
    // The server still answers other requests meanwhile.
    QCOMPARE(get(server_->probeUrl()).status, 200);
    QVERIFY(!reply->isFinished());

    // Clearing closes the stalled connection unanswered; the client then sends the request once more.
    QVERIFY(server_->clearFaults());
    const Answer answer = fetch(reply);
    QCOMPARE(answer.error, QNetworkReply::NoError);
    QCOMPARE(xmlResult(answer.body).text, "0");
    const QStringList log = server_->requestLog();
    // One line comes from the stalled attempt and one from the repeat. The space after the id
    // keeps longer ids from matching.
    QCOMPARE(log.filter("ui=getalllikes&ID=1004 ").size(), 2);
    QVERIFY(log.last().endsWith(" 200 " + QString::number(answer.body.size())));
}

// Starts the executable itself instead of using the fixture, since the test has to watch how the
// process ends. The data folder is declared before the process and so is removed after it.
void TestContentServer::stopEndsStalledAndIdleConnections() {
    server_.reset();
    QTemporaryDir dataDir;
    QProcess process;
    process.setProgram(QString::fromUtf8(TestPaths::binDir) + "/zuv-content-server");
    const QString logPath = dataDir.path() + "/requests.log";
    // Port 0 lets the system choose a free one. The server then prints its base address as its
    // first line, which is read below.
    process.setArguments({"--port", "0", "--data", dataDir.path(), "--log", logPath});
    process.start();
    QVERIFY(process.waitForStarted());
    // Output can arrive in pieces, so this waits until a whole line is there.
    while (!process.canReadLine()) {
        QVERIFY(process.waitForReadyRead(10000));
    }
    const QString base = QString::fromUtf8(process.readLine()).trimmed();

    QCOMPARE(get(base + "probe").status, 200); // leaves a kept-alive connection
    // The fault is set over a plain socket, because the control methods belong to the fixture,
    // which is gone. The socket stays open and is one more idle connection when the server is told
    // to stop.
    QTcpSocket control;
    control.connectToHost("127.0.0.1", static_cast<quint16>(QUrl(base).port()));
    QVERIFY(control.waitForConnected(5000));
    const QByteArray form = "action=fault&pattern=video&mode=stall";
    control.write(
        "POST /__control HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
        "Content-Length: " +
        QByteArray::number(form.size()) + "\r\n\r\n" + form);
    QVERIFY(control.waitForReadyRead(5000));
    QVERIFY(control.readAll().startsWith("HTTP/1.1 200"));
    QNetworkReply* stalled = network_->get(QNetworkRequest(QUrl(base + "video/clip1.mp4")));
    // The server may only be told to stop once it really holds the request, and the log line shows
    // that. The file is opened anew for each look.
    QVERIFY(QTest::qWaitFor(
        [&] {
            QFile log(logPath);
            return log.open(QIODevice::ReadOnly) && log.readAll().contains("GET /video/clip1.mp4 - 0 0");
        },
        10000));

    // On Unix this sends SIGTERM. A normal exit with code 0 shows that the server shut itself down
    // and was not ended by the signal.
    process.terminate();
    // Idle keep-alive connections and the stalled request would otherwise hold the server for seconds.
    QVERIFY(process.waitForFinished(4000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    // The reply may have failed already during the wait; fetch copes with both cases.
    QVERIFY(fetch(stalled).error != QNetworkReply::NoError);
}

// Three faults the server must refuse: an unknown mode, a throttle of 0 bytes and a count of 0.
// Each expected warning is announced just before its call, and Qt Test fails the test if one does
// not come.
void TestContentServer::controlRejectsBadFaults() {
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("request \"/__control\""));
    QVERIFY(!server_->setFault("likehelper.php", "explode"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("request \"/__control\""));
    QVERIFY(!server_->setFault("likehelper.php", "throttle", 0));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("request \"/__control\""));
    QVERIFY(!server_->setFault("likehelper.php", "500", 0, 0));
    // None of the refused faults may have left anything behind.
    QCOMPARE(post("likehelper.php", "ui=gettrending").status, 200);
}

QTEST_MAIN(TestContentServer)
#include "tst_ContentServer.moc"
