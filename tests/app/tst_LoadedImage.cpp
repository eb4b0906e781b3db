#include "ContentServerFixture.h"
#include "LogCapture.h"
#include "platform/BitmapNode.h"
#include "platform/Ticker.h"
#include "utilities/LoadedImage.h"
#include "utilities/LoadedImageEvent.h"
#include "utilities/NetworkAccess.h"

#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <memory>

namespace {
const QString HD = "2024/06/thumb-hd-01.jpg"; // 1280 x 720
const QSize FALLBACK_SIZE(640, 360);          // no_image.png

struct Heard {
    int complete = 0;
    int progress = 0;
    int timeout = 0;
    int transferred = 0;
    int transferredBeforeComplete = 0;
    explicit Heard(LoadedImage& view) {
        view.addEventListener(LoadedImageEvent::TRANSFER_COMPLETE, this, [this](Event&) {
            ++transferred;
            transferredBeforeComplete += complete == 0;
        });
        view.addEventListener(LoadedImageEvent::LOADED_IMAGE_COMPLETE, this, [this](Event&) { ++complete; });
        view.addEventListener(LoadedImageEvent::SHOW_PROGRESS, this, [this](Event&) { ++progress; });
        view.addEventListener(LoadedImageEvent::LOADER_TIMEOUT, this, [this](Event&) { ++timeout; });
    }
};
} // namespace

class tst_LoadedImage : public QObject {
    Q_OBJECT
    std::unique_ptr<LogCapture> m_log;
    ContentServerFixture m_server;

    int uploads(const QString& picture) const {
        return m_server.requestCount("GET /wp-content/uploads/" + picture);
    }

private slots:
    void initTestCase() {
        Ticker::instance().useVirtualTime();
        QVERIFY(m_server.start());
    }

    void init() {
        m_log.reset(); // before the next one takes over the log
        m_log = std::make_unique<LogCapture>();
        m_server.clearFaults();
        m_server.clearLog();
    }

    void aPictureIsShownAtItsNaturalSize() {
        LoadedImage view;
        Heard heard(view);
        view.loadImage(m_server.uploadUrl(HD));
        QCOMPARE(heard.complete + heard.progress, 0); // nothing during the call
        QTRY_COMPARE(heard.complete, 1);
        QCOMPARE(view.origW, 1280);
        QCOMPARE(view.origH, 720);
        QCOMPARE(view.image->image().size(), QSize(1280, 720));
        QCOMPARE(QSizeF(view.width(), view.height()), QSizeF(1280, 720));
        QVERIFY(heard.progress > 0);
        QCOMPARE(heard.transferred, 1);
        QCOMPARE(heard.transferredBeforeComplete, 1);
        QCOMPARE(view.Perc, 100);
        QCOMPARE(view.AbortCnt, 0);

        view.DestroyBitmap();
        QVERIFY(view.image->image().isNull());
        QCOMPARE(view.image->parentNode(), &view);
    }

    void aPictureFromAFileIsShown_data() {
        QTest::addColumn<bool>("asUrl");
        QTest::newRow("file address") << true;
        QTest::newRow("path") << false;
    }
    void aPictureFromAFileIsShown() {
        QFETCH(bool, asUrl);
        QTemporaryDir thumbs;
        const QString file = thumbs.filePath("thumb-small-01.png");
        QImage picture(300, 169, QImage::Format_RGB32);
        picture.fill(Qt::magenta);
        QVERIFY(picture.save(file));

        LoadedImage view;
        Heard heard(view);
        view.loadImage(asUrl ? QUrl::fromLocalFile(file).toString() : file);
        QTRY_COMPARE(heard.complete, 1);
        QCOMPARE(QSize(view.origW, view.origH), QSize(300, 169));
        QCOMPARE(view.image->image().pixel(3, 3), qRgb(255, 0, 255));
        QCOMPARE(heard.transferred, 0);
    }

    void aStalledPictureEndsOnTheFallbackAfterSixTriesOfThreeSeconds() {
        QVERIFY(m_server.setFault("wp-content/uploads/", "stall"));
        LoadedImage view;
        Heard heard(view);
        view.loadImage(m_server.uploadUrl(HD));
        QTRY_COMPARE(uploads(HD), 1);

        Ticker::instance().advance(2999);
        QCOMPARE(view.AbortCnt, 0);
        Ticker::instance().advance(1);
        QCOMPARE(view.AbortCnt, 1);
        QTRY_COMPARE(uploads(HD), 2); // asked again
        for (int tries = 2; tries <= 5; ++tries) {
            Ticker::instance().advance(3000);
            QCOMPARE(view.AbortCnt, tries);
            QTRY_COMPARE(uploads(HD), tries + 1);
        }
        QCOMPARE(heard.timeout, 0);
        Ticker::instance().advance(3000); // 18 s after the first try began
        QCOMPARE(view.AbortCnt, 6);
        QCOMPARE(heard.timeout, 1);
        QCOMPARE(m_log->lines().count("Loader TIMED OUT!!!! - LOADING BLANK IMAGE"), 1);

        QTRY_COMPARE(heard.complete, 1);
        QCOMPARE(QSize(view.origW, view.origH), FALLBACK_SIZE);
        QCOMPARE(uploads(HD), 6);
        Ticker::instance().advance(10000); // the fallback's own time-out was stopped
        QCOMPARE(heard.timeout, 1);
        QCOMPARE(heard.complete, 1);
    }

    // A failed try, a picture cut short among them, is only logged and waits for its time-out. Only a
    // body that came whole ends its transfer, though it is no picture.
    void aFailedTransferWaitsForItsTimeOut_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("transferred");
        QTest::newRow("server error") << "500" << 0;
        QTest::newRow("connection closed before the announced size") << "dropafter" << 0;
        QTest::newRow("the file itself cut short") << "malformed" << 1;
    }
    void aFailedTransferWaitsForItsTimeOut() {
        QFETCH(QString, fault);
        QFETCH(int, transferred);
        QVERIFY(m_server.setFault("wp-content/uploads/", fault, 5000));
        LoadedImage view;
        Heard heard(view);
        view.loadImage(m_server.uploadUrl(HD));
        QTRY_VERIFY(m_log->count("infoIOErrorEvent ") > 0);
        QCOMPARE(uploads(HD), 1);
        QCOMPARE(view.AbortCnt, 0);
        QCOMPARE(heard.complete, 0);
        QCOMPARE(heard.transferred, transferred);

        m_server.clearFaults();
        Ticker::instance().advance(3000);
        QCOMPARE(view.AbortCnt, 1);
        QTRY_COMPARE(heard.complete, 1);
        QCOMPARE(uploads(HD), 2);
        QCOMPARE(view.origW, 1280);
        QCOMPARE(heard.timeout, 0);
        QCOMPARE(heard.transferred, transferred + 1);
    }

    void aViewGoneMidTransferLeavesNoRequestBehind() {
        QVERIFY(m_server.setFault("wp-content/uploads/" + HD, "stall"));
        const auto liveRequests = [] {
            return NetworkAccess::manager().findChildren<QNetworkReply*>().size();
        };
        const qsizetype before = liveRequests();
        {
            LoadedImage view;
            view.loadImage(m_server.uploadUrl(HD));
            QTRY_COMPARE(uploads(HD), 1);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(liveRequests(), before);
    }

    void onlyTheCompletionRisesThroughTheDisplayTree() {
        DisplayNode slide;
        auto* view = new LoadedImage();
        slide.addChild(view);
        int heard = 0;
        slide.addEventListener(LoadedImageEvent::LOADED_IMAGE_COMPLETE, this, [&heard](Event&) { ++heard; });
        // The end of the transfer is for the view's own listeners.
        slide.addEventListener(LoadedImageEvent::TRANSFER_COMPLETE, this, [&heard](Event&) { heard += 10; });
        view->loadImage(m_server.uploadUrl(HD));
        QTRY_COMPARE(heard, 1);
    }
};

QTEST_MAIN(tst_LoadedImage)
#include "tst_LoadedImage.moc"
