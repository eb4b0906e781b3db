#include "ContentServerFixture.h"
#include "platform/BitmapNode.h"
#include "platform/Ticker.h"
#include "utilities/LoadedImage.h"
#include "utilities/LoadedImageEvent.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {
const QString HD = "2024/06/thumb-hd-01.jpg"; // 1280 x 720
const QSize FALLBACK_SIZE(640, 360);          // no_image.png

QStringList loggedLines;
void captureLog(QtMsgType, const QMessageLogContext&, const QString& message) {
    loggedLines << message;
}

struct Heard {
    int complete = 0;
    int progress = 0;
    int timeout = 0;
    explicit Heard(LoadedImage& view) {
        view.addEventListener(LoadedImageEvent::LOADED_IMAGE_COMPLETE, this, [this](Event&) { ++complete; });
        view.addEventListener(LoadedImageEvent::SHOW_PROGRESS, this, [this](Event&) { ++progress; });
        view.addEventListener(LoadedImageEvent::LOADER_TIMEOUT, this, [this](Event&) { ++timeout; });
    }
};
} // namespace

class tst_LoadedImage : public QObject {
    Q_OBJECT
    ContentServerFixture m_server;

    QString address(const QString& picture) const {
        return m_server.baseUrl() + "wp-content/uploads/" + picture;
    }
    int requestsFor(const QString& picture) const {
        int count = 0;
        for (const QString& line : m_server.requestLog())
            count += line.startsWith("GET /wp-content/uploads/" + picture + " ");
        return count;
    }

private slots:
    void initTestCase() {
        Ticker::instance().useVirtualTime();
        QVERIFY(m_server.start());
        qInstallMessageHandler(captureLog);
    }

    void init() {
        loggedLines.clear();
        m_server.clearFaults();
        m_server.clearLog();
    }

    void aPictureIsShownAtItsNaturalSize() {
        LoadedImage view;
        Heard heard(view);
        view.loadImage(address(HD));
        QCOMPARE(heard.complete + heard.progress, 0); // nothing during the call
        QTRY_COMPARE(heard.complete, 1);
        QCOMPARE(view.origW, 1280);
        QCOMPARE(view.origH, 720);
        QCOMPARE(view.image->image().size(), QSize(1280, 720));
        QCOMPARE(QSizeF(view.width(), view.height()), QSizeF(1280, 720));
        QVERIFY(heard.progress > 0);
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
    }

    void aStalledPictureEndsOnTheFallbackAfterSixTriesOfThreeSeconds() {
        QVERIFY(m_server.setFault("wp-content/uploads/", "stall"));
        LoadedImage view;
        Heard heard(view);
        view.loadImage(address(HD));
        QTRY_COMPARE(requestsFor(HD), 1);

        Ticker::instance().advance(2999);
        QCOMPARE(view.AbortCnt, 0);
        Ticker::instance().advance(1);
        QCOMPARE(view.AbortCnt, 1);
        QTRY_COMPARE(requestsFor(HD), 2); // asked again
        for (int tries = 2; tries <= 5; ++tries) {
            Ticker::instance().advance(3000);
            QCOMPARE(view.AbortCnt, tries);
            QTRY_COMPARE(requestsFor(HD), tries + 1);
        }
        QCOMPARE(heard.timeout, 0);
        Ticker::instance().advance(3000); // 18 s after the first try began
        QCOMPARE(view.AbortCnt, 6);
        QCOMPARE(heard.timeout, 1);
        QCOMPARE(loggedLines.count("Loader TIMED OUT!!!! - LOADING BLANK IMAGE"), 1);

        QTRY_COMPARE(heard.complete, 1);
        QCOMPARE(QSize(view.origW, view.origH), FALLBACK_SIZE);
        QCOMPARE(requestsFor(HD), 6);
        Ticker::instance().advance(10000); // the fallback's own time-out was stopped
        QCOMPARE(heard.timeout, 1);
        QCOMPARE(heard.complete, 1);
    }

    void aFailedTransferWaitsForItsTimeOut() {
        QVERIFY(m_server.setFault("wp-content/uploads/", "500"));
        LoadedImage view;
        Heard heard(view);
        view.loadImage(address(HD));
        QTRY_VERIFY(std::any_of(loggedLines.cbegin(), loggedLines.cend(),
                                [](const QString& line) { return line.startsWith("infoIOErrorEvent "); }));
        QCOMPARE(requestsFor(HD), 1);
        QCOMPARE(view.AbortCnt, 0);

        m_server.clearFaults();
        Ticker::instance().advance(3000);
        QCOMPARE(view.AbortCnt, 1);
        QTRY_COMPARE(heard.complete, 1);
        QCOMPARE(requestsFor(HD), 2);
        QCOMPARE(view.origW, 1280);
        QCOMPARE(heard.timeout, 0);
    }

    void theCompletionRisesThroughTheDisplayTree() {
        DisplayNode slide;
        auto* view = new LoadedImage();
        slide.addChild(view);
        int heard = 0;
        slide.addEventListener(LoadedImageEvent::LOADED_IMAGE_COMPLETE, this, [&heard](Event&) { ++heard; });
        view->loadImage(address(HD));
        QTRY_COMPARE(heard, 1);
    }
};

QTEST_MAIN(tst_LoadedImage)
#include "tst_LoadedImage.moc"
