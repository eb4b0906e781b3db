/*
 * Runs the app from the first window size to the finished interface, and owns the layers on the
 * stage. The first resize calls init, whose storage check starts a chain of one-shot listeners:
 * configuration, connection check, taxonomies, likes, app variables, then pages of posts until
 * AddInterface. An offline start skips the loading, and NetStatusChange runs it later. Beside the
 * chain, Main feeds pictures one at a time to a worker that saves them, and shows download notices
 * and the contact and terms screens.
 */
#include "Main.h"

#include "AppLogging.h"
#include "GlobalVarContainer.h"
#include "MainInterface.h"
#include "ZUVEvent.h"
#include "platform/DisplayEvent.h"
#include "platform/Stage.h"
#include "platform/Symbol.h"
#include "platform/TextField.h"
#include "platform/Tween.h"
#include "platform/Worker.h"
#include "platform/WorkerEvent.h"
#include "screens/ContactScreen.h"
#include "screens/TermsScreen.h"
#include "utilities/ApplicationProfiler.h"
#include "utilities/ConnectionMonitor.h"
#include "utilities/DataManager.h"
#include "utilities/JSON_Utility.h"
#include "utilities/JSON_UtilityEvent.h"
#include "utilities/NetworkAccess.h"
#include "utilities/PhpUtility.h"
#include "utilities/PhpUtilityEvent.h"
#include "workers/SaveImageMessage.h"
#include "workers/Worker1.h"

#include <QDomDocument>
#include <QJsonArray>
#include <QUrl>
#include <algorithm>
#include <cmath>

#ifndef ZUV_PROFILING
#define ZUV_PROFILING false
#endif
#ifndef ZUV_TRACING
#define ZUV_TRACING false
#endif

const bool Main::PROFILING = ZUV_PROFILING;
const bool Main::IS_TRACING = ZUV_TRACING;

namespace {
constexpr double LAUNCH_DESIGN_WIDTH = 1125;
constexpr double LAUNCH_DESIGN_HEIGHT = 2436;
constexpr int POSTS_PER_PAGE = 100;

// autoAlpha ties visibility to the fade: AddInterface hides the interface first and relies on the
// tween to show it again.
TweenVars fadeTo(double alpha, std::function<void()> onComplete = {}) {
    TweenVars vars;
    vars.to = {{"alpha", alpha}};
    vars.autoAlpha = true;
    vars.onComplete = std::move(onComplete);
    return vars;
}
} // namespace

// Only prepares: the real start waits in onSetStageSize for the first resize. The symbols get Main
// as parent at once, so they are owned while they are not on display.
Main::Main(Stage* stage)
    : m_stage(stage), m_launchImage(Symbol::create("LaunchImage")), m_stageCover(Symbol::create("Btn_Black")),
      m_backgroundCover(Symbol::create("Btn_Black")) {
    for (Symbol* owned : {m_launchImage, m_stageCover, m_backgroundCover})
        owned->setParent(this);

    m_backgroundCover->setWidth(1);
    m_backgroundCover->setHeight(1);
    m_backgroundCover->setAlpha(0);

    m_stage->setAlignTopLeftNoScale();
    m_stage->addEventListener(DisplayEvent::RESIZE, this, &Main::onSetStageSize);
    // Sets OS_TYPE, so it has to come before the tests below.
    GlobalVarContainer::CheckForMac();
    if (GlobalVarContainer::OS_TYPE == "IOS" || GlobalVarContainer::OS_TYPE == "AND") {
        m_stage->setDisplayState(Stage::DisplayState::FullScreenInteractive);
        if (GlobalVarContainer::OS_TYPE == "AND")
            m_stage->setQuality(Stage::Quality::Low);
    }
}

Main::~Main() {
    // The catalogue load's retries end with the app.
    JSON_Utility::stop();
    // The stage is not owned by Main and must still exist here; it would otherwise keep listeners
    // to a destroyed object.
    m_stage->removeAllListenersOf(this);
    // The layers are destroyed before the QObject part, where the pointer would empty itself: on their
    // way out it must not lead them to a half-destroyed Main.
    if (GlobalVarContainer::MainBase == this)
        GlobalVarContainer::MainBase = nullptr;
}

void Main::storeWindowSize() {
    sw = m_stage->stageWidth();
    sh = m_stage->stageHeight();
    GlobalVarContainer::ScreenW = sw;
    GlobalVarContainer::ScreenH = sh;
    GlobalVarContainer::DEVICE_WIDTH = sw;
    GlobalVarContainer::DEVICE_HEIGHT = sh;
}

// On IOS and AND the listener is changed before portrait is requested, so the resize which that
// request may cause no longer comes here. On other systems it stays, and every resize updates the
// stored size and the launch image. init runs once, guarded by STAGE_SIZE_SET.
void Main::onSetStageSize(Event&) {
    storeWindowSize();
    sizeLaunchImage();
    const QString& os = GlobalVarContainer::OS_TYPE;
    if (os == "IOS") {
        m_stage->removeEventListener(DisplayEvent::RESIZE, this, &Main::onSetStageSize);
        m_stage->addEventListener(DisplayEvent::RESIZE, this, &Main::onSetInitSize);
        m_stage->setAspectRatio(Stage::AspectRatio::Portrait);
    } else if (os == "AND") {
        m_stage->removeEventListener(DisplayEvent::RESIZE, this, &Main::onSetStageSize);
        m_stage->setAspectRatio(Stage::AspectRatio::Portrait);
    }
    if (!STAGE_SIZE_SET) {
        STAGE_SIZE_SET = true;
        init();
    }
}

// Used on IOS for the one resize after the portrait request: it takes the new size and starts the
// launch fade again from zero.
void Main::onSetInitSize(Event&) {
    m_stage->removeEventListener(DisplayEvent::RESIZE, this, &Main::onSetInitSize);
    storeWindowSize();
    sizeLaunchImage();
    m_launchImage->setAlpha(0);
    fadeInLaunchImage();
}

void Main::init() {
    qCInfo(lcSwitcher).noquote() << "IM INIT";
    sw = m_stage->stageWidth();
    GlobalVarContainer::ScreenW = sw;
    sh = m_stage->stageHeight();
    GlobalVarContainer::ScreenH = sh;
    sizeLaunchImage();

    GlobalVarContainer::MainBase = this;
    GlobalVarContainer::MainStage = m_stage;

    startImageWorker();

    m_stage->addEventListener(DisplayEvent::ACTIVATE, this, &Main::onActivate);
    m_stage->addEventListener(DisplayEvent::DEACTIVATE, this, &Main::onDeActivate);

    auto* dataManager = new DataManager(this);
    // Stored and listened to before CheckBaseStorage, because onConfigLoaded finds the manager
    // through this pointer and the whole loading chain hangs on its event.
    GlobalVarContainer::DATAMANAGER = dataManager;
    dataManager->addEventListener(ZUVEvent::CONFIG_LOADED, this, &Main::onConfigLoaded);
    dataManager->CheckBaseStorage();

    m_stageCover->setWidth(sw);
    m_stageCover->setHeight(sh);
    m_stageCover->setAlpha(0);
    addOnTop(m_stageCover);

    addOnTop(m_launchImage);
    sizeLaunchImage();
    // Its first paint comes while the catalogue loads, where drawing the art itself would hold up the
    // chain's next request.
    m_launchImage->drawAhead();
    m_launchImage->setAlpha(0);
    fadeInLaunchImage();
}

// Made at the first notice and reused for later ones, so a new notice replaces the text of the one
// on display.
Symbol* Main::downloadMessenger() {
    if (m_downloadMessenger)
        return m_downloadMessenger;
    m_downloadMessenger = Symbol::create("DownloadMessenger");
    m_downloadMessenger->setParent(this);
    m_downloadMessenger->textField("title_txt")->setAutoSize(TextField::AutoSize::Center);
    // The notice lies over the header: presses go through it to the buttons beneath.
    m_downloadMessenger->setMouseEnabled(false);
    m_downloadMessenger->setMouseChildren(false);
    return m_downloadMessenger;
}

Symbol* Main::traceText() {
    if (!m_traceText) {
        m_traceText = Symbol::create("TraceText");
        m_traceText->setParent(this);
    }
    return m_traceText;
}

void Main::sizeLaunchImage() {
    // The larger ratio makes the art cover the window, and the overhang is split evenly. At 1080
    // by 1920 the ratios are 0.96 and about 0.79, so 0.96 is used: x is 0 and y is (1920 -
    // 2338.56) / 2 = -209.28.
    const double scale = std::max(sw / LAUNCH_DESIGN_WIDTH, sh / LAUNCH_DESIGN_HEIGHT);
    m_launchImage->setScaleXY(scale);
    m_launchImage->setPos((sw - LAUNCH_DESIGN_WIDTH * scale) / 2, (sh - LAUNCH_DESIGN_HEIGHT * scale) / 2);
}

void Main::fadeInLaunchImage() {
    Tween::to(m_launchImage, 0.6, fadeTo(1));
}

void Main::addOnTop(DisplayNode* layer) {
    // Also called for layers already on display, to bring them back above the others.
    addChild(layer);
}

void Main::startImageWorker() {
    myWorker = new Worker(std::make_unique<Worker1>(), this);
    // Both listeners are in place before start, so the first state change is not missed.
    myWorker->addEventListener(WorkerEvent::WORKER_STATE, this, &Main::onWorkerState);
    myWorker->addEventListener(WorkerEvent::MESSAGE, this, &Main::onProgress);
    myWorker->start();
}

void Main::onWorkerState(Event&) {
    qCInfo(lcPictures).noquote() << "worker state = " + myWorker->state();
    if (myWorker->state() != Worker::RUNNING)
        return;
    qCInfo(lcPictures).noquote() << "Worker Ready to Work";
    TestWorkerMssg("Workers Ready");
}

// A path already waiting keeps its first picture and the new one is dropped. The picture at the
// worker has left the queue, so the same path can be queued again meanwhile.
void Main::AddBitmap(const QImage& bmp, const QString& path) {
    const bool waiting =
        std::any_of(bitmapsToEncode.cbegin(), bitmapsToEncode.cend(),
                    [&path](const QPair<QImage, QString>& entry) { return entry.second == path; });
    if (!waiting)
        bitmapsToEncode.append({bmp, path});
    // A busy worker needs no push: onProgress fetches the next entry when the current one is
    // reported.
    if (!WORKER_WORKING)
        processBitmapQueueToImageWriterWorker();
}

void Main::processBitmapQueueToImageWriterWorker() {
    if (bitmapsToEncode.isEmpty()) {
        qCInfo(lcPictures).noquote() << "queue finished";
        return;
    }
    // Set before the message goes out, so that AddBitmap only queues from here on.
    WORKER_WORKING = true;
    const auto [bitmap, key] = bitmapsToEncode.takeFirst();
    // One buffer serves all pictures, which is why a single picture is out at a time: filling it
    // again before the worker reports would overwrite pixels still in use.
    SaveImageMessage::copyPixels(bitmap, workerByteArrayShared);
    TestWorkerMssg("PROCESSING QEUE " + key);
    myWorker->postMessage(
        SaveImageMessage::command(workerByteArrayShared, bitmap.width(), bitmap.height(), key));
}

void Main::onProgress(WorkerEvent& e) {
    if (!SaveImageMessage::isProgress(e.message()))
        return;
    TestWorkerMssg(SaveImageMessage::progressKey(e.message()) + " " +
                   QString::number(bitmapsToEncode.size()));
    // Cleared here because the call below returns early on an empty queue without touching the
    // flag; left set, it would stop AddBitmap from ever starting the queue again. With pictures A
    // and B, the report for A sends B and keeps the flag, and the report for B clears it.
    if (bitmapsToEncode.isEmpty())
        WORKER_WORKING = false;
    processBitmapQueueToImageWriterWorker();
}

void Main::TestWorkerMssg(const QString& s) {
    if (!IS_TRACING)
        return;
    // Escaped, so that a key with markup characters shows as plain text.
    traceText()->textField("title_txt")->setHtmlText(s.toHtmlEscaped());
    addOnTop(traceText());
}

bool Main::isDevice() const {
    return GlobalVarContainer::OS_TYPE == "IOS" || GlobalVarContainer::OS_TYPE == "AND";
}

void Main::onDeActivate(Event&) {
    if (!isDevice())
        return;
    // Remembered for onActivate, which compares it with the status on return.
    if (GlobalVarContainer::NET_MONITOR)
        CURR_STATUS = GlobalVarContainer::NET_MONITOR->GetStatus();
    if (GlobalVarContainer::OS_TYPE == "AND")
        m_stage->setQuality(Stage::Quality::Medium);
    addOnTop(m_backgroundCover);
}

void Main::onActivate(Event&) {
    if (!isDevice())
        return;
    if (GlobalVarContainer::OS_TYPE == "AND")
        m_stage->setQuality(Stage::Quality::Low);
    removeChild(m_backgroundCover);
    // The first activation belongs to the start, with no earlier status to compare; the loading
    // chain checks the connection itself.
    if (FIRST_ACTIVATION) {
        FIRST_ACTIVATION = false;
        return;
    }
    // A change that came and went while the app was in the background leaves both values equal and
    // is ignored.
    if (GlobalVarContainer::NET_MONITOR && GlobalVarContainer::NET_MONITOR->GetStatus() != CURR_STATUS)
        NetStatusChange();
}

// Needs NET_MONITOR to be set, which onActivate checks. Until an interface exists there is nothing
// to switch, as the loading chain is still running.
void Main::NetStatusChange() {
    MainInterface* interface = GlobalVarContainer::MAIN_INTERFACE;
    if (!interface)
        return;
    const bool online = GlobalVarContainer::NET_MONITOR->GetStatus();
    qCInfo(lcClient).noquote() << (online ? "NET RESTORED: ONLINE MODE" : "NET LOST: OFFLINE MODE");
    // Online with no records means the interface was built without a catalogue, for instance after
    // an offline start. It is thrown away and the chain runs again to build a new one; with
    // records at hand, the present interface just changes its mode.
    if (online && GlobalVarContainer::VIDEOS.isEmpty()) {
        interface->onNetNew();
        removeChild(interface);
        interface->deleteLater();
        // The reload runs with no interface, not with the one still waiting to be deleted.
        GlobalVarContainer::MAIN_INTERFACE = nullptr;
        // A fade still running would go on changing the alpha set below.
        Tween::killTweensOf(m_launchImage);
        m_launchImage->setAlpha(1);
        m_launchImage->setVisible(true);
        addOnTop(m_launchImage);
        LoadTaxonomies();
    } else if (online) {
        interface->onNetEnabled();
    } else {
        interface->onNetDisabled();
    }
    bringProfilerOnTop();
}

// Loading chain: each step subscribes to the notification that ends it and starts one request.

void Main::onConfigLoaded(Event&) {
    // Removed so that a later configuration event cannot start the chain a second time.
    GlobalVarContainer::DATAMANAGER->removeEventListener(ZUVEvent::CONFIG_LOADED, this,
                                                         &Main::onConfigLoaded);
    auto* monitor = new ConnectionMonitor(this);
    GlobalVarContainer::NET_MONITOR = monitor;
    // Subscribed before init, whose check is what leads to onNetChecked.
    monitor->addEventListener(ZUVEvent::NET_STATUS_CHANGED, this, &Main::onNetChecked);
    monitor->init();
    // The catalogue's first request, once the probe has answered, finds its connection made.
    NetworkAccess::connectAhead(QUrl(GlobalVarContainer::PATH));
}

void Main::onNetChecked(Event&) {
    GlobalVarContainer::NET_MONITOR->removeEventListener(ZUVEvent::NET_STATUS_CHANGED, this,
                                                         &Main::onNetChecked);
    // Made before the status is looked at, since a reload after an offline start enters at
    // LoadTaxonomies and uses this client without creating one.
    GlobalVarContainer::PHP_UTIL = new PhpUtility(this);
    if (!GlobalVarContainer::NET_MONITOR->GetStatus()) {
        AddInterface();
        return;
    }
    LoadTaxonomies();
}

// Every run of the chain starts from the first page with empty lists, also the one after an online
// start that brought no records.
void Main::LoadTaxonomies() {
    // The parsing appends, so without this reset a second run would double the lists and go on
    // from an old page number.
    pageCnt = 1;
    GlobalVarContainer::ClearCatalogue();
    JSON_Utility::addEventListener(JSON_UtilityEvent::JSON_LOADED, this, &Main::onTaxonomiesLoaded);
    JSON_Utility::LoadJSON(GlobalVarContainer::PATH + "taxonomy-api.php");
}

void Main::onTaxonomiesLoaded(Event&) {
    JSON_Utility::removeEventListener(JSON_UtilityEvent::JSON_LOADED, this, &Main::onTaxonomiesLoaded);
    const QJsonArray answer = JSON_Utility::myJSON.toArray();
    QJsonArray firstFour;
    // Takes at most four elements. An answer that is no array gives an empty one, and
    // ParseTaxonomies then adds no entries, so the chain goes on.
    for (qsizetype i = 0; i < std::min<qsizetype>(4, answer.size()); ++i)
        firstFour.append(answer.at(i));
    GlobalVarContainer::ParseTaxonomies(firstFour);
    GlobalVarContainer::PHP_UTIL->addEventListener(PhpUtilityEvent::PXML_LOADED, this, &Main::onLikesLoaded);
    GlobalVarContainer::PHP_UTIL->GetLikes();
}

// Likes, variables and posts all end with the same event, so each handler removes itself before
// the next request; otherwise one answer would run several steps. The likes come before the posts
// because a record is matched with them as it is added.
void Main::onLikesLoaded(Event&) {
    PhpUtility* client = GlobalVarContainer::PHP_UTIL;
    client->removeEventListener(PhpUtilityEvent::PXML_LOADED, this, &Main::onLikesLoaded);
    GlobalVarContainer::ParseLikes(client->myXML);
    client->addEventListener(PhpUtilityEvent::PXML_LOADED, this, &Main::onVarsLoaded);
    client->GetAppVars();
}

void Main::onVarsLoaded(Event&) {
    PhpUtility* client = GlobalVarContainer::PHP_UTIL;
    client->removeEventListener(PhpUtilityEvent::PXML_LOADED, this, &Main::onVarsLoaded);
    const QString store =
        client->myXML.documentElement().firstChildElement("data").firstChildElement("path").text();
    // Every video address is made on the store: one that is not on the web would have the player open
    // local files.
    if (NetworkAccess::isWebAddress(QUrl(store)))
        GlobalVarContainer::AWS = store;
    else
        qCInfo(lcClient).noquote() << "NOT A WEB ADDRESS, THE VIDEO STORE STAYS " + GlobalVarContainer::AWS +
                                          ": " + store;
    // Started last, as the records take their addresses from AWS while they are parsed.
    LoadPosts();
}

void Main::LoadPosts() {
    GlobalVarContainer::PHP_UTIL->addEventListener(PhpUtilityEvent::PXML_LOADED, this, &Main::onPostsLoaded);
    GlobalVarContainer::PHP_UTIL->GetPosts(pageCnt);
}

void Main::onPostsLoaded(Event&) {
    PhpUtility* client = GlobalVarContainer::PHP_UTIL;
    client->removeEventListener(PhpUtilityEvent::PXML_LOADED, this, &Main::onPostsLoaded);
    GlobalVarContainer::ParseVideos(client->myJSON);
    if (PROFILING && !m_profiler)
        addProfiler();
    // Counted before the test, so pageCnt is now the next page. With 250 posts there are 3 pages:
    // after the third, 4 > 3 ends the loading.
    ++pageCnt;
    // A page without records is the last, whatever the catalogue size announced.
    const bool noRecords = client->myJSON.empty;
    if (noRecords || pageCnt > pageCount(GlobalVarContainer::TOTAL_POSTS))
        AddInterface();
    else
        LoadPosts();
}

// A total that is not a number, infinite, zero or negative counts as one page. 100 posts give 1
// page and 101 give 2. The result stays a double, so a huge total cannot overflow an integer.
double Main::pageCount(double total) {
    if (!std::isfinite(total) || total <= 0)
        return 1;
    return std::ceil(total / POSTS_PER_PAGE);
}

// The interface fades in above the launch image, which is taken away only when the fade ends, so
// there is no gap between them. After an offline start it opens with an empty catalogue.
void Main::AddInterface() {
    auto* interface = new MainInterface();
    GlobalVarContainer::MAIN_INTERFACE = interface;
    interface->setParent(this);
    addOnTop(interface);
    interface->setAlpha(0);
    interface->setVisible(false);
    Tween::to(interface, 1.0, fadeTo(1, [this] { RemoveLaunchScreen(); }));
    bringProfilerOnTop();
}

void Main::RemoveLaunchScreen() {
    Tween::killTweensOf(m_launchImage);
    // Only taken off the display: Main still owns the image, and NetStatusChange puts it back for
    // a reload.
    removeChild(m_launchImage);
    bringProfilerOnTop();
}

void Main::ShowDLMessage(const QString& s) {
    showDownloadNotice(s + "<br/>has completed downloading");
}

void Main::ShowDLFailedMessage(const QString& s) {
    showDownloadNotice(s + "<br/>could not be downloaded");
}

void Main::showDownloadNotice(const QString& html) {
    Symbol* notice = downloadMessenger();
    TextField* title = notice->textField("title_txt");
    title->setHtmlText(html);
    // The notice may still be waiting or fading for an earlier message; that tween would remove it
    // in the middle of this one.
    Tween::killTweensOf(notice);
    notice->setAlpha(1);
    notice->setVisible(true);
    notice->setWidth(sw * 0.8);
    // Copies the scale that the width produced, so the notice keeps its proportions.
    notice->setScaleY(notice->scaleX());
    // Centred across, with the top margin scaled from a height of 960: on 1080 by 1920, a notice
    // 864 wide sits at x 108 and y 40.
    notice->setPos((sw - notice->width()) / 2, 20 * sh / 960);
    addOnTop(notice);
    // Centres the text on 40 in the notice's own units, after the new text is set: a text height
    // of 30 gives y 25.
    title->setY(40 - title->textHeight() / 2);

    TweenVars fadeOut = fadeTo(0, [this, notice] { removeChild(notice); });
    // Full for four seconds, then a fade of one second, after which the notice leaves the display.
    fadeOut.delay = 4;
    Tween::to(notice, 1.0, fadeOut);
}

void Main::onShowContact() {
    m_contact = new ContactScreen();
    m_contact->setParent(this);
    addOnTop(m_contact);
    m_contact->addEventListener(ZUVEvent::CLOSE_SCREEN, this, &Main::onCloseContact);
}

void Main::onCloseContact(Event&) {
    m_contact->removeEventListener(ZUVEvent::CLOSE_SCREEN, this, &Main::onCloseContact);
    removeChild(m_contact);
    // Deleted later, because the screen is still in the middle of raising the event that led here.
    m_contact->deleteLater();
    m_contact = nullptr;
}

void Main::onShowTerms() {
    m_terms = new TermsScreen();
    m_terms->setParent(this);
    addOnTop(m_terms);
    m_terms->addEventListener(ZUVEvent::CLOSE_SCREEN, this, &Main::onCloseTerms);
}

void Main::onCloseTerms(Event&) {
    m_terms->removeEventListener(ZUVEvent::CLOSE_SCREEN, this, &Main::onCloseTerms);
    removeChild(m_terms);
    // As with the contact screen, the sender of this event must survive until its dispatch is
    // over.
    m_terms->deleteLater();
    m_terms = nullptr;
}

void Main::addProfiler() {
    m_profiler = new ApplicationProfiler();
    m_profiler->setParent(this);
    // Laid out for a width of 540: on 1080 the scale is 2 and x is 200.
    m_profiler->setScaleXY(sw / 540);
    m_profiler->setPos(100 * sw / 540, 0);
    addOnTop(m_profiler);
}

// Called after the steps that put another layer on top, which would cover the profiler. The trace
// text is added last and so lies above it.
void Main::bringProfilerOnTop() {
    if (m_profiler)
        addOnTop(m_profiler);
    if (IS_TRACING)
        addOnTop(traceText());
}
