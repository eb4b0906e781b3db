#include "GlobalVarContainer.h"
#include "Main.h"
#include "TestPaths.h"
#include "platform/PointerEvent.h"
#include "platform/RectNode.h"
#include "platform/Stage.h"
#include "platform/Symbol.h"
#include "platform/SymbolLibrary.h"
#include "platform/SystemInfo.h"
#include "platform/TextField.h"
#include "platform/Ticker.h"
#include "utilities/DataManager.h"

#include <QTest>
#include <cmath>
#include <limits>
#include <memory>

// Each case builds its own window and start-up object; the chain's requests go nowhere because the
// event loop is not run.
class tst_Main : public QObject {
    Q_OBJECT
    Ticker& ticker = Ticker::instance();

    struct App {
        std::unique_ptr<Stage> stage;
        Main* main = nullptr;
    };

    App startApp(const QString& runtime, QSize size) {
        SystemInfo::setRuntimeVersion(runtime);
        GlobalVarContainer::OS_TYPE = "DESKTOP";
        App app;
        app.stage = std::make_unique<Stage>(QSize(1, 1));
        app.main = new Main(app.stage.get());
        app.stage->root()->addChild(app.main);
        app.stage->resize(size);
        return app;
    }

private slots:
    void initTestCase() {
        ticker.useVirtualTime();
        SymbolLibrary::setFolder(QString(TestPaths::binDir) + "/data/art");
        GlobalVarContainer::PATH = "http://127.0.0.1:1/";
    }

    void pageCount_data() {
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("pages");
        QTest::newRow("empty catalogue") << 0.0 << 1.0;
        QTest::newRow("one full page") << 100.0 << 1.0;
        QTest::newRow("one more") << 101.0 << 2.0;
        QTest::newRow("two and a half") << 250.0 << 3.0;
        QTest::newRow("not a number") << std::nan("") << 1.0;
        QTest::newRow("negative") << -5.0 << 1.0;
        QTest::newRow("more pages than an int counts") << 1e12 << 1e10;
        QTest::newRow("without end") << std::numeric_limits<double>::infinity() << 1.0;
    }
    void pageCount() {
        QFETCH(double, total);
        QFETCH(double, pages);
        QCOMPARE(Main::pageCount(total), pages);
    }

    void changeColorPaintsVisiblePixelsAndKeepsTransparency() {
        DisplayNode badge;
        new RectNode(10, 10, Qt::blue, &badge);
        auto* half = new RectNode(10, 10, QColor(0, 255, 0, 128), &badge);
        half->setX(10);
        GlobalVarContainer::ChangeColor(&badge, 0xFF0000, 0.5);
        QCOMPARE(badge.alpha(), 0.5);
        const QImage image = badge.drawToImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(QColor(image.pixel(5, 5)), QColor(255, 0, 0));
        const QColor translucent = image.pixelColor(15, 5);
        QCOMPARE(translucent.red(), 255);
        QCOMPARE(translucent.green(), 0);
        QVERIFY(qAbs(translucent.alpha() - 128) <= 1);
    }

    void launchPictureCoversTheWindow_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<double>("scale");
        QTest::newRow("design portrait") << QSize(540, 960) << 0.48;
        QTest::newRow("tall phone") << QSize(1125, 2436) << 1.0;
        QTest::newRow("landscape") << QSize(1920, 1080) << 1920.0 / 1125;
        QTest::newRow("narrow and tall") << QSize(400, 1200) << 1200.0 / 2436;
    }
    void launchPictureCoversTheWindow() {
        QFETCH(QSize, window);
        QFETCH(double, scale);
        App app = startApp("DESKTOP 6.4", window);
        Symbol* launch = app.main->launchImage();
        QCOMPARE(launch->scaleX(), scale);
        QCOMPARE(launch->scaleY(), scale);
        QCOMPARE(launch->x(), (window.width() - 1125 * scale) / 2);
        QCOMPARE(launch->y(), (window.height() - 2436 * scale) / 2);
        QVERIFY(1125 * scale >= window.width() - 1e-9 && 2436 * scale >= window.height() - 1e-9);
    }

    void desktopStoresEveryResizeAndInitsOnce() {
        App app = startApp("DESKTOP 6.4", {540, 960});
        QCOMPARE(GlobalVarContainer::MainBase, app.main);
        DataManager* dataManager = GlobalVarContainer::DATAMANAGER;
        app.stage->resize({600, 800});
        QCOMPARE(GlobalVarContainer::ScreenW, 600.0);
        QCOMPARE(GlobalVarContainer::DEVICE_HEIGHT, 800.0);
        QCOMPARE(GlobalVarContainer::DATAMANAGER, dataManager);
        QCOMPARE(app.stage->aspectRatio(), Stage::AspectRatio::Any);
    }

    void androidStoresOnlyTheFirstResize() {
        App app = startApp("AND 32,0", {1080, 1920});
        QCOMPARE(GlobalVarContainer::OS_TYPE, QString("AND"));
        QCOMPARE(app.stage->quality(), Stage::Quality::Low);
        QCOMPARE(app.stage->aspectRatio(), Stage::AspectRatio::Portrait);
        app.stage->resize({1920, 1080});
        QCOMPARE(GlobalVarContainer::ScreenW, 1080.0);
        QCOMPARE(app.main->sw, 1080.0);
    }

    void iosStoresTheSecondResizeAndFadesTheLaunchPictureAgain() {
        App app = startApp("IOS 16,0", {375, 667});
        QCOMPARE(app.stage->displayState(), Stage::DisplayState::FullScreenInteractive);
        ticker.advance(1000);
        QCOMPARE(app.main->launchImage()->alpha(), 1.0);
        app.stage->resize({1125, 2436});
        QCOMPARE(GlobalVarContainer::ScreenW, 1125.0);
        QCOMPARE(app.main->launchImage()->alpha(), 0.0);
        ticker.advance(300);
        QVERIFY(app.main->launchImage()->alpha() > 0 && app.main->launchImage()->alpha() < 1);
        ticker.advance(400);
        QCOMPARE(app.main->launchImage()->alpha(), 1.0);
        app.stage->resize({2436, 1125});
        QCOMPARE(GlobalVarContainer::ScreenW, 1125.0);
    }

    void launchPictureFadesInOverSixTenthsOfASecond() {
        App app = startApp("DESKTOP 6.4", {540, 960});
        Symbol* launch = app.main->launchImage();
        QCOMPARE(launch->parentNode(), app.main);
        QCOMPARE(app.main->childAt(0), app.main->stageCover());
        ticker.advance(300);
        QVERIFY(launch->isVisible() && launch->alpha() > 0.5 && launch->alpha() < 1);
        ticker.advance(320);
        QCOMPARE(launch->alpha(), 1.0);
    }

    void noticeStaysFourSecondsThenFadesOverOne() {
        App app = startApp("DESKTOP 6.4", {540, 960});
        Symbol* notice = app.main->downloadMessenger();
        app.main->ShowDLMessage("Clip");
        QCOMPARE(app.main->childAt(app.main->numChildren() - 1), notice);
        QCOMPARE(notice->width(), 540 * 0.8);
        QCOMPARE(notice->scaleY(), notice->scaleX());
        QCOMPARE(notice->y(), 20.0);
        QCOMPARE(notice->x(), 54.0);
        QVERIFY(notice->textField("title_txt")->text().contains("has completed downloading"));
        ticker.advance(3990);
        QCOMPARE(notice->alpha(), 1.0);
        ticker.advance(510);
        QVERIFY(notice->alpha() > 0 && notice->alpha() < 1);
        // A second notice shows its own title at full opacity and waits its own 4 s.
        app.main->ShowDLMessage("Second");
        QCOMPARE(notice->alpha(), 1.0);
        ticker.advance(4500);
        QVERIFY(notice->alpha() > 0 && notice->alpha() < 1);
        ticker.advance(600);
        QVERIFY(!notice->isVisible());
        QVERIFY(notice->parentNode() == nullptr);
    }

    void theNoticeLetsPressesThroughToWhatLiesBeneath() {
        App app = startApp("DESKTOP 6.4", {540, 960});
        auto* beneath = new RectNode(540, 200, Qt::black);
        app.main->addChild(beneath);
        int pressed = 0;
        beneath->addEventListener(PointerEvent::MOUSE_DOWN, this, [&](Event&) { ++pressed; });
        app.main->ShowDLMessage("Clip");
        Symbol* notice = app.main->downloadMessenger();
        app.stage->pointerPress(notice->mapToScene(notice->boundingRect().center()));
        QCOMPARE(pressed, 1);
    }
};

QTEST_MAIN(tst_Main)
#include "tst_Main.moc"
