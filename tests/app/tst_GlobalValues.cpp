/*
 * Checks the life cycle of the process-wide values in GlobalVarContainer. The first tests create
 * and destroy services to see that the global pointers never dangle; the later ones fill the
 * globals, call resetGlobalState() or clearCatalogue(), and compare what is left. Because all of
 * this state outlives a test, init() and cleanup() reset it around each one, and a fresh Stage is
 * there for the objects that need it.
 */
#include "CatalogueState.h"
#include "GlobalVarContainer.h"
#include "Main.h"
#include "MainInterface.h"
#include "TestPaths.h"
#include "platform/Stage.h"
#include "platform/SymbolLibrary.h"
#include "taxonomies/Taxonomy.h"
#include "utilities/ConnectionMonitor.h"
#include "utilities/DataManager.h"
#include "utilities/DownloadQueue.h"
#include "utilities/PhpUtility.h"

#include <QTest>
#include <functional>
#include <memory>

namespace {
using G = GlobalVarContainer;

// One process-wide service pointer: makes an object and stores it there, and reads the pointer back.
struct ServicePointer {
    // The caller owns the object returned here and has to delete it; the global only watches it.
    std::function<QObject*()> makeAndStore;
    std::function<QObject*()> stored;
};

// Captures the global by reference, so that stored() reads its present content and not a copy from
// the time the table was built. Both functions return QObject*, which lets services of different
// types share one table column.
template <typename T> ServicePointer servicePointer(QPointer<T>& pointer, std::function<T*()> make) {
    return {[&pointer, make] {
                T* object = make();
                pointer = object;
                return static_cast<QObject*>(object);
            },
            [&pointer] { return static_cast<QObject*>(pointer.data()); }};
}

// Builds a record from an id alone. Two calls with the same id give two separate objects, so lists
// that should share a record have to copy the pointer.
VideoDataPtr record(double id) {
    return std::make_shared<VideoData>(QJsonObject{{"id", id}});
}
} // namespace

// Table columns need a type known to Qt's meta-type system. The macro specialises a Qt template,
// so it has to stay outside the unnamed namespace.
Q_DECLARE_METATYPE(ServicePointer)

class tst_GlobalValues : public QObject {
    Q_OBJECT
    std::unique_ptr<Stage> stage;

private slots:
    void initTestCase() { SymbolLibrary::setFolder(QString(TestPaths::binDir) + "/data/art"); }
    void init() {
        resetGlobalState();
        stage = std::make_unique<Stage>(QSize(540, 960));
    }
    // The stage is destroyed while the globals still hold what the test left in them; the reset
    // comes after, so it also clears whatever that destruction may leave behind.
    void cleanup() {
        stage.reset();
        resetGlobalState();
    }

    void aDestroyedServiceLeavesItsPointerEmpty_data() {
        QTest::addColumn<ServicePointer>("service");
        QTest::newRow("MainStage") << servicePointer<Stage>(G::MainStage,
                                                            [] { return new Stage(QSize(540, 960)); });
        // Qt Test runs this data function before init(), so the stage of the row does not exist
        // yet. Capturing this puts off reading the member until the row runs; taking stage.get()
        // here would hand Main an outdated pointer.
        QTest::newRow("MainBase") << servicePointer<Main>(G::MainBase,
                                                          [this] { return new Main(stage.get()); });
        QTest::newRow("MAIN_INTERFACE")
            << servicePointer<MainInterface>(G::MAIN_INTERFACE, [] { return new MainInterface(); });
        QTest::newRow("NET_MONITOR") << servicePointer<ConnectionMonitor>(
            G::NET_MONITOR, [] { return new ConnectionMonitor(); });
        QTest::newRow("DATAMANAGER") << servicePointer<DataManager>(G::DATAMANAGER,
                                                                    [] { return new DataManager(); });
        QTest::newRow("PHP_UTIL") << servicePointer<PhpUtility>(G::PHP_UTIL, [] { return new PhpUtility(); });
        QTest::newRow("DOWNLOAD_QUEUE")
            << servicePointer<DownloadQueue>(G::DOWNLOAD_QUEUE, [] { return new DownloadQueue(); });
    }
    void aDestroyedServiceLeavesItsPointerEmpty() {
        QFETCH(ServicePointer, service);
        QObject* object = service.makeAndStore();
        QCOMPARE(service.stored(), object);
        // Deletes through QObject's virtual destructor, so the service's own destructor runs too.
        // The pointer is read again afterwards and must be null.
        delete object;
        QCOMPARE(service.stored(), nullptr);
    }

    // Constructing a MainInterface also fills DOWNLOAD_QUEUE. A second one replaces the queue of
    // the first at once, while the first interface is still alive, and the queue in place goes
    // when its own interface is deleted.
    void theInterfaceTakesItsQueueAlong() {
        auto* first = new MainInterface();
        // A separate QPointer follows this queue object, because the global will point to another
        // one after the next construction.
        QPointer<DownloadQueue> firstQueue = G::DOWNLOAD_QUEUE;
        QVERIFY(firstQueue);
        auto* second = new MainInterface();
        QVERIFY(firstQueue.isNull());
        QPointer<DownloadQueue> secondQueue = G::DOWNLOAD_QUEUE;
        QVERIFY(secondQueue);
        // The interface replaced goes after the new one is in place: the new queue stays.
        delete first;
        QCOMPARE(G::DOWNLOAD_QUEUE.data(), secondQueue.data());
        delete second;
        QVERIFY(G::DOWNLOAD_QUEUE.isNull());
    }

    // Gives the globals values, resets them and compares each with its start. The services belong
    // to this test, on its stack or in the stage member, so the reset may only let go of the
    // pointers: deleting the objects would destroy them twice.
    void theResetPutsEveryValueBackToItsStart() {
        Main main(stage.get());
        ConnectionMonitor monitor;
        DataManager data;
        PhpUtility client;
        // It brings the download queue.
        MainInterface interface;
        G::MainStage = stage.get();
        G::MainBase = &main;
        G::MAIN_INTERFACE = &interface;
        G::NET_MONITOR = &monitor;
        G::DATAMANAGER = &data;
        G::PHP_UTIL = &client;
        QVERIFY(G::DOWNLOAD_QUEUE);
        // A value the reset forgets is noticed only if the one set here differs from its start. A
        // new global needs a line here and a check below.
        G::ScreenW = 540;
        G::ScreenH = 960;
        G::DEVICE_WIDTH = 1080;
        G::DEVICE_HEIGHT = 1920;
        G::HEADER_HEIGHT = 90;
        G::OS_TYPE = "AND";
        G::PATH = "https://zuv.test/";
        G::AWS = "https://store.test/video/";
        G::UID = "42";
        G::TOTAL_POSTS = 12;
        G::CATEGORIES = {entry(2, "Music")};
        G::SEGMENTS = {entry(8, "City Life", "city.png")};
        G::TAGS = {entry(5, "Live")};
        G::VIDEOS = {record(1), record(2)};
        G::FEATURED_VIDEOS = {G::VIDEOS.first()};
        G::LIKES = {2};
        G::LIKED_VIDEOS = {G::VIDEOS.last()};
        G::DOWNLOADS_ARRAY = {record(3)};
        G::VIDEO_HISTORY = {G::VIDEOS.first()};
        // An empty list still counts as a value here. After the reset there must be no value at
        // all, which is a different state, and the same goes for CONTACT.
        G::SEGMENTS_TAXONOMIES = QList<TaxonomyPtr>{};
        G::SEG_HEIGHT = 0.5;
        G::IS_DRAGGING = true;
        G::CONTACT = QVariantMap{{"Title", "Write to us"}};
        G::TERMS = "Terms";
        // The addresses are taken before the reset, to show later that the lists were emptied in
        // place and not replaced by other objects.
        const QList<VideoDataPtr>* videos = &G::VIDEOS;
        const QList<VideoDataPtr>* downloads = &G::DOWNLOADS_ARRAY;

        resetGlobalState();

        // A newly made GlobalValues supplies the expected values, so a changed default needs no
        // change here. The post count sits in its catalogue member.
        const GlobalValues start;
        QVERIFY(G::MainStage.isNull());
        QVERIFY(G::MainBase.isNull());
        QVERIFY(G::MAIN_INTERFACE.isNull());
        QVERIFY(G::NET_MONITOR.isNull());
        QVERIFY(G::DATAMANAGER.isNull());
        QVERIFY(G::PHP_UTIL.isNull());
        QVERIFY(G::DOWNLOAD_QUEUE.isNull());
        QCOMPARE(G::ScreenW, start.ScreenW);
        QCOMPARE(G::ScreenH, start.ScreenH);
        QCOMPARE(G::DEVICE_WIDTH, start.DEVICE_WIDTH);
        QCOMPARE(G::DEVICE_HEIGHT, start.DEVICE_HEIGHT);
        QCOMPARE(G::HEADER_HEIGHT, start.HEADER_HEIGHT);
        QCOMPARE(G::OS_TYPE, start.OS_TYPE);
        QCOMPARE(G::PATH, start.PATH);
        QCOMPARE(G::AWS, start.AWS);
        QCOMPARE(G::UID, start.UID);
        QCOMPARE(G::TOTAL_POSTS, start.catalogue.TOTAL_POSTS);
        QVERIFY(G::CATEGORIES.isEmpty());
        QVERIFY(G::SEGMENTS.isEmpty());
        QVERIFY(G::TAGS.isEmpty());
        QVERIFY(G::VIDEOS.isEmpty());
        QVERIFY(G::FEATURED_VIDEOS.isEmpty());
        QVERIFY(G::LIKES.isEmpty());
        QVERIFY(G::LIKED_VIDEOS.isEmpty());
        QVERIFY(G::DOWNLOADS_ARRAY.isEmpty());
        QVERIFY(G::VIDEO_HISTORY.isEmpty());
        QVERIFY(!G::SEGMENTS_TAXONOMIES);
        QCOMPARE(G::SEG_HEIGHT, start.SEG_HEIGHT);
        QCOMPARE(G::IS_DRAGGING, start.IS_DRAGGING);
        QVERIFY(!G::CONTACT);
        QCOMPARE(G::TERMS, start.TERMS);
        // Views that keep a list keep seeing the one the app fills.
        QCOMPARE(&G::VIDEOS, videos);
        QCOMPARE(&G::DOWNLOADS_ARRAY, downloads);
    }

    // Sets values on both sides of the border: post count, videos and likes belong to the
    // catalogue and must go, while the address, the downloads and the stage pointer must survive.
    void clearingTheCatalogueLeavesTheRestAlone() {
        G::PATH = "https://zuv.test/";
        G::DOWNLOADS_ARRAY = {record(3)};
        G::MainStage = stage.get();
        G::TOTAL_POSTS = 12;
        G::VIDEOS = {record(1)};
        G::LIKES = {1};

        clearCatalogue();

        QCOMPARE(G::TOTAL_POSTS, 0.0);
        QVERIFY(G::VIDEOS.isEmpty());
        QVERIFY(G::LIKES.isEmpty());
        QCOMPARE(G::PATH, QStringLiteral("https://zuv.test/"));
        QCOMPARE(G::DOWNLOADS_ARRAY.size(), 1);
        QCOMPARE(G::MainStage.data(), stage.get());
    }
};

QTEST_MAIN(tst_GlobalValues)
#include "tst_GlobalValues.moc"
