#include "ContentServerFixture.h"
#include "GlobalVarContainer.h"
#include "HomeFixture.h"
#include "MainInterface.h"
#include "TileTitleLook.h"
#include "VideoTile.h"
#include "ZUVEvent.h"
#include "platform/Stage.h"
#include "platform/Symbol.h"
#include "platform/Ticker.h"
#include "screens/VideoScreen.h"
#include "utilities/KineticScroller.h"
#include "utilities/VideoSlider.h"

#include <QTest>

namespace {
const QStringList THUMBS{"2024/05/thumb-wide-01.jpg", "2024/05/thumb-small-01.jpg",
                         "2024/06/thumb-tall-01.jpg", "2024/06/thumb-clear-01.png"};

QList<VideoDataPtr> records(int count) {
    QList<VideoDataPtr> list;
    for (int i = 0; i < count; ++i)
        list << HomeFixture::record(100 + i, THUMBS.at(i % THUMBS.size()));
    return list;
}

// What a slider raised, in order, and whether anything came during the call that started it.
struct Notes {
    QStringList seen;
    explicit Notes(VideoSlider& slider) {
        for (const QString& type : {ZUVEvent::VIDEO_LOADED, ZUVEvent::SLIDER_LOADED, ZUVEvent::VIEW_ALL})
            slider.addEventListener(type, this, [this](Event& e) { seen << e.type(); });
    }
};
} // namespace

// The slider on a 1080 px window against the sample server's pictures: one picture at a time, the
// tiles' places, the view-all tile, and when taps answer.
class tst_VideoSlider : public QObject {
    Q_OBJECT
    ContentServerFixture m_server;
    std::unique_ptr<HomeFixture> m_home;

    int pictureRequests() const {
        const QStringList log = m_server.requestLog();
        return int(std::count_if(log.begin(), log.end(), [](const QString& line) {
            return line.startsWith("GET /wp-content/uploads/");
        }));
    }
    // Loads the slider, checking that nothing is raised during the call, and waits for "Slider Loaded".
    bool load(VideoSlider& slider, Notes& notes) {
        slider.LoadVideo();
        if (!notes.seen.isEmpty())
            return false;
        return HomeFixture::waitFor([&] { return notes.seen.contains(ZUVEvent::SLIDER_LOADED); });
    }
    static QPointF centreOf(DisplayNode* node) { return node->mapToScene(node->contentBounds().center()); }
    void tap(DisplayNode* node) {
        m_home->stage()->pointerPress(centreOf(node));
        m_home->stage()->pointerRelease(centreOf(node));
    }
    VideoScreen* videoScreen() const { return m_home->ui()->vidScreen; }

private slots:
    void initTestCase() { QVERIFY(m_server.start()); }
    void init() {
        m_server.clearLog();
        m_home = std::make_unique<HomeFixture>(m_server.baseUrl(), 1080, 1920);
    }
    void cleanup() { m_home.reset(); }

    void twelveRecordsShowTheFirstTenOneAtATime() {
        QList<VideoDataPtr> list = records(12);
        VideoSlider slider(list, 540);
        m_home->stage()->root()->addChild(&slider);
        Notes notes(slider);
        int requestsAtEachTile = 0;
        bool onePictureAtATime = true;
        slider.addEventListener(ZUVEvent::VIDEO_LOADED, this, [&](Event&) {
            onePictureAtATime &= pictureRequests() == ++requestsAtEachTile;
        });
        QVERIFY(load(slider, notes));
        QVERIFY(onePictureAtATime);
        QStringList expected(10, ZUVEvent::VIDEO_LOADED);
        expected << ZUVEvent::SLIDER_LOADED;
        QCOMPARE(notes.seen, expected);
        QCOMPARE(slider.TOTAL_VIDS, 10);
        QCOMPARE(slider.thumbArray.size(), 10);
        QCOMPARE(pictureRequests(), 10);
        for (int i = 0; i < 10; ++i) {
            QCOMPARE(slider.thumbArray[i]->data, list[i]);
            QCOMPARE(slider.thumbArray[i]->x(), 54 + i * 545.0);
        }
        QCOMPARE(slider.thumbArray[1]->x(), 599.0);
        QCOMPARE(slider.thumbArray[0]->boxHeight(), 303.75);
        QVERIFY(slider.btn_ViewAll == nullptr);
        // The back spans the strip, so a press between tiles lands on it.
        QCOMPARE(slider.slideBack->width(), 54 + 10 * 540.0 + 9 * 5);
        QCOMPARE(slider.slideBack->height(), slider.sliderHeight());
        QCOMPARE(slider.sliderHeight(), slider.thumbArray[0]->tileHeight());
        QVERIFY(slider.slideBack->containsNode(m_home->stage()->hitTarget({596, 100})));
        m_home->stage()->root()->removeChild(&slider);
    }

    // The titles are made while the pictures load; a record renamed or replaced in the list meanwhile
    // gets a title of its own at its turn.
    void eachTileShowsTheTitleOfItsRecordAtItsTurn() {
        QList<VideoDataPtr> list = records(4);
        VideoSlider slider(list, 540);
        m_home->stage()->root()->addChild(&slider);
        Notes notes(slider);
        slider.LoadVideo();
        list[1]->TITLE = "Renamed since";
        list[3] = HomeFixture::record(900, THUMBS.at(0), 0, 0, "Put in since");
        QVERIFY(HomeFixture::waitFor([&] { return notes.seen.contains(ZUVEvent::SLIDER_LOADED); }));
        QCOMPARE(slider.thumbArray.size(), 4);
        for (VideoTile* tile : slider.thumbArray)
            QCOMPARE(titleLook(*tile->title), freshTitleLook(*tile, VideoTile::sliderStyle(540)));
        QCOMPARE(slider.thumbArray[3]->title->textField("title_txt")->text(), QString("Put in since"));
        m_home->stage()->root()->removeChild(&slider);
    }

    // A segment slider ends with a view-all tile 5 px after the last tile, as tall as the boxes.
    void aSegmentSliderEndsWithTheViewAllTile() {
        QList<VideoDataPtr> list = records(3);
        VideoSlider slider(list, 0.36 * 1080, true);
        m_home->stage()->root()->addChild(&slider);
        Notes notes(slider);
        QVERIFY(load(slider, notes));
        QCOMPARE(slider.thumbArray.size(), 3);
        QCOMPARE(slider.thumbArray[0]->boxHeight(), 388.8 * 9 / 16);
        QVERIFY(slider.btn_ViewAll != nullptr);
        QCOMPARE(slider.btn_ViewAll->x(), 54 + 3 * (388.8 + 5));
        QCOMPARE(slider.btn_ViewAll->height(), 388.8 * 9 / 16);

        tap(slider.btn_ViewAll);
        QCOMPARE(notes.seen.last(), ZUVEvent::VIEW_ALL);
        QVERIFY(videoScreen() == nullptr);
        m_home->stage()->root()->removeChild(&slider);
    }

    void tapsAnswerOnceTheStripIsComplete() {
        QList<VideoDataPtr> list = records(2);
        VideoSlider slider(list, 540, true);
        m_home->stage()->root()->addChild(&slider);
        Notes notes(slider);
        slider.LoadVideo();
        QVERIFY(HomeFixture::waitFor([&] { return !notes.seen.isEmpty(); }));
        QCOMPARE(slider.thumbArray.size(), 1);
        tap(slider.thumbArray[0]);
        QVERIFY(videoScreen() == nullptr);

        QVERIFY(HomeFixture::waitFor([&] { return slider.isLoaded(); }));
        tap(slider.thumbArray[1]);
        QVERIFY(videoScreen() != nullptr);
        QCOMPARE(videoScreen()->VD, list[1]);
        m_home->stage()->root()->removeChild(&slider);
    }

    // The tap that ends a sideways drag of the strip, or one while the home screen's drag is marked,
    // opens nothing.
    void tapsDoNothingWhileADragIsMarked() {
        QList<VideoDataPtr> list = records(3);
        VideoSlider slider(list, 540, true);
        m_home->stage()->root()->addChild(&slider);
        Notes notes(slider);
        QVERIFY(load(slider, notes));
        Stage* stage = m_home->stage();

        const QPointF at = centreOf(slider.thumbArray[0]);
        stage->pointerPress(at);
        stage->pointerMove(at + QPointF(-3, 0));
        Ticker::instance().advanceFrames(1);
        QVERIFY(slider.IS_DRAGGING());
        QCOMPARE(slider.slideHolder->x(), -3.0);
        stage->pointerRelease(at + QPointF(-3, 0));
        QVERIFY(videoScreen() == nullptr);
        // The throw of the last step's 3 px runs out and clears the mark.
        Ticker::instance().advanceFrames(40);
        QVERIFY(!slider.IS_DRAGGING());

        GlobalVarContainer::IS_DRAGGING = true;
        tap(slider.thumbArray[0]);
        tap(slider.btn_ViewAll);
        QVERIFY(videoScreen() == nullptr);
        QVERIFY(!notes.seen.contains(ZUVEvent::VIEW_ALL));
        GlobalVarContainer::IS_DRAGGING = false;
        tap(slider.thumbArray[0]);
        QVERIFY(videoScreen() != nullptr);
        m_home->stage()->root()->removeChild(&slider);
    }

    // An empty list: no tile, no view-all tile, and "Slider Loaded" after the call.
    void anEmptyListLoadsAtOnce() {
        QList<VideoDataPtr> list;
        VideoSlider slider(list, 540, true);
        Notes notes(slider);
        QVERIFY(load(slider, notes));
        QCOMPARE(notes.seen, QStringList{ZUVEvent::SLIDER_LOADED});
        QVERIFY(slider.thumbArray.isEmpty());
        QVERIFY(slider.btn_ViewAll == nullptr);
        QCOMPARE(slider.sliderHeight(), 0.0);
        QCOMPARE(pictureRequests(), 0);
    }

    // A picture that cannot be fetched shows the fallback, and loading goes on.
    void aFailedPictureStillBuildsItsTile() {
        QVERIFY(m_server.setFault("wp-content/uploads/2024/05/thumb-wide-01.jpg", "404"));
        QList<VideoDataPtr> list = records(2);
        VideoSlider slider(list, 540);
        Notes notes(slider);
        QVERIFY(load(slider, notes));
        QCOMPARE(slider.thumbArray.size(), 2);
        QVERIFY(m_server.clearFaults());
    }
};

QTEST_MAIN(tst_VideoSlider)
#include "tst_VideoSlider.moc"
