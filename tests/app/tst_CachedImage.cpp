/*
 * Shows pictures in CachedImage views against a test content server and a worker that writes the
 * cache. SetImage takes a picture from the cache or downloads it, raises one completion event
 * later on, and a downloaded picture goes to the worker to be saved. The server counts requests
 * and can be told to fail on given addresses, which tells cache hits from downloads and gives the
 * number of tries. Cache files are written after the completion, so tests wait for the worker to
 * be idle before they look at them. Time-outs run on the Ticker's virtual clock, which tests
 * advance by hand.
 */
#include "ContentServerFixture.h"
#include "ImageWorkerFixture.h"
#include "LogCapture.h"
#include "Main.h"
#include "TestFiles.h"
#include "TestPaths.h"
#include "platform/BackgroundWork.h"
#include "platform/BitmapNode.h"
#include "platform/ImageDecoder.h"
#include "platform/Ticker.h"
#include "utilities/CachedImage.h"
#include "utilities/ImageCacheFolder.h"
#include "utilities/LoadedImageEvent.h"
#include "utilities/NetworkAccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>
#include <QUrl>
#include <algorithm>
#include <memory>

namespace {
const QString WIDE = "2024/05/thumb-wide-01.jpg";   // 1000 x 563
const QString SMALL = "2024/05/thumb-small-01.jpg"; // 300 x 169
const QString TALL = "2024/06/thumb-tall-01.jpg";   // 200 x 600
const QString CLEAR = "2024/06/thumb-clear-01.png"; // 640 x 360, transparent on the left
// 360 x 360 / 640 gives 202.5. The fallback keeps the half pixel, whereas downloaded pictures are
// cut to whole ones.
const QSizeF FALLBACK_SIZE(360, 202.5);             // no_image.png, 640 x 360, reduced

// Counts the completions of a view and checks that none comes during the call that asks for it.
struct Completions {
    int count = 0;
    // Must outlive this object, whose destructor still uses it.
    CachedImage& m_view;
    explicit Completions(CachedImage& view) : m_view(view) {
        view.addEventListener(LoadedImageEvent::LOADED_IMAGE_COMPLETE, this, [this](Event&) { ++count; });
    }
    // The listener writes to count through this object, so it has to go before the object does.
    // This is not a QObject whose end could be noticed.
    ~Completions() { m_view.removeEventListener(LoadedImageEvent::LOADED_IMAGE_COMPLETE, this); }
};
} // namespace

class tst_CachedImage : public QObject {
    Q_OBJECT
    std::unique_ptr<LogCapture> m_log;
    // Runs for the whole test class; init() clears its faults and its request log.
    ContentServerFixture m_server;

    // Counts since the last clearLog(), so tests clear the log between showings they want to tell
    // apart.
    int uploads(const QString& picture) const {
        return m_server.requestCount("GET /wp-content/uploads/" + picture);
    }
    std::unique_ptr<ImageWorkerFixture> m_images;

    // Counts failed tries by their two log lines, for cases where the server's request count can
    // differ from the number of tries.
    qsizetype failedTries() const {
        const QStringList lines = m_log->lines();
        return std::count_if(lines.begin(), lines.end(), [](const QString& line) {
            return line.startsWith("PICTURE NOT RECEIVED: ") || line.startsWith("PICTURE CUT SHORT: ");
        });
    }

    // Shows s in view and waits for its one completion.
    bool show(CachedImage& view, const QString& s) {
        Completions completions(view);
        view.SetImage(s);
        // A completion during SetImage itself is a failure: callers may rely on hearing it later,
        // from the event loop.
        if (completions.count != 0)
            return false;
        if (!QTest::qWaitFor([&] { return completions.count > 0; }, 10000))
            return false;
        // One more round of events gives a wrongly repeated completion the chance to be counted.
        QCoreApplication::processEvents();
        return completions.count == 1;
    }

    // Without a picture this gives an empty image, so a size comparison fails instead of following
    // a null pointer.
    QImage shownImage(const CachedImage& view) const {
        return view.picture() ? view.picture()->image() : QImage();
    }

private slots:
    void initTestCase() {
        // From here on the ticker's time moves when a test advances it, so a slow machine cannot
        // set off a stall time-out.
        Ticker::instance().useVirtualTime();
        QVERIFY(m_server.start());
    }

    void init() {
        m_log.reset(); // before the next one takes over the log
        m_log = std::make_unique<LogCapture>();
        m_server.clearFaults();
        m_server.clearLog();
        // The request counts in the tests hold only if no picture is in the cache at the start.
        m_images = std::make_unique<ImageWorkerFixture>();
    }

    // Takes the worker fixture down while this test's log capture is still in place.
    void cleanup() { m_images.reset(); }

    void aPictureIsShownAndCachedAtMost360Wide_data() {
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QSizeF>("shown");
        QTest::addColumn<QSize>("cached");
        // 563 x 360 / 1000 is 202.68, and the fraction is dropped, not rounded up to 203.
        QTest::newRow("wide: decoded reduced, height cut to whole pixels")
            << WIDE << QSizeF(360, 202) << QSize(360, 202);
        QTest::newRow("narrower than 360: as it is") << SMALL << QSizeF(300, 169) << QSize(300, 169);
        // The limit applies to the width alone, so a height of 600 stays.
        QTest::newRow("tall and narrow: not reduced") << TALL << QSizeF(200, 600) << QSize(200, 600);
    }
    void aPictureIsShownAndCachedAtMost360Wide() {
        QFETCH(QString, picture);
        QFETCH(QSizeF, shown);
        QFETCH(QSize, cached);

        CachedImage view;
        QVERIFY(show(view, m_server.uploadUrl(picture)));
        QCOMPARE(view.cacheKey, ImageCacheFolder::keyOf(picture));
        QCOMPARE(QSizeF(view.width(), view.height()), shown);
        QCOMPARE(uploads(picture), 1);

        // The picture is shown before its file is written; without the wait the reader could find
        // no file.
        QVERIFY(m_images->waitUntilIdle());
        const QString file = m_images->cacheFile(view.cacheKey);
        QImageReader reader(file);
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        QCOMPARE(reader.size(), cached);

        // The second showing comes from the cache: no request, nothing queued for the worker.
        m_server.clearLog();
        CachedImage again;
        QVERIFY(show(again, m_server.uploadUrl(picture)));
        QCOMPARE(QSizeF(again.width(), again.height()), QSizeF(cached.width(), cached.height()));
        QVERIFY(m_server.requestLog().isEmpty());
        QVERIFY(!m_images->main().WORKER_WORKING);
        // The log covers both showings, so a count of one means the second did not save the
        // picture again.
        QCOMPARE(m_log->lines().count("WORKER SAVING: " + view.cacheKey), 1);
    }

    void addressesSharingTheirLastThreePartsShareTheCachedPicture() {
        CachedImage view;
        QVERIFY(show(view, m_server.uploadUrl(SMALL)));
        QVERIFY(m_images->waitUntilIdle());
        m_server.clearLog();

        CachedImage other;
        // The path ahead of year, month and file name differs, but the key is made from those last
        // three parts, so the stored copy is found.
        QVERIFY(show(other, m_server.baseUrl() + "elsewhere/" + SMALL));
        QVERIFY(m_server.requestLog().isEmpty());
        QCOMPARE(shownImage(other).size(), QSize(300, 169));
    }

    void transparentPartsShowTransparentThenComeBackWhiteFromTheCache() {
        CachedImage view;
        QVERIFY(show(view, m_server.uploadUrl(CLEAR)));
        // The point lies in the transparent left part and is used for all three checks of this
        // test.
        QCOMPARE(qAlpha(shownImage(view).pixel(0, 100)), 0);

        QVERIFY(m_images->waitUntilIdle());
        const QImage stored(m_images->cacheFile(view.cacheKey));
        QCOMPARE(stored.size(), QSize(360, 202));
        QCOMPARE(QImageReader(m_images->cacheFile(view.cacheKey)).format(), QByteArray("png"));
        // The stored copy is laid on white, so the transparency is gone from the file, although it
        // is still a PNG.
        QCOMPARE(stored.convertToFormat(QImage::Format_ARGB32).pixel(0, 100), qRgba(255, 255, 255, 255));

        CachedImage again;
        QVERIFY(show(again, m_server.uploadUrl(CLEAR)));
        // Same address and same point as in the first showing, but now read from the file, so it
        // is opaque.
        QCOMPARE(qAlpha(shownImage(again).pixel(0, 100)), 255);
    }

    void aFailingPictureIsTriedSevenTimesThenTheFallbackIsShownAndNotCached_data() {
        QTest::addColumn<QString>("mode");
        QTest::newRow("server error") << "500";
        QTest::newRow("not found") << "404";
        QTest::newRow("empty answer, no picture") << "empty";
    }
    void aFailingPictureIsTriedSevenTimesThenTheFallbackIsShownAndNotCached() {
        QFETCH(QString, mode);
        QVERIFY(m_server.setFault("wp-content/uploads/" + WIDE, mode));
        CachedImage view;
        QVERIFY(show(view, m_server.uploadUrl(WIDE)));
        QCOMPARE(uploads(WIDE), 7);
        QCOMPARE(m_log->lines().count("Loader TIMED OUT!!!! - LOADING BLANK IMAGE"), 1);
        QCOMPARE(QSizeF(view.width(), view.height()), FALLBACK_SIZE);
        // The fallback must leave no trace on the way to the cache: no work under way, nothing
        // waiting and no file. Stored under this key, it would be taken for the real picture at
        // the next showing, and the server would not be asked again.
        QVERIFY(!m_images->main().WORKER_WORKING);
        QVERIFY(m_images->main().bitmapsToEncode.isEmpty());
        QVERIFY(!QFileInfo::exists(m_images->cacheFile(view.cacheKey)));
    }

    void aReusedViewThatFellBackTurnsToTheFallbackAtTheFirstFailure() {
        // Names a folder, so the fault applies to both the wide and the small picture, which lie
        // in it.
        QVERIFY(m_server.setFault("wp-content/uploads/2024/05/", "500"));
        CachedImage view;
        QVERIFY(show(view, m_server.uploadUrl(WIDE)));
        QCOMPARE(uploads(WIDE), 7);

        // Empties the view but does not make it forget that it fell back, so the next address gets
        // one try instead of seven.
        view.DestroyBitmap();
        QCOMPARE(view.numChildren(), 0);
        QVERIFY(show(view, m_server.uploadUrl(SMALL)));
        QCOMPARE(uploads(SMALL), 1);
        QCOMPARE(QSizeF(view.width(), view.height()), FALLBACK_SIZE);

        // A picture that can be had is still shown, and cached.
        m_server.clearFaults();
        view.DestroyBitmap();
        QVERIFY(show(view, m_server.uploadUrl(TALL)));
        QCOMPARE(shownImage(view).size(), QSize(200, 600));
        QVERIFY(m_images->waitUntilIdle());
        QVERIFY(QFileInfo(m_images->cacheFile(view.cacheKey)).isFile());

        // The shortened tries belong to the view that fell back. A new view has its full seven,
        // even for an address that has just failed elsewhere.
        CachedImage fresh;
        QVERIFY(m_server.setFault("wp-content/uploads/2024/05/", "500"));
        // The small picture was already requested once above, which would spoil the count of
        // seven.
        m_server.clearLog();
        QVERIFY(show(fresh, m_server.uploadUrl(SMALL)));
        QCOMPARE(uploads(SMALL), 7);
    }

    // A read ahead asks the server nothing and shows nothing; the showing of its address then takes
    // what it read, whether the read is still under way or done, and any other address is shown as
    // ever. An address with no stored copy is downloaded when it is shown.
    void aReadAheadIsTakenByTheShowingOfItsAddress_data() {
        QTest::addColumn<bool>("cached");
        QTest::addColumn<bool>("readDone");
        QTest::addColumn<QString>("shownPicture");
        QTest::newRow("shown at once") << true << false << SMALL;
        QTest::newRow("shown once the read is done") << true << true << SMALL;
        QTest::newRow("another address shown") << true << true << TALL;
        QTest::newRow("no stored copy") << false << false << SMALL;
    }
    void aReadAheadIsTakenByTheShowingOfItsAddress() {
        QFETCH(bool, cached);
        QFETCH(bool, readDone);
        QFETCH(QString, shownPicture);
        // Fills the cache through ordinary showings, then clears the log so that the downloads
        // made here are not counted below.
        if (cached) {
            for (const QString& picture : {SMALL, TALL}) {
                CachedImage first;
                QVERIFY(show(first, m_server.uploadUrl(picture)));
            }
            QVERIFY(m_images->waitUntilIdle());
            m_server.clearLog();
        }

        CachedImage view;
        Completions completions(view);
        view.ReadAhead(m_server.uploadUrl(SMALL));
        // First the background read has to finish, then its result has to reach this thread
        // through the event loop. Without this step the showing meets a read that may still be
        // running.
        if (readDone) {
            BackgroundWork::waitForDone(BackgroundWork::Lane::Ahead);
            QCoreApplication::processEvents();
        }
        QVERIFY(view.picture() == nullptr);
        QCOMPARE(completions.count, 0);
        QVERIFY(show(view, m_server.uploadUrl(shownPicture)));
        QCOMPARE(view.cacheKey, ImageCacheFolder::keyOf(shownPicture));
        QCOMPARE(shownImage(view).size(), shownPicture == SMALL ? QSize(300, 169) : QSize(200, 600));
        // With a stored copy there is no request at all. Without one there is a single request,
        // made by the showing, as the read ahead does not download.
        QCOMPARE(uploads(SMALL), cached ? 0 : 1);
        QCOMPARE(uploads(TALL), 0);
    }

    // A cache file that does not decode whole (damaged, or cut short on disk) is deleted and fetched
    // again, which writes a whole copy.
    void aCacheFileThatDoesNotDecodeWholeIsReplacedByADownload_data() {
        QTest::addColumn<bool>("cutShort");
        QTest::addColumn<bool>("readAhead");
        QTest::newRow("not a picture") << false << false;
        QTest::newRow("first half of a real copy") << true << false;
        QTest::newRow("not a picture, read ahead") << false << true;
        QTest::newRow("first half of a real copy, read ahead") << true << true;
    }
    void aCacheFileThatDoesNotDecodeWholeIsReplacedByADownload() {
        QFETCH(bool, cutShort);
        QFETCH(bool, readAhead);
        // The key depends on the address alone, so the file's place is known before anything has
        // been shown.
        const QString file = m_images->cacheFile(ImageCacheFolder::keyOf(WIDE));
        if (cutShort) {
            CachedImage first;
            QVERIFY(show(first, m_server.uploadUrl(WIDE)));
            QVERIFY(m_images->waitUntilIdle());
            const QByteArray whole = contentOf(file);
            // The first half still begins like a proper JPEG, so the cut comes to light only when
            // the file is decoded to its end.
            put(file, whole.left(whole.size() / 2));
            m_server.clearLog();
        } else {
            // Opens with real JPEG marker bytes and goes on with plain text, so a look at the
            // first bytes would not reject it.
            put(file, "\xff\xd8\xff\xe0 cut short");
        }

        CachedImage view;
        if (readAhead)
            view.ReadAhead(m_server.uploadUrl(WIDE));
        QVERIFY(show(view, m_server.uploadUrl(WIDE)));
        QCOMPARE(uploads(WIDE), 1);
        QCOMPARE(shownImage(view).size(), QSize(360, 202));
        // One line in the read-ahead rows too: the damage is found and reported once, not by the
        // read and again by the showing.
        QCOMPARE(m_log->lines().count("CACHE FILE UNREADABLE: " + view.cacheKey), 1);
        QVERIFY(m_images->waitUntilIdle());
        // Decodes the new file in full, since its mere presence would not show that the damaged
        // one was replaced.
        QCOMPARE(ImageDecoder::decode(contentOf(file)).size(), QSize(360, 202));
    }

    // A picture that arrives cut short is a failed try, never shown or cached damaged.
    void aPictureCutShortIsAFailedTry_data() {
        QTest::addColumn<QString>("fault");
        QTest::newRow("connection closed before the announced size") << "dropafter";
        QTest::newRow("the file itself cut short") << "malformed";
    }
    void aPictureCutShortIsAFailedTry() {
        QFETCH(QString, fault);
        QVERIFY(m_server.setFault("wp-content/uploads/" + WIDE, fault, 5000));
        CachedImage view;
        QVERIFY(show(view, m_server.uploadUrl(WIDE)));
        // Qt itself may send a GET again when a connection closes before the answer's status line: the
        // server then counts more requests than the view made tries, which each log their cut.
        const bool dropped = fault == "dropafter";
        QCOMPARE(dropped ? failedTries() : uploads(WIDE), CachedImage::TRIES);
        QCOMPARE(QSizeF(view.width(), view.height()), FALLBACK_SIZE);
        // Waits first, so that a damaged picture wrongly handed to the worker would have reached
        // the disk before the check.
        QVERIFY(m_images->waitUntilIdle());
        QVERIFY(!QFileInfo::exists(m_images->cacheFile(view.cacheKey)));
    }

    // A picture address from the server that is not on the web is never opened: every try fails and the
    // fallback shows; nothing is cached.
    void anAddressOffTheWebIsNeverOpened_data() {
        QTest::addColumn<QString>("address");
        QTest::newRow("file") << QUrl::fromLocalFile(QString(TestPaths::binDir) +
                                                     "/content-server-media/uploads/" + WIDE)
                                     .toString();
        QTest::newRow("qrc") << "qrc:/uploads/a.png";
        QTest::newRow("data") << "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlE"
                                 "QVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==";
    }
    void anAddressOffTheWebIsNeverOpened() {
        QFETCH(QString, address);
        CachedImage view;
        QVERIFY(show(view, address));
        QCOMPARE(QSizeF(view.width(), view.height()), FALLBACK_SIZE);
        // Each refusal uses up a try and logs a line, so the view goes through the same number of
        // tries as for a failed download before it falls back.
        QCOMPARE(m_log->count("NOT A WEB ADDRESS, NOT OPENED: "), CachedImage::TRIES);
        QVERIFY(m_images->waitUntilIdle());
        QVERIFY(!QFileInfo::exists(m_images->cacheFile(view.cacheKey)));
    }

    void aTransferThatStallsCountsAsAFailedTry() {
        QVERIFY(m_server.setFault("wp-content/uploads/" + WIDE, "stall"));
        CachedImage view;
        Completions completions(view);
        view.SetImage(m_server.uploadUrl(WIDE));
        for (int tries = 1; tries <= CachedImage::TRIES; ++tries) {
            // The clock may move only once this try's request has reached the server. Advanced
            // sooner, the time could pass before the try has begun.
            QTRY_COMPARE(uploads(WIDE), tries);
            // Stops one millisecond short of the limit, where the current try must still be alive:
            // in the first round no time-out has been logged yet, in the second just one.
            Ticker::instance().advance(NetworkAccess::STALL_MS - 1);
            QCOMPARE(m_log->lines().count("PICTURE NOT RECEIVED: " + m_server.uploadUrl(WIDE) +
                                          ": nothing received for 30 s"),
                     tries - 1);
            // The last millisecond ends the try, and the next one starts, which the top of the
            // loop waits for.
            Ticker::instance().advance(1);
        }
        QTRY_COMPARE(completions.count, 1);
        QCOMPARE(uploads(WIDE), CachedImage::TRIES);
        QCOMPARE(QSizeF(view.width(), view.height()), FALLBACK_SIZE);
    }

    void aSlowTransferThatKeepsSendingIsNotCut() {
        QVERIFY(m_server.setFault("wp-content/uploads/" + WIDE, "throttle", 30000));
        CachedImage view;
        Completions completions(view);
        view.SetImage(m_server.uploadUrl(WIDE));
        QList<QNetworkReply*> replies;
        // Replies are children of the manager that made them, so the one under way can be found
        // there without help from the view. The assignment is repeated until the list is no longer
        // empty.
        QTRY_VERIFY(!(replies = NetworkAccess::manager().findChildren<QNetworkReply*>()).isEmpty());
        int reports = 0;
        connect(replies.first(), &QNetworkReply::downloadProgress, this, [&reports] { ++reports; });
        // Between two reports of data, the clock moves on by almost the whole time-out.
        int seen = 0;
        double quiet = 0;
        while (completions.count == 0) {
            // Waits for fresh data, or the end, before each step of the clock. Two steps without
            // data between them would add up to more than the limit and cut the transfer rightly.
            QVERIFY(QTest::qWaitFor([&] { return reports > seen || completions.count > 0; }, 10000));
            seen = reports;
            Ticker::instance().advance(NetworkAccess::STALL_MS - 1);
            quiet += NetworkAccess::STALL_MS - 1;
        }
        // Shows that the transfer lasted beyond the limit as a whole, so the time must be counted
        // from the last data, not from the start. At 30 s, two steps make 59998 ms, which is too
        // little, and three make 89997.
        QVERIFY(quiet > 2 * NetworkAccess::STALL_MS);
        QCOMPARE(uploads(WIDE), 1);
        QCOMPARE(shownImage(view).size(), QSize(360, 202));
    }

    void aViewGoneMidTransferLeavesNoRequestBehind() {
        QVERIFY(m_server.setFault("wp-content/uploads/" + WIDE, "stall"));
        const auto liveRequests = [] {
            return NetworkAccess::manager().findChildren<QNetworkReply*>().size();
        };
        // Compared with the count from before, since replies of earlier tests may still hang on
        // the shared manager.
        const qsizetype before = liveRequests();
        {
            CachedImage view;
            view.SetImage(m_server.uploadUrl(WIDE));
            // The request must have reached the server before the view goes, or there would be no
            // transfer to break off.
            QTRY_COMPARE(uploads(WIDE), 1);
        }
        // Objects given to deleteLater() go when their deferred delete event is handled, which
        // needs a return to the event loop. Sending these events directly makes the count below
        // exact.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(liveRequests(), before);
    }

    void theCompletionRisesThroughTheDisplayTree() {
        DisplayNode tile;
        auto* view = new CachedImage();
        tile.addChild(view);
        int heard = 0;
        // Listens on the parent, while show() listens on the view itself, so a single event has to
        // be heard at both levels, and once at each.
        tile.addEventListener(LoadedImageEvent::LOADED_IMAGE_COMPLETE, this, [&heard](Event&) { ++heard; });
        QVERIFY(show(*view, m_server.uploadUrl(SMALL)));
        QCOMPARE(heard, 1);
    }
};

QTEST_MAIN(tst_CachedImage)
#include "tst_CachedImage.moc"
