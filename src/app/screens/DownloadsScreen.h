#pragma once

#include "VideoData.h"
#include "platform/DisplayNode.h"
#include "utilities/VideoDeletion.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <functional>

class DownloadsTile;
class Event;
class KineticScroller;
class Symbol;

// The list of downloaded videos (DOWNLOADS_ARRAY) or of liked videos (LIKED_VIDEOS), shown as the very
// list object it is given: a title, for downloads a storage line with a delete toggle, and a two-column
// grid of tiles whose pictures load one after another. A tap opens a video. In delete mode a tap chooses
// a downloaded video for deletion, which a dialog confirms. The liked list follows like changes through
// OnRecompose. Raises "Screen Loaded" once the last tile is in.
class DownloadsScreen : public DisplayNode {
    Q_OBJECT
public:
    static constexpr double DESIGN_WIDTH = 540;
    static constexpr double MARGIN_SHARE = 0.05;
    static constexpr double COVER_ALPHA = 0.4;
    static constexpr double SLIDE_SECONDS = 0.6;
    // Until the grid is complete the delete toggle is shown dimmed and does not answer.
    static constexpr double TOGGLE_LOADING_ALPHA = 0.5;
    static constexpr double NOTICE_SECONDS = 4;

    // The free space, in bytes, of the volume that holds the storage folder; -1 when unknown.
    static std::function<qint64()> freeSpace;

    // a: the list object itself, kept by reference.
    DownloadsScreen(QList<VideoDataPtr>& a, bool isDownloads);

    // After a like or an unlike of the video with this ID on a video opened from the liked list.
    void OnRecompose(double vID);
    void onDispose();

    // "Total File Size: 57MB / 2.00GB Remaining"; without the free part when freeBytes is negative.
    static QString storageText(qint64 megabytes, qint64 freeBytes);
    static QString freeText(qint64 freeBytes);

    bool isLoaded() const { return m_loaded; }
    bool inDeleteMode() const { return m_deleteMode; }
    bool isDisposed() const { return m_disposed; }

    QList<VideoDataPtr>* videos;
    bool IS_DOWNLOADS;
    QList<DownloadsTile*> thumbArray;
    // Tiles built in the first load.
    int cnt = 0;
    double Start;
    int FONT_SIZE;
    VideoDataPtr SELECTED_DATA;
    DisplayNode* contentHolder;
    Symbol* back;
    Symbol* cover;
    Symbol* mssgBox;
    Symbol* titleText;
    Symbol* sizeText = nullptr;
    Symbol* vText;
    Symbol* btnDelete = nullptr;
    // Shown where the dialog stood when a deletion could not be completed.
    Symbol* failNotice;
    KineticScroller* scroller;

private:
    Symbol* makeLabel(const QString& name, int frame, const QString& text);
    void setLabelText(Symbol* label, const QString& text);
    QString storageLine() const;
    void buildStorageLine();
    void buildLoadingText();
    void buildDialog();

    DisplayNode* requestPicture(const VideoDataPtr& record, bool fromServer);
    void loadNext();
    void onThumbComplete(Event& e);
    void finishLoading();
    bool hasTileFor(const VideoDataPtr& record) const;
    void dropTilesOfRemovedRecords();
    DownloadsTile* addTile(const VideoDataPtr& record, DisplayNode* picture);

    void SetupButtons();
    void RemoveButtonListeners();
    void onShowVideo(Event& e);
    void onShowDeleteSelection(Event& e);
    void onCancelDeleteSelection(Event& e);
    void onDeleteVideo(Event& e);
    void onCancelDelete(Event& e);
    void onConfirmDeleteVideo(Event& e);
    void setDialogButtons(bool answering);
    void onCoverPress(Event& e);
    void onDeletionEnded(VideoDeletion::Outcome outcome);
    void followEarlierDeletions();
    void onEarlierDeletionEnded();
    void slideDialogOut();
    void RemoveCovers();
    void showFailNotice();

    void startNextAddition();
    void onAdditionComplete(Event& e);
    void removeTile(DownloadsTile* tile);
    void layTiles();
    void fitBackToContent();
    void fitBackWithoutIt();

    double m_width;
    double m_height;
    double m_unit;
    DisplayNode* m_loading = nullptr;
    VideoDataPtr m_loadingRecord;
    // Liked videos waiting for their tile, the first one's picture loading.
    QList<VideoDataPtr> m_additions;
    DisplayNode* m_adding = nullptr;
    QPointer<VideoDeletion> m_deletion;
    bool m_loaded = false;
    bool m_deleteMode = false;
    bool m_confirming = false;
    bool m_disposed = false;
};
