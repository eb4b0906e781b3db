#include "ContentServerFixture.h"
#include "GlobalVarContainer.h"
#include "HomeFixture.h"
#include "MainInterface.h"
#include "OpenReplies.h"
#include "RunLoop.h"
#include "ShownWindow.h"
#include "TestPaths.h"
#include "ZUVEvent.h"
#include "platform/BitmapNode.h"
#include "platform/FileRoots.h"
#include "platform/PointerEvent.h"
#include "platform/Stage.h"
#include "platform/StageView.h"
#include "platform/Symbol.h"
#include "platform/TextField.h"
#include "platform/Ticker.h"
#include "screens/VideoScreen.h"
#include "utilities/HeroCarousel.h"
#include "utilities/LoadedImage.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QImage>
#include <QNetworkReply>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <algorithm>
#include <functional>

namespace {
constexpr double W = 1080;
const QStringList PICTURES{"2024/06/thumb-tall-01.jpg", "2024/05/thumb-wide-01.jpg",
                           "2024/06/thumb-clear-01.png"};
const QList<QSize> PICTURE_SIZES{{200, 600}, {1000, 563}, {640, 360}};

// Calls made() each time the app's network manager makes a request, at once, before the request's
// reply is built.
class RequestWatch : public QObject {
public:
    explicit RequestWatch(std::function<void()> made) : m_made(std::move(made)) {
        NetworkAccess::manager().installEventFilter(this);
    }
    ~RequestWatch() override { NetworkAccess::manager().removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::ChildAdded)
            m_made();
        return false;
    }

private:
    std::function<void()> m_made;
};
} // namespace

// The carousel of three featured videos on a 1080 px window, on virtual time from the moment its last
// slide is in: the rotation, swipes, presses, taps and being off the display.
class tst_HeroCarousel : public QObject {
    Q_OBJECT
    ContentServerFixture m_server;
    std::unique_ptr<HomeFixture> m_home;
    std::unique_ptr<HeroCarousel> m_hero;
    Ticker& ticker = Ticker::instance();
    double m_loadedAt = 0;
    int m_loadedCount = 0;

    // Builds the carousel on the stage and waits for its "Slider Loaded".
    bool load(int featured = 3, const QStringList& titles = {}) {
        for (int i = 0; i < featured; ++i)
            GlobalVarContainer::FEATURED_VIDEOS
                << HomeFixture::record(10 + i, PICTURES.at(i % PICTURES.size()), 0, 0, titles.value(i));
        m_hero = std::make_unique<HeroCarousel>();
        m_home->stage()->root()->addChild(m_hero.get());
        m_hero->addEventListener(ZUVEvent::SLIDER_LOADED, this, [this](Event&) {
            ++m_loadedCount;
            m_loadedAt = ticker.now();
        });
        m_hero->init();
        return m_loadedCount == 0 && HomeFixture::waitFor([this] { return m_loadedCount > 0; });
    }
    // Starts the carousel of the three pictures, each once, without waiting.
    void startLoadingThree() {
        for (int i = 0; i < 3; ++i)
            GlobalVarContainer::FEATURED_VIDEOS << HomeFixture::record(10 + i, PICTURES.at(i));
        m_hero = std::make_unique<HeroCarousel>();
        stage()->root()->addChild(m_hero.get());
        m_hero->addEventListener(ZUVEvent::SLIDER_LOADED, this, [this](Event&) { ++m_loadedCount; });
        m_hero->init();
    }
    // Moves virtual time on to this many seconds after the last slide came in.
    void at(double seconds) { ticker.advance(m_loadedAt + seconds * 1000 - ticker.now()); }
    double stripX() const { return m_hero->heroHolder->x(); }
    bool movingBetween(double from, double to) const {
        return stripX() < std::max(from, to) && stripX() > std::min(from, to);
    }
    Stage* stage() const { return m_home->stage(); }
    VideoScreen* videoScreen() const { return m_home->ui()->vidScreen; }
    void tapCentre() {
        stage()->pointerPress({W / 2, 300});
        stage()->pointerRelease({W / 2, 300});
    }
    // A press that goes dx to the side over a few frames, still down.
    void pressAndMove(double dx) {
        stage()->pointerPress({W / 2, 300});
        for (int step = 1; step <= 4; ++step) {
            stage()->pointerMove({W / 2 + dx * step / 4, 300});
            ticker.advanceFrames(1);
        }
    }
    // The carousel's picture views in the order they were asked for.
    QList<LoadedImage*> pictures() const { return m_hero->findChildren<LoadedImage*>(); }
    static bool hasArrived(const LoadedImage* picture) { return !picture->image->image().isNull(); }
    int arrivedPictures() const {
        const QList<LoadedImage*> all = pictures();
        return int(std::count_if(all.begin(), all.end(), hasArrived));
    }
    // The pictures' requests in the order the server saw them, as indices into PICTURES.
    QList<int> picturesAsked() const {
        QList<int> asked;
        for (const QString& line : m_server.requestLog())
            for (int i = 0; i < PICTURES.size(); ++i)
                if (line.startsWith("GET /wp-content/uploads/" + PICTURES[i] + " "))
                    asked << i;
        return asked;
    }
    void release() { stage()->pointerRelease(stage()->pointerPosition()); }
    // The view paints only what changed: after the event loop has brought a frame's changes to the
    // shown window, it must hold what a paint of the whole window draws.
    bool windowMatchesAWholePaint() {
        const QImage shown = shownWindow(*stage());
        const QImage whole = stage()->view()->grab().toImage();
        return shown.convertToFormat(QImage::Format_RGB32) == whole.convertToFormat(QImage::Format_RGB32);
    }

private slots:
    void initTestCase() { QVERIFY(m_server.start()); }
    void init() {
        m_loadedCount = 0;
        m_server.clearFaults();
        m_home = std::make_unique<HomeFixture>(m_server.baseUrl(), W, 1920);
    }
    void cleanup() {
        m_hero.reset();
        m_home.reset();
    }

    void slidesAreBuiltWithCoverFitTintAndTitle() {
        QVERIFY(load());
        QCOMPARE(m_loadedCount, 1);
        QCOMPARE(m_hero->slideHeight(), 607.5);
        const QList<DisplayNode*>& slides = m_hero->slides();
        QCOMPARE(slides.size(), 4);
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(slides[i]->x(), i * W);
            QVERIFY(slides[i]->cacheAsBitmap());
            QVERIFY(slides[i]->handCursor());
            QVERIFY(!slides[i]->mouseChildren());
        }
        // A tall picture is scaled to the window's width and centred; a wide one is scaled up to the
        // slide's height and centred sideways.
        auto* tall = qobject_cast<LoadedImage*>(slides[0]->childAt(0));
        QVERIFY(tall);
        QCOMPARE(tall->scaleX(), W / 200);
        QCOMPARE(tall->y(), (607.5 - 3240) / 2);
        auto* clear = qobject_cast<LoadedImage*>(slides[2]->childAt(0));
        QCOMPARE(clear->x(), 0.0);
        QCOMPARE(clear->height(), 607.5);
        QVERIFY(tall->mask() != nullptr);
        QCOMPARE(tall->mask()->width(), W);
        QCOMPARE(tall->mask()->height(), 607.5);
        QCOMPARE(slides[0]->childAt(2)->alpha(), 0.4);
        auto* title = qobject_cast<Symbol*>(slides[0]->childAt(3));
        QCOMPARE(title->symbolName(), QString("HeroTitle"));
        QCOMPARE(title->width(), 0.8 * W);
        QCOMPARE(title->x() + title->width() / 2, W / 2);
        QCOMPARE(title->y() + title->height() / 2, 607.5 / 2);

        // The wrap slide: a still picture of slide 0 under a title set as slide 0's.
        auto* still = qobject_cast<BitmapNode*>(slides[3]->childAt(0));
        QVERIFY(still);
        QCOMPARE(still->image().size(), QSize(1080, 608));
        QCOMPARE(still->image().pixelColor(540, 10),
                 DisplayNode::snapshot(slides[0], {0, 0, W, 607.5}).pixelColor(540, 10));
        auto* wrapTitle = qobject_cast<Symbol*>(slides[3]->childAt(1));
        QCOMPARE(wrapTitle->pos(), title->pos());
        QCOMPARE(wrapTitle->scaleX(), title->scaleX());
    }

    // Titles from the server of any length or size stay inside their slide, at the usual width.
    void hostileTitlesStayInsideTheirSlides() {
        const QStringList titles{QString("A long title ").repeated(3000), "<font size='2000px'>Huge</font>",
                                 QString(200000, u'x'), QString("line<br/>").repeated(400)};
        QVERIFY(load(titles.size(), titles));
        const QList<DisplayNode*>& slides = m_hero->slides();
        QCOMPARE(slides.size(), titles.size() + 1);
        for (DisplayNode* slide : slides) {
            auto* title = qobject_cast<Symbol*>(slide->childAt(slide->numChildren() - 1));
            QCOMPARE(title->symbolName(), QString("HeroTitle"));
            const QRectF box = title->mapRectToParent(title->contentBounds());
            QVERIFY2(box.top() >= -1e-9 && box.bottom() <= 607.5 + 1e-9,
                     qPrintable(QString("title from %1 to %2").arg(box.top()).arg(box.bottom())));
            QCOMPARE(title->width(), 0.8 * W);
        }
    }

    void rotatesEverySixPointSixSecondsThroughTheWrapSlide() {
        QVERIFY(load());
        at(5.9);
        QCOMPARE(stripX(), 0.0);
        at(6.3);
        QVERIFY(movingBetween(0, -W));
        QCOMPARE(m_hero->currentSlide(), 1);
        at(6.8);
        QCOMPARE(stripX(), -W);
        at(12.5);
        QCOMPARE(stripX(), -W);
        at(13.4);
        QCOMPARE(stripX(), -2 * W);
        at(19.1);
        QCOMPARE(stripX(), -2 * W);
        at(19.45);
        QVERIFY(movingBetween(-2 * W, -3 * W));
        QCOMPARE(m_hero->currentSlide(), 3);
        // Reaching the wrap slide puts the strip back at slide 0, which looks the same.
        at(20.0);
        QCOMPARE(stripX(), 0.0);
        QCOMPARE(m_hero->currentSlide(), 0);
        at(25.7);
        QCOMPARE(stripX(), 0.0);
        at(26.6);
        QCOMPARE(stripX(), -W);
    }

    void aMoveRepaintsOnlyWhatChangedAndLeavesTheWholeFrame() {
        QVERIFY(load());
        stage()->show();
        QVERIFY(windowMatchesAWholePaint());
        // A move to slide 1, and the move onto the wrap slide that puts the strip back at slide 0.
        for (const auto& [from, to] : {std::pair{5.9, 6.7}, std::pair{19.1, 20.1}}) {
            at(from);
            while (ticker.now() < m_loadedAt + to * 1000) {
                ticker.advanceFrames(1);
                QVERIFY2(windowMatchesAWholePaint(), qPrintable(QString::number(stripX())));
            }
        }
        QCOMPARE(stripX(), 0.0);
    }

    void swipes_data() {
        QTest::addColumn<double>("onSlideAt");
        QTest::addColumn<double>("dx");
        QTest::addColumn<double>("jumpTo");
        QTest::addColumn<int>("target");
        QTest::newRow("forward on slide 1") << 7.0 << -300.0 << -W << 2;
        QTest::newRow("back on slide 0, from the wrap slide") << 1.0 << 300.0 << -3 * W << 2;
        QTest::newRow("forward on slide 2, onto the wrap slide") << 14.0 << -300.0 << -2 * W << 3;
        QTest::newRow("back on slide 2") << 14.0 << 300.0 << -2 * W << 1;
    }
    void swipes() {
        QFETCH(double, onSlideAt);
        QFETCH(double, dx);
        QFETCH(double, jumpTo);
        QFETCH(int, target);
        QVERIFY(load());
        at(onSlideAt);
        stage()->pointerPress({W / 2, 300});
        stage()->pointerMove({W / 2 + dx, 300});
        ticker.advanceFrames(1);
        QCOMPARE(m_hero->currentSlide(), target);
        QCOMPARE(stripX(), jumpTo);
        ticker.advanceFrames(2);
        QVERIFY(movingBetween(jumpTo, -target * W));
        release();
        ticker.advance(700);
        QCOMPARE(stripX(), -target * W);
        // The move's end clears the mark: a tap opens the slide shown, the wrap slide's the first video.
        tapCentre();
        QVERIFY(videoScreen() != nullptr);
        QCOMPARE(videoScreen()->VD, GlobalVarContainer::FEATURED_VIDEOS.at(target % 3));
    }

    // The swipe's slide is held 6.6 s, and 6 s later the strip moves on: 12.6 s after the move ended.
    void aSwipeHoldsItsSlide() {
        QVERIFY(load());
        at(14.0);
        pressAndMove(-300);
        release();
        const double moveEnd = (ticker.now() + 600) / 1000 - m_loadedAt / 1000;
        at(moveEnd + 0.1);
        QCOMPARE(stripX(), -3 * W);
        at(moveEnd + 6.5);
        QCOMPARE(stripX(), -3 * W);
        // The hold's end puts the wrap slide back at slide 0.
        at(moveEnd + 6.7);
        QCOMPARE(stripX(), 0.0);
        at(moveEnd + 12.5);
        QCOMPARE(stripX(), 0.0);
        at(moveEnd + 13.3);
        QCOMPARE(stripX(), -W);
    }

    void theSwipeFiresBeyondAFifthOfTheWidth() {
        QVERIFY(load());
        at(1.0);
        stage()->pointerPress({W / 2, 300});
        stage()->pointerMove({W / 2 - 216, 300});
        ticker.advanceFrames(3);
        QCOMPARE(m_hero->currentSlide(), 0);
        QCOMPARE(stripX(), 0.0);
        stage()->pointerMove({W / 2 - 217, 300});
        ticker.advanceFrames(1);
        QCOMPARE(m_hero->currentSlide(), 1);
        release();
    }

    // A press that moved 3 px opens nothing, and taps do nothing until the next move ends.
    void aSmallDragDisablesTapsUntilTheNextMoveEnds() {
        QVERIFY(load());
        at(1.0);
        pressAndMove(3);
        QVERIFY(m_hero->IS_DRAGGING);
        release();
        QVERIFY(videoScreen() == nullptr);
        at(3.0);
        tapCentre();
        QVERIFY(videoScreen() == nullptr);
        at(6.8);
        QVERIFY(!m_hero->IS_DRAGGING);
        tapCentre();
        QVERIFY(videoScreen() != nullptr);
        QCOMPARE(videoScreen()->VD, GlobalVarContainer::FEATURED_VIDEOS.at(1));
    }

    // The global mark of the home screen's drag silences the slides too.
    void aTapAtTheEndOfTheHomeScreensDragOpensNothing() {
        QVERIFY(load());
        GlobalVarContainer::IS_DRAGGING = true;
        tapCentre();
        QVERIFY(videoScreen() == nullptr);
    }

    void aTwoSecondPressLengthensTheDwell() {
        QVERIFY(load());
        at(1.0);
        stage()->pointerPress({W / 2, 300});
        at(3.0);
        release();
        at(7.9);
        QCOMPARE(stripX(), 0.0);
        at(8.8);
        QCOMPARE(stripX(), -W);
    }

    void offTheDisplayTheRotationWaits() {
        QVERIFY(load());
        at(1.0);
        stage()->root()->removeChild(m_hero.get());
        at(4.0);
        QCOMPARE(stripX(), 0.0);
        stage()->root()->addChild(m_hero.get());
        at(8.9);
        QCOMPARE(stripX(), 0.0);
        at(9.8);
        QCOMPARE(stripX(), -W);
    }

    // While slides load a press is not watched, and a tap on a built slide opens its video.
    void whileLoadingAPressNeitherPausesNorSwipes() {
        // The second picture, 64 kB, takes about a second.
        QVERIFY(m_server.setFault("wp-content/uploads/" + PICTURES[1], "throttle", 64000));
        startLoadingThree();
        QVERIFY(HomeFixture::waitFor([this] { return m_hero->slides().size() == 1; }));
        pressAndMove(-300);
        QVERIFY(!m_hero->IS_DRAGGING);
        QCOMPARE(stripX(), 0.0);
        release();
        tapCentre();
        QVERIFY(videoScreen() != nullptr);
        QCOMPARE(videoScreen()->VD, GlobalVarContainer::FEATURED_VIDEOS.at(0));
        QVERIFY(HomeFixture::waitFor([this] { return m_loadedCount == 1; }));
        QCOMPARE(m_hero->slides().size(), 4);
    }

    // The pictures are asked for one at a time, in list order: the next as soon as the one before has
    // come in whole, while that one decodes. Each slide is built from its own picture; a picture that
    // fails or never comes gives its slide the packaged fallback once its tries have timed out.
    void picturesLoadOneAtATimeInListOrder_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QList<int>>("asked");
        QTest::newRow("every picture comes") << QString() << QList<int>{0, 1, 2};
        QTest::newRow("the second is missing") << "404" << QList<int>{0, 1, 1, 1, 1, 1, 1, 2};
        QTest::newRow("the second never comes") << "stall" << QList<int>{};
        // Its transfer ends each time, so the third is asked for after its first try.
        QTest::newRow("the second is not a whole picture")
            << "malformed" << QList<int>{0, 1, 2, 1, 1, 1, 1, 1};
    }
    void picturesLoadOneAtATimeInListOrder() {
        QFETCH(QString, fault);
        QFETCH(QList<int>, asked);
        if (!fault.isEmpty())
            QVERIFY(m_server.setFault("wp-content/uploads/" + PICTURES[1], fault));
        m_server.clearLog();
        // Each request is made once the one before it has finished; with every transfer whole, before
        // the picture before it has arrived (the request's own view is the newest).
        QList<bool> previousArrived;
        int mostOpen = 0;
        RequestWatch watch([&] {
            mostOpen = std::max(mostOpen, openRepliesOf() + 1);
            const QList<LoadedImage*> all = pictures();
            previousArrived << (all.size() >= 2 && hasArrived(all[all.size() - 2]));
        });
        startLoadingThree();

        QElapsedTimer clock;
        clock.start();
        while (m_loadedCount == 0 && clock.elapsed() < 20000) {
            RunLoop::handleWhatHasComeIn();
            // The faulty picture's tries time out on the virtual clock, each once every other picture
            // asked for has arrived and the server has answered the try where it answers.
            const QList<LoadedImage*> all = pictures();
            if (!fault.isEmpty() && all.size() >= 2 && !hasArrived(all[1]) &&
                all[1]->AbortCnt < LoadedImage::TRIES && arrivedPictures() == all.size() - 1 &&
                (fault == "stall" || openRepliesOf() == 0))
                ticker.advance(LoadedImage::TRY_MS);
        }
        QCOMPARE(m_loadedCount, 1);
        QCOMPARE(mostOpen, 1);
        if (fault.isEmpty())
            QCOMPARE(previousArrived, (QList<bool>{false, false, false}));
        if (!asked.isEmpty())
            QCOMPARE(picturesAsked(), asked);

        const QImage fallback(FileRoots::applicationPath("no_image.png"));
        const QList<DisplayNode*>& slides = m_hero->slides();
        QCOMPARE(slides.size(), 4);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(slides[i]->x(), i * W);
            auto* picture = qobject_cast<LoadedImage*>(slides[i]->childAt(0));
            const bool fellBack = i == 1 && !fault.isEmpty();
            QCOMPARE(QSize(picture->origW, picture->origH), fellBack ? fallback.size() : PICTURE_SIZES[i]);
            if (fellBack)
                QCOMPARE(picture->image->image().convertToFormat(QImage::Format_ARGB32),
                         fallback.convertToFormat(QImage::Format_ARGB32));
            auto* title = qobject_cast<Symbol*>(slides[i]->childAt(3));
            QCOMPARE(title->textField("title_txt")->text(), QString("Video %1").arg(10 + i));
        }
        for (const int i : {0, 2})
            QCOMPARE(m_server.requestCount("GET /wp-content/uploads/" + PICTURES[i]), 1);
    }

    // The first picture comes in whole but does not decode: the later ones arrive first and wait for it,
    // and its second try, at its time-out, goes out alone.
    void aLaterPictureThatArrivesFirstWaitsForItsSlide() {
        QVERIFY(m_server.setFault("wp-content/uploads/" + PICTURES[0], "malformed", 0, 1));
        m_server.clearLog();
        int mostOpen = 0;
        RequestWatch watch([&] { mostOpen = std::max(mostOpen, openRepliesOf() + 1); });
        startLoadingThree();
        QVERIFY(HomeFixture::waitFor([this] { return arrivedPictures() == 2 && openRepliesOf() == 0; }));
        QCOMPARE(pictures().size(), 3);
        QVERIFY(!hasArrived(pictures()[0]));
        QVERIFY(m_hero->slides().isEmpty());
        QCOMPARE(m_hero->findChild<LoadedImage*>()->AbortCnt, 0);

        ticker.advance(LoadedImage::TRY_MS);
        QVERIFY(HomeFixture::waitFor([this] { return m_loadedCount > 0; }));
        QCOMPARE(picturesAsked(), (QList<int>{0, 1, 2, 0}));
        QCOMPARE(mostOpen, 1);
        const QList<DisplayNode*>& slides = m_hero->slides();
        QCOMPARE(slides.size(), 4);
        for (int i = 0; i < 3; ++i) {
            const auto* picture = qobject_cast<LoadedImage*>(slides[i]->childAt(0));
            QCOMPARE(QSize(picture->origW, picture->origH), PICTURE_SIZES[i]);
            QCOMPARE(slides[i]->x(), i * W);
        }
        ticker.advance(LoadedImage::TRY_MS * LoadedImage::TRIES);
        RunLoop::handleWhatHasComeIn();
        QCOMPARE(m_loadedCount, 1);
        QCOMPARE(m_server.requestLog().size(), 4);
    }

    // Pictures read from the disk have no transfer: each is asked for once the one before it is in.
    void picturesReadFromFilesLoadInListOrder() {
        QTemporaryDir site;
        QVERIFY(
            QFile::link(QString(TestPaths::binDir) + "/content-server-media", site.filePath("wp-content")));
        GlobalVarContainer::PATH = QUrl::fromLocalFile(site.path() + "/").toString();
        m_server.clearLog();
        int mostLoading = 0;
        startLoadingThree();
        QVERIFY(HomeFixture::waitFor([&] {
            mostLoading = std::max(mostLoading, int(pictures().size()) - arrivedPictures());
            return m_loadedCount > 0;
        }));
        QCOMPARE(mostLoading, 1);
        QVERIFY(picturesAsked().isEmpty());
        QCOMPARE(m_hero->slides().size(), 4);
        for (int i = 0; i < 3; ++i) {
            const auto* picture = qobject_cast<LoadedImage*>(m_hero->slides()[i]->childAt(0));
            QCOMPARE(QSize(picture->origW, picture->origH), PICTURE_SIZES[i]);
        }
    }

    // Gone while one picture decodes and the next is in transfer, it leaves no request behind.
    void aCarouselGoneWhileLoadingLeavesNoRequest() {
        QVERIFY(m_server.setFault("wp-content/uploads/" + PICTURES[1], "stall"));
        startLoadingThree();
        QVERIFY(HomeFixture::waitFor([this] { return pictures().size() == 2 && openRepliesOf() == 1; }));
        m_hero.reset();
        RunLoop::handleWhatHasComeIn();
        QCOMPARE(openRepliesOf(), 0);
        ticker.advance(LoadedImage::TRY_MS * LoadedImage::TRIES);
        RunLoop::handleWhatHasComeIn();
        QCOMPARE(m_loadedCount, 0);
    }

    // Empty, it draws nothing, so no press reaches it from the window; one given to it directly
    // neither marks a drag, nor moves the strip, nor starts a rotation.
    void withoutFeaturedVideosItLoadsEmpty() {
        QVERIFY(load(0));
        QVERIFY(m_hero->slides().isEmpty());
        QVERIFY(!m_hero->isRotating());
        QCOMPARE(m_hero->height(), 0.0);
        m_hero->dispatchEvent(PointerEvent(PointerEvent::MOUSE_DOWN, {W / 2, 300}));
        pressAndMove(-300);
        QVERIFY(!m_hero->IS_DRAGGING);
        release();
        at(20);
        QCOMPARE(stripX(), 0.0);
        QVERIFY(!m_hero->isRotating() && !m_hero->IS_DRAGGING);
        QVERIFY(videoScreen() == nullptr);
        QCOMPARE(m_loadedCount, 1);
    }
};

QTEST_MAIN(tst_HeroCarousel)
#include "tst_HeroCarousel.moc"
