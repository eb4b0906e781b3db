#pragma once

#include "platform/DisplayNode.h"
#include "screens/ContactScreen.h"
#include "screens/TermsScreen.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPair>
#include <QPointer>

class ApplicationProfiler;
class Event;
class Stage;
class Symbol;
class TextField;
class Worker;
class WorkerEvent;

// The app's root: sets up the window, waits for its first size, starts the image worker and the
// local storage, shows the launch picture, starts the connectivity watch and, online, loads the whole
// catalogue one request after another before it fades the interface in. For the rest of the run it
// hosts the top-level layers: the interface, the overlays, the contact and terms pages, the notice.
class Main : public DisplayNode {
    Q_OBJECT
public:
    // Debug switches, fixed when the app is built.
    static const bool PROFILING;
    static const bool IS_TRACING;

    explicit Main(Stage* stage);
    ~Main() override;

    void RemoveLaunchScreen();
    void onShowTerms();
    void onShowContact();
    void ShowDLMessage(const QString& s);
    // The same notice for a download that failed.
    void ShowDLFailedMessage(const QString& s);
    // Turns a reported change of connectivity into a mode change of the interface.
    void NetStatusChange();

    // The pages of video records a catalogue of this size takes: at least one.
    static double pageCount(double totalPosts);

    // The window size as last read.
    qreal sw = 0;
    qreal sh = 0;
    // The page of video records to request next, from 1.
    int pageCnt = 1;
    bool STAGE_SIZE_SET = false;
    // Connectivity saved when the app last went to the background, on devices.
    bool CURR_STATUS = true;
    bool FIRST_ACTIVATION = true;

    // The image queue: pictures waiting to be written to the disk cache by the image worker.
    // Queues bmp under the cache key path, unless that key is already waiting, and sends it when no
    // command is outstanding.
    void AddBitmap(const QImage& bmp, const QString& path);
    // Sends the head of the queue to the worker, if there is one.
    void processBitmapQueueToImageWriterWorker();
    // The worker's answer to the command outstanding: its cache key.
    void onProgress(WorkerEvent& e);

    QList<QPair<QImage, QString>> bitmapsToEncode;
    // A "SaveImage" command has been sent and not yet answered.
    bool WORKER_WORKING = false;
    // The one buffer the pixels of every command are copied into.
    QByteArray workerByteArrayShared;
    Worker* myWorker = nullptr;

    Symbol* launchImage() const { return m_launchImage; }
    // Made when first shown.
    Symbol* downloadMessenger();
    Symbol* stageCover() const { return m_stageCover; }
    ContactScreen* contactScreen() const { return m_contact.data(); }
    TermsScreen* termsScreen() const { return m_terms.data(); }

private:
    void onSetStageSize(Event& e);
    void onSetInitSize(Event& e);
    void storeWindowSize();
    void init();
    void sizeLaunchImage();
    void fadeInLaunchImage();

    void startImageWorker();
    void onWorkerState(Event& e);
    void TestWorkerMssg(const QString& s);
    void onActivate(Event& e);
    void onDeActivate(Event& e);
    bool isDevice() const;

    void onConfigLoaded(Event& e);
    void onNetChecked(Event& e);
    void LoadTaxonomies();
    void onTaxonomiesLoaded(Event& e);
    void onLikesLoaded(Event& e);
    void onVarsLoaded(Event& e);
    void LoadPosts();
    void onPostsLoaded(Event& e);
    void AddInterface();

    void showDownloadNotice(const QString& html);
    void onCloseContact(Event& e);
    void onCloseTerms(Event& e);
    void addOnTop(DisplayNode* layer);
    void bringProfilerOnTop();
    Symbol* traceText();
    void addProfiler();

    Stage* m_stage;
    Symbol* m_launchImage;
    Symbol* m_stageCover;
    Symbol* m_backgroundCover;
    Symbol* m_downloadMessenger = nullptr;
    Symbol* m_traceText = nullptr;
    QPointer<ContactScreen> m_contact;
    QPointer<TermsScreen> m_terms;
    ApplicationProfiler* m_profiler = nullptr;
};
