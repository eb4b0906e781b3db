/*
 * Gets the picture of an address from the disk cache or the network and puts it in the view.
 * SetImage tries the cache file first; a failed read falls through to download, whose failures
 * pass through onIOError until the packaged picture takes over. Decoded images arrive later, so
 * each answer carries the m_load of its start and is dropped if stopLoading has raised it since.
 * ReadAhead leaves its result in the m_ahead fields for a SetImage of the same address to take.
 */
#include "utilities/CachedImage.h"

#include "AppLogging.h"
#include "GlobalVarContainer.h"
#include "Main.h"
#include "platform/BitmapNode.h"
#include "platform/FileRoots.h"
#include "platform/ImageDecoder.h"
#include "utilities/ImageCacheFolder.h"
#include "utilities/LoadedImageEvent.h"
#include "utilities/NetworkAccess.h"
#include "utilities/ReplyBody.h"

#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QNetworkReply>
#include <QPainter>
#include <utility>

CachedImage::CachedImage() = default;

CachedImage::~CachedImage() {
    stopLoading();
}

void CachedImage::SetImage(const QString& s) {
    // The read ahead serves this request, so nothing is restarted. If its answer is still due,
    // onReadAhead hands it over when it comes; if it is already there, the hand-over is queued,
    // which keeps the completion event out of this call.
    if (!m_aheadAddress.isEmpty() && s == m_aheadAddress) {
        m_aheadWanted = true;
        if (m_aheadAnswered)
            QMetaObject::invokeMethod(
                this,
                [this, load = m_load] {
                    // A new load changes m_load and a first hand-over clears m_aheadWanted, so two
                    // SetImage calls in a row show the picture once.
                    if (load == m_load && m_aheadWanted)
                        takeReadAhead();
                },
                Qt::QueuedConnection);
        return;
    }
    stopLoading();
    cacheKey = ImageCacheFolder::keyOf(s);
    const QString file = ImageCacheFolder::pathOf(cacheKey);
    if (!file.isEmpty() && QFileInfo(file).isFile())
        readCacheFile(file, s);
    else
        download(s);
}

void CachedImage::ReadAhead(const QString& s, BackgroundWork::Lane lane) {
    stopLoading();
    cacheKey = ImageCacheFolder::keyOf(s);
    const QString file = ImageCacheFolder::pathOf(cacheKey);
    // With no stored copy m_aheadAddress stays empty, and a later SetImage takes its ordinary
    // path.
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return;
    m_aheadAddress = s;
    const quint64 load = m_load;
    ImageDecoder::decodeFileAsync(
        file, this,
        [this, load](bool read, const QImage& image, qint64, const QString&) {
            if (load == m_load)
                onReadAhead(read, image);
        },
        MAX_WIDTH, lane);
}

void CachedImage::onReadAhead(bool read, const QImage& image) {
    m_aheadAnswered = true;
    m_aheadRead = read;
    m_aheadImage = image;
    if (m_aheadWanted)
        takeReadAhead();
}

void CachedImage::takeReadAhead() {
    // The state is emptied before onCacheRead, which can raise the completion event, and a
    // listener may then call SetImage again.
    const QString address = std::exchange(m_aheadAddress, {});
    const QImage image = std::exchange(m_aheadImage, {});
    m_aheadAnswered = m_aheadWanted = false;
    onCacheRead(ImageCacheFolder::pathOf(cacheKey), address, m_aheadRead, image);
}

void CachedImage::readCacheFile(const QString& file, const QString& s) {
    const quint64 load = m_load;
    ImageDecoder::decodeFileAsync(
        file, this,
        [this, load, file, s](bool read, const QImage& image, qint64, const QString&) {
            if (load == m_load)
                onCacheRead(file, s, read, image);
        },
        MAX_WIDTH);
}

void CachedImage::onCacheRead(const QString& file, const QString& s, bool read, const QImage& image) {
    // A file that could not be read at all is left in place; only one that was read but not
    // decoded is removed below.
    if (!read) {
        download(s);
        return;
    }
    if (image.isNull()) {
        // Damaged or cut short on disk: forget it and fetch the picture again, which writes a new
        // copy.
        qCInfo(lcPictures).noquote() << "CACHE FILE UNREADABLE: " + cacheKey;
        QFile::remove(file);
        download(s);
        return;
    }
    show(image, this);
    complete();
}

void CachedImage::download(const QString& s) {
    m_address = s;
    m_reply = NetworkAccess::get(QUrl(s));
    QNetworkReply* reply = m_reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] { onDownloaded(reply); });
}

void CachedImage::onDownloaded(QNetworkReply* reply) {
    // The reply is freed only once control is back in the event loop, so it can still be read
    // below.
    reply->deleteLater();
    m_reply = nullptr;
    if (NetworkAccess::errorOf(reply) != QNetworkReply::NoError) {
        qCInfo(lcPictures).noquote() << "PICTURE NOT RECEIVED: " + m_address + ": " +
                                            NetworkAccess::errorTextOf(reply);
        onIOError();
        return;
    }
    QByteArray body;
    if (!ReplyBody::readWhole(reply, body)) {
        qCInfo(lcPictures).noquote() << "PICTURE CUT SHORT: " + m_address;
        onIOError();
        return;
    }
    const quint64 load = m_load;
    ImageDecoder::decodeAsync(
        body, this,
        [this, load](const QImage& image) {
            if (load != m_load)
                return;
            if (image.isNull())
                onIOError();
            else
                showDownloaded(image);
        },
        MAX_WIDTH);
}

// A transfer error, a short body and an undecodable picture all count here. From a count of 0,
// failures 1 to 6 ask again at once and the seventh loads the packaged picture.
void CachedImage::onIOError() {
    ++m_failures;
    if (m_failures < TRIES)
        download(m_address);
    else
        loadFallback();
}

void CachedImage::loadFallback() {
    qCInfo(lcPictures).noquote() << "Loader TIMED OUT!!!! - LOADING BLANK IMAGE";
    const quint64 load = m_load;
    ImageDecoder::decodeFileAsync(FileRoots::applicationPath("no_image.png"), this,
                                  [this, load](bool, const QImage& image, qint64, const QString&) {
                                      if (load != m_load)
                                          return;
                                      if (image.isNull())
                                          qCInfo(lcPictures).noquote() << "no_image.png CANNOT BE LOADED";
                                      // Completion is raised even when the packaged picture fails
                                      // to load, so a waiting listener still gets its answer.
                                      show(image, this);
                                      complete();
                                  });
}

void CachedImage::showDownloaded(const QImage& image) {
    m_holder = new DisplayNode(this);
    show(image, m_holder);
    const QImage copy = flattenedCopy();
    // The picture is shown whether or not it can be cached; an empty copy or an absent Main only
    // skips the writing.
    if (!copy.isNull() && GlobalVarContainer::MainBase)
        GlobalVarContainer::MainBase->AddBitmap(copy, cacheKey);
    complete();
}

void CachedImage::show(const QImage& image, DisplayNode* parent) {
    m_picture = new BitmapNode(image, parent);
    // Only ever scales down: a width of 720 gets the scale 0.5, a width of 200 stays. Without the
    // cast the integer division would give 0.
    if (image.width() > MAX_WIDTH)
        m_picture->setScaleXY(qreal(MAX_WIDTH) / image.width());
}

// The holder as shown, in whole pixels, drawn on opaque white.
QImage CachedImage::flattenedCopy() const {
    // The casts drop fractions, so a holder of 360 by 202.5 gives a copy of 360 by 202.
    const QSize size(int(m_holder->width()), int(m_holder->height()));
    if (size.isEmpty())
        return {};
    QImage copy(size, QImage::Format_ARGB32_Premultiplied);
    copy.fill(Qt::white);
    QPainter painter(&copy);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(m_picture->mapRectToParent(m_picture->boundingRect()), m_picture->image());
    return copy;
}

void CachedImage::complete() {
    dispatchEvent(LoadedImageEvent(LoadedImageEvent::LOADED_IMAGE_COMPLETE));
}

void CachedImage::DestroyBitmap() {
    // Comes first, as an answer arriving after the deletion would put a picture back into the
    // view.
    stopLoading();
    if (m_holder)
        delete m_holder;
    else
        delete m_picture;
    m_holder = nullptr;
    m_picture = nullptr;
}

void CachedImage::stopLoading() {
    ++m_load;
    m_aheadAddress.clear();
    m_aheadAnswered = m_aheadWanted = false;
    m_aheadImage = {};
    if (m_reply) {
        // Disconnected before the abort, since abort emits finished and onDownloaded would count
        // it as a failure and ask again.
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
        m_reply = nullptr;
    }
}
