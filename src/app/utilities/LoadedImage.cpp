/*
 * Brings a picture from the disk or the network into the image node, trying again on a timer.
 * startTry drops the try under way, picks the source and starts the clock; both sources meet in
 * onDecoded, and showPicture stops the clock once there is a picture. A failed read, transfer or
 * decode is only logged: the clock runs on, and onTimeout starts the next try. stopLoading raises
 * m_try, so a late answer of the decoder no longer matches and is dropped.
 */
#include "utilities/LoadedImage.h"

#include "AppLogging.h"
#include "platform/BitmapNode.h"
#include "platform/FileRoots.h"
#include "platform/ImageDecoder.h"
#include "platform/Timer.h"
#include "utilities/LoadedImageEvent.h"
#include "utilities/NetworkAccess.h"
#include "utilities/ReplyBody.h"

#include <QDir>
#include <QNetworkReply>
#include <QUrl>
#include <cmath>

LoadedImage::LoadedImage() : image(new BitmapNode({}, this)), m_timeout(new Timer(TRY_MS, 1, this)) {
    m_timeout->addEventListener(TimerEvent::TIMER_COMPLETE, this, &LoadedImage::onTimeout);
}

LoadedImage::~LoadedImage() {
    stopLoading();
}

void LoadedImage::loadImage(const QString& img) {
    startTry(img);
}

void LoadedImage::startTry(const QString& img) {
    stopLoading();
    m_address = img;
    const QUrl url(img);
    // A plain path is tested before the address is used, since the drive letter of "C:/a.png"
    // would be read as a URL scheme.
    if (QDir::isAbsolutePath(img))
        readFile(img);
    else if (url.isLocalFile())
        readFile(url.toLocalFile());
    else
        fetch(url);
    m_timeout->reset();
    m_timeout->start();
}

void LoadedImage::readFile(const QString& path) {
    const quint64 attempt = m_try;
    ImageDecoder::decodeFileAsync(
        path, this, [this, attempt](bool read, const QImage& picture, qint64 bytes, const QString& error) {
            if (attempt != m_try)
                return;
            if (!read) {
                qCInfo(lcPictures).noquote() << "infoIOErrorEvent " + error;
                return;
            }
            onProgress(bytes, bytes);
            // A listener of the progress may have started another try.
            if (attempt == m_try)
                onDecoded(picture);
        });
}

void LoadedImage::fetch(const QUrl& url) {
    m_reply = NetworkAccess::get(url);
    QNetworkReply* reply = m_reply;
    connect(reply, &QNetworkReply::downloadProgress, this, &LoadedImage::onProgress);
    connect(reply, &QNetworkReply::finished, this, [this, reply] { onFinished(reply); });
}

void LoadedImage::onProgress(qint64 received, qint64 total) {
    // Without a known size Perc keeps its value. With one, 50000 of 80000 bytes make 62.5, which
    // lround takes to 63.
    if (total > 0)
        Perc = int(std::lround(double(received) / double(total) * 100));
    dispatchEvent(LoadedImageEvent(LoadedImageEvent::SHOW_PROGRESS));
}

void LoadedImage::onFinished(QNetworkReply* reply) {
    reply->deleteLater();
    m_reply = nullptr;
    if (NetworkAccess::errorOf(reply) != QNetworkReply::NoError) {
        qCInfo(lcPictures).noquote() << "infoIOErrorEvent " + NetworkAccess::errorTextOf(reply);
        return;
    }
    QByteArray body;
    if (!ReplyBody::readWhole(reply, body)) {
        qCInfo(lcPictures).noquote() << "infoIOErrorEvent " + m_address + " cut short";
        return;
    }
    // Decoding is asked for before the event goes out, so that it carries this try's number: if a
    // listener starts another load, this picture is dropped.
    decode(body);
    dispatchEvent(LoadedImageEvent(LoadedImageEvent::TRANSFER_COMPLETE, false));
}

void LoadedImage::decode(const QByteArray& data) {
    const quint64 attempt = m_try;
    ImageDecoder::decodeAsync(data, this, [this, attempt](const QImage& picture) {
        if (attempt == m_try)
            onDecoded(picture);
    });
}

void LoadedImage::onDecoded(const QImage& picture) {
    if (picture.isNull())
        qCInfo(lcPictures).noquote() << "infoIOErrorEvent " + m_address +
                                            " is not a whole picture of a size that can be shown";
    else
        showPicture(picture);
}

void LoadedImage::onTimeout(Event&) {
    ++AbortCnt;
    // Counted from 0, five time-outs ask for the same address again; the sixth makes AbortCnt 6
    // and turns to the blank picture, about 18 s after the first try began.
    if (AbortCnt < TRIES) {
        startTry(m_address);
        return;
    }
    qCInfo(lcPictures).noquote() << "Loader TIMED OUT!!!! - LOADING BLANK IMAGE";
    dispatchEvent(LoadedImageEvent(LoadedImageEvent::LOADER_TIMEOUT));
    startTry(FileRoots::applicationPath("no_image.png"));
}

void LoadedImage::showPicture(const QImage& picture) {
    m_timeout->stop();
    image->setImage(picture);
    origW = picture.width();
    origH = picture.height();
    dispatchEvent(LoadedImageEvent(LoadedImageEvent::LOADED_IMAGE_COMPLETE));
}

void LoadedImage::DestroyBitmap() {
    stopLoading();
    // stopLoading leaves the timer alone; left running, it would start another try and bring a
    // picture back.
    m_timeout->stop();
    image->clear();
}

void LoadedImage::stopLoading() {
    ++m_try;
    if (m_reply) {
        // abort() emits finished during the call, so the reply is disconnected first; otherwise
        // onFinished would run for a dropped try.
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
        m_reply = nullptr;
    }
}
