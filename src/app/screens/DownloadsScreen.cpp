/*
 * Shows a list of video records as a grid of tiles, for downloads or for likes. Pictures are
 * fetched one after another, each completion adding a tile and asking for the next, and only when
 * none is left do the tiles become clickable. From then on, clicks either open a video or, in
 * delete mode, lead through a dialog to a deletion job whose end is reported back by signal. The
 * list belongs to the caller and may change at any time, so tiles are matched against it again
 * after loading and after deletions.
 */
#include "screens/DownloadsScreen.h"

#include "GlobalVarContainer.h"
#include "MainInterface.h"
#include "ZUVEvent.h"
#include "platform/FileOps.h"
#include "platform/PointerEvent.h"
#include "platform/Symbol.h"
#include "platform/TextField.h"
#include "platform/Tween.h"
#include "screens/DownloadsTile.h"
#include "utilities/CachedImage.h"
#include "utilities/KineticScroller.h"
#include "utilities/LoadedImage.h"
#include "utilities/LoadedImageEvent.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {
constexpr double TITLE_Y = 40;
constexpr double DOWNLOADS_START = 140;
constexpr double LIKES_START = 100;
constexpr double LOADING_GAP = 20;
constexpr double TOGGLE_SHARE_X = 0.9;
constexpr double TOGGLE_HEIGHT_SHARE = 1.0 / 30;
constexpr double DIALOG_SHARE = 0.8;
constexpr double DIALOG_X_SHARE = 0.1;
constexpr int LABEL_FRAME = 1;
constexpr double NOTICE_FADE_SECONDS = 1;
const QString LABEL_FIELD = QStringLiteral("title_txt");
const QString UPLOADS = QStringLiteral("wp-content/uploads/");

// Measured from the content and its scale: a node at 40 whose content ends at 30 and is scaled by
// 2 ends at 100.
double bottomOf(const DisplayNode* node) {
    return node->y() + node->contentBounds().bottom() * node->scaleY();
}

bool holds(const QList<VideoDataPtr>& list, double id) {
    return std::any_of(list.begin(), list.end(),
                       [id](const VideoDataPtr& record) { return record->ID == id; });
}

// Whole megabytes; a size that is not known counts 0.
qint64 totalMegabytes(const QList<VideoDataPtr>& records) {
    // Fractions are added up before the cut to a whole number, so 1.6 and 1.7 give 3, not 2.
    double total = 0;
    for (const VideoDataPtr& record : records)
        total += std::isfinite(record->FILESIZE) ? record->FILESIZE : 0;
    return qint64(total);
}

// The bitmap is released through whichever of the two picture classes this is; a null or other
// node is left alone.
void releasePicture(DisplayNode* picture) {
    if (auto* loaded = qobject_cast<LoadedImage*>(picture))
        loaded->DestroyBitmap();
    else if (auto* cached = qobject_cast<CachedImage*>(picture))
        cached->DestroyBitmap();
}

TweenVars slideTo(double y, std::function<void()> onComplete = {}) {
    TweenVars vars;
    vars.to = {{"y", y}};
    vars.onComplete = std::move(onComplete);
    return vars;
}
} // namespace

std::function<qint64()> DownloadsScreen::freeSpace = &FileOps::storageFreeSpace;

// The address of the list is kept, not a copy, so the list has to outlive the screen, and changes
// made to it elsewhere are seen here.
DownloadsScreen::DownloadsScreen(QList<VideoDataPtr>& a, bool isDownloads)
    : videos(&a), IS_DOWNLOADS(isDownloads),
      Start((isDownloads ? DOWNLOADS_START : LIKES_START) * GlobalVarContainer::ScreenW / DESIGN_WIDTH),
      FONT_SIZE(VideoTile::titleFontSize(GlobalVarContainer::ScreenW)), contentHolder(new DisplayNode(this)),
      back(Symbol::create(QStringLiteral("WhiteBack"), contentHolder)),
      cover(Symbol::create(QStringLiteral("Btn_Black"))),
      mssgBox(Symbol::create(QStringLiteral("MssgDialogue"))),
      titleText(Symbol::create(QStringLiteral("Title_Label"))), vText(nullptr),
      failNotice(Symbol::create(QStringLiteral("DownloadMessenger"))), scroller(nullptr),
      m_width(GlobalVarContainer::ScreenW), m_height(GlobalVarContainer::ScreenH),
      m_unit(GlobalVarContainer::ScreenW / DESIGN_WIDTH) {
    // These three are not on display yet. Giving them a parent lets them be destroyed with the
    // screen even if they are never shown.
    for (Symbol* aside : {cover, mssgBox, failNotice})
        aside->setParent(this);
    back->setWidth(m_width);
    back->setHeight(m_height);
    cover->setWidth(m_width);
    cover->setHeight(m_height - GlobalVarContainer::HEADER_HEIGHT);
    cover->setAlpha(COVER_ALPHA);

    titleText->setParent(this);
    contentHolder->addChild(titleText);
    titleText->textField(LABEL_FIELD)
        ->setHtmlText(isDownloads ? QStringLiteral("DOWNLOADED FILES") : QStringLiteral("LIKED VIDEOS"));
    titleText->setScaleXY(m_unit);
    titleText->setMouseChildren(false);
    titleText->setPos(MARGIN_SHARE * m_width, TITLE_Y * m_unit);
    // Comes before loading starts, because finishLoading brightens the delete button if there is
    // one.
    if (IS_DOWNLOADS)
        buildStorageLine();
    buildLoadingText();
    buildDialog();
    if (IS_DOWNLOADS)
        followEarlierDeletions();

    scroller = new KineticScroller(KineticScroller::row(KineticScroller::Owner::DownloadsScreen),
                                   contentHolder, this, this);
    scroller->SetupDragging();
}

Symbol* DownloadsScreen::makeLabel(const QString& name, int frame, const QString& text) {
    Symbol* label = Symbol::create(name);
    label->setParent(this);
    contentHolder->addChild(label);
    label->gotoAndStop(frame);
    label->setScaleXY(m_unit);
    label->setMouseEnabled(false);
    label->setMouseChildren(false);
    // One line, however long.
    label->textField(LABEL_FIELD)->setWordWrap(false);
    setLabelText(label, text);
    return label;
}

// The text is taken as HTML, so markup in it takes effect.
void DownloadsScreen::setLabelText(Symbol* label, const QString& text) {
    label->textField(LABEL_FIELD)->setHtmlText(text);
}

// Up to 1000 megabytes are shown as they are. Above that the value is divided by 1000 and rounded
// to a whole number, which the format then prints with two zeros: 5120 gives "5.00GB", 1001 gives
// "1.00GB".
QString DownloadsScreen::freeText(qint64 freeBytes) {
    const qint64 free = freeBytes / 1024 / 1024;
    if (free > 1000)
        return QString::number(std::floor(double(free) / 1000 + 0.5), 'f', 2) + QStringLiteral("GB");
    return QString::number(free) + QStringLiteral("MB");
}

// A negative free space means unknown and leaves out the second half. With 12 and 5120 megabytes
// the line reads "Total File Size: 12MB / 5.00GB Remaining".
QString DownloadsScreen::storageText(qint64 megabytes, qint64 freeBytes) {
    QString text = QStringLiteral("Total File Size: ") + QString::number(megabytes) + QStringLiteral("MB");
    if (freeBytes >= 0)
        text += QStringLiteral(" / ") + freeText(freeBytes) + QStringLiteral(" Remaining");
    return text;
}

QString DownloadsScreen::storageLine() const {
    return storageText(totalMegabytes(*videos), freeSpace ? freeSpace() : -1);
}

void DownloadsScreen::buildStorageLine() {
    sizeText = makeLabel(QStringLiteral("VidTitle"), LABEL_FRAME, storageLine());
    sizeText->setPos(MARGIN_SHARE * m_width, bottomOf(titleText));

    btnDelete = Symbol::create(QStringLiteral("Btn_Delete"), contentHolder);
    const double designHeight = btnDelete->designSize().height();
    // A symbol without a design height keeps its scale, which avoids a division by zero. At a
    // screen height of 960 and a design height of 64, the scale is 32 / 64 = 0.5.
    if (designHeight > 0)
        btnDelete->setScaleXY(m_height * TOGGLE_HEIGHT_SHARE / designHeight);
    btnDelete->setPos(TOGGLE_SHARE_X * m_width, bottomOf(sizeText) - btnDelete->height());
    btnDelete->setMouseChildren(false);
    btnDelete->setHandCursor(true);
    // Stays dimmed until finishLoading; clicks before that are refused by onShowDeleteSelection.
    btnDelete->setAlpha(TOGGLE_LOADING_ALPHA);
    btnDelete->setVisible(!GlobalVarContainer::DOWNLOADS_ARRAY.isEmpty());
    btnDelete->addEventListener(PointerEvent::CLICK, this, &DownloadsScreen::onShowDeleteSelection);
}

void DownloadsScreen::buildLoadingText() {
    // With nothing to load, the label becomes a lasting notice where the first tile would be, and
    // loading ends at once.
    if (videos->isEmpty()) {
        vText = makeLabel(QStringLiteral("VidTitle"), LABEL_FRAME,
                          IS_DOWNLOADS ? QStringLiteral("You have no downloaded videos")
                                       : QStringLiteral("You have no liked videos"));
        vText->setPos(titleText->x(), Start);
        finishLoading();
        return;
    }
    vText = makeLabel(QStringLiteral("VidTitle"), LABEL_FRAME, QString());
    loadNext();
    // Placed after loadNext has written the text, since the label's height goes into its position.
    vText->setPos(titleText->x() + titleText->width() + LOADING_GAP * m_unit,
                  bottomOf(titleText) - vText->height());
}

void DownloadsScreen::buildDialog() {
    const double designWidth = mssgBox->designSize().width();
    if (designWidth > 0)
        mssgBox->setScaleXY(DIALOG_SHARE * m_width / designWidth);
    mssgBox->setX(DIALOG_X_SHARE * m_width);
    mssgBox->textField(QStringLiteral("title_Txt"))
        ->setHtmlText(QStringLiteral("Would you like to delete the selected video?"));
    // Only the look is set here. The click handlers come and go with setDialogButtons as the
    // dialog opens and is answered.
    for (const QString& button : {QStringLiteral("btn_Cancel"), QStringLiteral("btn_Confirm")}) {
        mssgBox->child(button)->setHandCursor(true);
        mssgBox->child(button)->setMouseChildren(false);
    }
    for (DisplayNode* layer : {static_cast<DisplayNode*>(cover), static_cast<DisplayNode*>(mssgBox)})
        layer->addEventListener(PointerEvent::MOUSE_DOWN, this, &DownloadsScreen::onCoverPress);
    failNotice->setMouseEnabled(false);
    failNotice->setMouseChildren(false);
    failNotice->textField(LABEL_FIELD)->setHtmlText(QStringLiteral("The video could not be deleted"));
    const double noticeWidth = failNotice->designSize().width();
    if (noticeWidth > 0)
        failNotice->setScaleXY(DIALOG_SHARE * m_width / noticeWidth);
}

// Loading, one picture at a time

DisplayNode* DownloadsScreen::requestPicture(const VideoDataPtr& record, bool fromServer) {
    // Downloads take the thumbnail path as the record has it; likes build an address under the
    // content server's uploads folder.
    if (!fromServer) {
        auto* picture = new LoadedImage();
        picture->setParent(this);
        picture->loadImage(record->THUMBNAIL);
        return picture;
    }
    auto* picture = new CachedImage();
    picture->setParent(this);
    picture->SetImage(GlobalVarContainer::PATH + UPLOADS + record->THUMBNAIL);
    return picture;
}

// The list is read afresh at each step: a download that finishes meanwhile gets its tile too, and a
// record that a deletion begun on an earlier screen takes out meanwhile gets none.
void DownloadsScreen::loadNext() {
    const auto next = std::find_if(videos->begin(), videos->end(),
                                   [this](const VideoDataPtr& record) { return !hasTileFor(record); });
    if (next == videos->end()) {
        finishLoading();
        return;
    }
    // The counter holds the tiles finished so far, so the picture now being fetched is one more.
    setLabelText(vText, QStringLiteral("Loading %1 of %2 liked videos").arg(cnt + 1).arg(videos->size()));
    // The record is held here as well as in the list. If it leaves the list while its picture
    // loads, it still gets a tile, which finishLoading then removes.
    m_loadingRecord = *next;
    m_loading = requestPicture(m_loadingRecord, !IS_DOWNLOADS);
    m_loading->addEventListener(LoadedImageEvent::LOADED_IMAGE_COMPLETE, this,
                                &DownloadsScreen::onThumbComplete);
}

void DownloadsScreen::onThumbComplete(Event&) {
    // The member is emptied before the picture goes to the tile, so that onDispose does not delete
    // a picture that is already in use there.
    DisplayNode* picture = std::exchange(m_loading, nullptr);
    picture->removeEventListener(LoadedImageEvent::LOADED_IMAGE_COMPLETE, this,
                                 &DownloadsScreen::onThumbComplete);
    addTile(std::exchange(m_loadingRecord, nullptr), picture);
    fitBackToContent();
    ++cnt;
    loadNext();
}

bool DownloadsScreen::hasTileFor(const VideoDataPtr& record) const {
    return std::any_of(thumbArray.begin(), thumbArray.end(),
                       [&record](const DownloadsTile* tile) { return tile->data == record; });
}

// A record whose rows a deletion has removed has left the list; one that is still stored has not.
void DownloadsScreen::dropTilesOfRemovedRecords() {
    // Works on a copy, because removeTile takes entries out of thumbArray during the loop.
    const auto tiles = thumbArray;
    for (DownloadsTile* tile : tiles)
        if (!videos->contains(tile->data))
            removeTile(tile);
    layTiles();
}

DownloadsTile* DownloadsScreen::addTile(const VideoDataPtr& record, DisplayNode* picture) {
    auto* tile = new DownloadsTile(record, picture, IS_DOWNLOADS);
    tile->setParent(this);
    contentHolder->addChild(tile);
    thumbArray.append(tile);
    // The tile has just been appended, so its index is the size less one. Start moves the whole
    // grid below the heading.
    tile->setPos(VideoTile::gridPosition(int(thumbArray.size()) - 1, m_width, tile->box->width()) +
                 QPointF(0, Start));
    return tile;
}

void DownloadsScreen::finishLoading() {
    // Set before the event goes out, so that a listener already finds like changes and delete mode
    // accepted.
    m_loaded = true;
    dispatchEvent(ZUVEvent(ZUVEvent::SCREEN_LOADED));
    // An empty grid needs no handlers, and leaving here keeps the notice that the list is empty.
    if (thumbArray.isEmpty())
        return;
    // Catches records that were removed while pictures were still loading, before the remaining
    // tiles become clickable.
    dropTilesOfRemovedRecords();
    SetupButtons();
    fitBackToContent();
    setLabelText(vText, QString());
    if (btnDelete)
        btnDelete->setAlpha(1);
}

// Normal mode and delete mode

void DownloadsScreen::SetupButtons() {
    // A tile carries one of two click handlers, never both. The first run after loading finds no
    // delete handler to take off; later runs undo delete mode.
    for (DownloadsTile* tile : thumbArray) {
        tile->removeEventListener(PointerEvent::CLICK, this, &DownloadsScreen::onDeleteVideo);
        tile->addEventListener(PointerEvent::CLICK, this, &DownloadsScreen::onShowVideo);
        tile->showDeleteMode(false);
    }
}

// Despite its name it swaps the handlers: a click on a tile now asks for deletion instead of
// opening the video.
void DownloadsScreen::RemoveButtonListeners() {
    for (DownloadsTile* tile : thumbArray) {
        tile->removeEventListener(PointerEvent::CLICK, this, &DownloadsScreen::onShowVideo);
        tile->addEventListener(PointerEvent::CLICK, this, &DownloadsScreen::onDeleteVideo);
        tile->showDeleteMode(true);
    }
}

void DownloadsScreen::onShowVideo(Event& e) {
    if (scroller->IS_DRAGGING() || !GlobalVarContainer::MAIN_INTERFACE)
        return;
    auto* tile = static_cast<DownloadsTile*>(e.currentTarget());
    GlobalVarContainer::MAIN_INTERFACE->ShowDownloadedVideoScreen(tile->data, IS_DOWNLOADS);
}

void DownloadsScreen::onShowDeleteSelection(Event&) {
    // Refused during loading, because finishLoading would set the tiles back to normal mode while
    // the button still showed delete mode.
    if (scroller->IS_DRAGGING() || !m_loaded)
        return;
    m_deleteMode = true;
    btnDelete->gotoAndStop(2);
    // The button's own handler is swapped too, so that the next click leaves the mode.
    btnDelete->removeEventListener(PointerEvent::CLICK, this, &DownloadsScreen::onShowDeleteSelection);
    btnDelete->addEventListener(PointerEvent::CLICK, this, &DownloadsScreen::onCancelDeleteSelection);
    RemoveButtonListeners();
}

void DownloadsScreen::onCancelDeleteSelection(Event&) {
    if (scroller->IS_DRAGGING())
        return;
    m_deleteMode = false;
    btnDelete->gotoAndStop(1);
    btnDelete->removeEventListener(PointerEvent::CLICK, this, &DownloadsScreen::onCancelDeleteSelection);
    btnDelete->addEventListener(PointerEvent::CLICK, this, &DownloadsScreen::onShowDeleteSelection);
    SetupButtons();
}

// The dialog and the deletion

void DownloadsScreen::onDeleteVideo(Event& e) {
    // The flag stays set until the dialog has slid out completely, so a tap on another tile can't
    // change the selected record meanwhile.
    if (scroller->IS_DRAGGING() || m_confirming)
        return;
    m_confirming = true;
    SELECTED_DATA = static_cast<DownloadsTile*>(e.currentTarget())->data;
    // The cover goes on first so that the dialog lies above it.
    addChild(cover);
    addChild(mssgBox);
    mssgBox->textField(QStringLiteral("desc_Txt"))->setHtmlText(SELECTED_DATA->TITLE);
    mssgBox->setY(m_height);
    // Starts just below the screen and stops with its lower edge at mid-height: 960 high with a
    // dialog of 200 gives 480 - 200 = 280.
    Tween::to(mssgBox, SLIDE_SECONDS, slideTo(m_height / 2 - mssgBox->height()));
    setDialogButtons(true);
}

void DownloadsScreen::setDialogButtons(bool answering) {
    DisplayNode* cancel = mssgBox->child(QStringLiteral("btn_Cancel"));
    DisplayNode* confirm = mssgBox->child(QStringLiteral("btn_Confirm"));
    if (answering) {
        cancel->addEventListener(PointerEvent::CLICK, this, &DownloadsScreen::onCancelDelete);
        confirm->addEventListener(PointerEvent::CLICK, this, &DownloadsScreen::onConfirmDeleteVideo);
    } else {
        // Taken off at the first answer, so that it counts once and the next opening does not
        // register the handlers twice.
        cancel->removeEventListener(PointerEvent::CLICK, this, &DownloadsScreen::onCancelDelete);
        confirm->removeEventListener(PointerEvent::CLICK, this, &DownloadsScreen::onConfirmDeleteVideo);
    }
}

// The list under the dialog stays still: a press on the cover or the dialog goes no further.
void DownloadsScreen::onCoverPress(Event& e) {
    e.stopPropagation();
}

void DownloadsScreen::onCancelDelete(Event&) {
    setDialogButtons(false);
    slideDialogOut();
}

void DownloadsScreen::onConfirmDeleteVideo(Event&) {
    setDialogButtons(false);
    // The dialog stays up without working buttons while the job runs; onDeletionEnded slides it
    // out, whatever the outcome.
    m_deletion = VideoDeletion::start(SELECTED_DATA);
    connect(m_deletion, &VideoDeletion::ended, this, &DownloadsScreen::onDeletionEnded);
}

void DownloadsScreen::onDeletionEnded(VideoDeletion::Outcome outcome) {
    slideDialogOut();
    // Whether the tile goes depends on the list and not on the outcome, so a record that is still
    // stored keeps its tile and counts in the new total.
    dropTilesOfRemovedRecords();
    QList<VideoDataPtr> remaining;
    for (const DownloadsTile* tile : thumbArray)
        remaining << tile->data;
    setLabelText(sizeText, storageText(totalMegabytes(remaining), -1));
    // Follows the removal of tiles, since it measures what is left on display.
    fitBackWithoutIt();
    if (outcome != VideoDeletion::Outcome::Deleted)
        showFailNotice();
}

// A deletion asked for on a screen that has gone since may still take its record out of the list.
void DownloadsScreen::followEarlierDeletions() {
    for (VideoDeletion* job : VideoDeletion::underWay())
        connect(job, &VideoDeletion::ended, this, &DownloadsScreen::onEarlierDeletionEnded);
}

void DownloadsScreen::onEarlierDeletionEnded() {
    // During loading nothing needs doing, because finishLoading compares the tiles with the list
    // itself. These jobs stay connected after onDispose, hence the second check.
    if (!m_loaded || m_disposed)
        return;
    dropTilesOfRemovedRecords();
    fitBackWithoutIt();
    setLabelText(sizeText, storageLine());
}

void DownloadsScreen::slideDialogOut() {
    // The covers leave the display only when the slide has ended, or the dialog would vanish at
    // once.
    Tween::to(mssgBox, SLIDE_SECONDS, slideTo(m_height, [this] { RemoveCovers(); }));
}

void DownloadsScreen::RemoveCovers() {
    removeChild(mssgBox);
    removeChild(cover);
    m_confirming = false;
}

void DownloadsScreen::showFailNotice() {
    addChild(failNotice);
    failNotice->setPos((m_width - failNotice->width()) / 2, m_height / 2 - failNotice->height());
    // The last fade left the notice transparent and hidden, so both are reset before it is shown
    // again.
    failNotice->setAlpha(1);
    failNotice->setVisible(true);
    TweenVars fade;
    fade.to = {{"alpha", 0.0}};
    fade.autoAlpha = true;
    fade.delay = NOTICE_SECONDS;
    fade.onComplete = [this] { removeChild(failNotice); };
    Tween::to(failNotice, NOTICE_FADE_SECONDS, std::move(fade));
}

// Like changes

// Called only while a video opened from the complete list is shown.
void DownloadsScreen::OnRecompose(double vID) {
    // Acts as a toggle: a video with a tile loses it, one waiting for its tile is cancelled if it
    // has left the list, and a new one is queued. Until loading ends nothing is done, since
    // loadNext reads the changed list anyway.
    if (m_disposed || !m_loaded)
        return;
    const auto shown = std::find_if(thumbArray.begin(), thumbArray.end(),
                                    [vID](const DownloadsTile* tile) { return tile->data->ID == vID; });
    if (shown != thumbArray.end()) {
        removeTile(*shown);
        layTiles();
        fitBackWithoutIt();
        return;
    }
    const auto waiting = std::find_if(m_additions.begin(), m_additions.end(),
                                      [vID](const VideoDataPtr& record) { return record->ID == vID; });
    if (waiting != m_additions.end()) {
        // Still in the list, so the tile on its way is wanted.
        if (holds(*videos, vID))
            return;
        // Unliked again before its tile came.
        if (waiting != m_additions.begin()) {
            // Only the first in the queue has a picture under way; a later one can simply be taken
            // out.
            m_additions.erase(waiting);
            return;
        }
        // Deleting the picture ends the request for the first entry, which makes room for the next
        // one.
        delete std::exchange(m_adding, nullptr);
        m_additions.removeFirst();
        startNextAddition();
        return;
    }
    // A new like is expected at the end of the list. If another record stands there, there is
    // nothing to add.
    if (videos->isEmpty() || videos->last()->ID != vID)
        return;
    m_additions.append(videos->last());
    if (!m_adding)
        startNextAddition();
}

void DownloadsScreen::startNextAddition() {
    if (m_additions.isEmpty())
        return;
    // While this picture loads, it belongs to the first entry of the queue, which stays there
    // until completion.
    m_adding = requestPicture(m_additions.first(), true);
    m_adding->addEventListener(LoadedImageEvent::LOADED_IMAGE_COMPLETE, this,
                               &DownloadsScreen::onAdditionComplete);
}

void DownloadsScreen::onAdditionComplete(Event&) {
    DisplayNode* picture = std::exchange(m_adding, nullptr);
    picture->removeEventListener(LoadedImageEvent::LOADED_IMAGE_COMPLETE, this,
                                 &DownloadsScreen::onAdditionComplete);
    DownloadsTile* tile = addTile(m_additions.takeFirst(), picture);
    // Tiles added after loading miss the pass through SetupButtons, so they get their handler and
    // normal look here.
    tile->addEventListener(PointerEvent::CLICK, this, &DownloadsScreen::onShowVideo);
    tile->showDeleteMode(false);
    fitBackToContent();
    startNextAddition();
}

// The grid

void DownloadsScreen::removeTile(DownloadsTile* tile) {
    thumbArray.removeOne(tile);
    // Both handlers are taken off because the tile may be in either mode.
    tile->removeEventListener(PointerEvent::CLICK, this, &DownloadsScreen::onShowVideo);
    tile->removeEventListener(PointerEvent::CLICK, this, &DownloadsScreen::onDeleteVideo);
    contentHolder->removeChild(tile);
    releasePicture(tile->thumb);
    // The bitmap goes at once, but the tile object is deleted later, as a handler may still be
    // working with it.
    tile->deleteLater();
}

void DownloadsScreen::layTiles() {
    // Positions follow from the index alone, so running through the list closes the gaps left by
    // removed tiles.
    for (int i = 0; i < thumbArray.size(); ++i) {
        DownloadsTile* tile = thumbArray.at(i);
        tile->setPos(VideoTile::gridPosition(i, m_width, tile->box->width()) + QPointF(0, Start));
    }
}

// As tall as the content, the background included, so never shorter than it was.
void DownloadsScreen::fitBackToContent() {
    back->setHeight(contentHolder->contentBounds().bottom());
}

// As tall as the rest of the content, but at least the visible height.
void DownloadsScreen::fitBackWithoutIt() {
    double bottom = m_height - GlobalVarContainer::HEADER_HEIGHT;
    for (int i = 0; i < contentHolder->numChildren(); ++i) {
        DisplayNode* node = contentHolder->childAt(i);
        // The background is passed over because its own height would keep the result from ever
        // shrinking; hidden nodes don't count either.
        if (node != back && node->isVisible())
            bottom = std::max(bottom, bottomOf(node));
    }
    back->setHeight(bottom);
}

void DownloadsScreen::onDispose() {
    if (m_disposed)
        return;
    m_disposed = true;
    const auto tiles = thumbArray;
    for (DownloadsTile* tile : tiles)
        removeTile(tile);
    // Pictures still being fetched belong to no tile yet, so removing the tiles does not reach
    // them.
    delete std::exchange(m_loading, nullptr);
    delete std::exchange(m_adding, nullptr);
    m_additions.clear();
    // The job itself is not stopped, only its report to this screen.
    if (m_deletion)
        disconnect(m_deletion, nullptr, this, nullptr);
    scroller->StopSlider();
    scroller->stopListeningForPresses();
}
