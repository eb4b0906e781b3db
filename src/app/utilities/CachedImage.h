#pragma once

#include "platform/BackgroundWork.h"
#include "platform/DisplayNode.h"

#include <QImage>
#include <QPointer>
#include <QString>

class BitmapNode;
class QNetworkReply;

// A picture view with a disk cache, for the thumbnails and category pictures of the content server.
// A picture found in the cache is read with no request; otherwise it is downloaded (7 tries in all,
// then the packaged "no_image.png"; a transfer that stalls counts as failed, see NetworkAccess), and a
// reduced copy flattened on white is queued with Main for the
// image worker to write into the cache. Raises "Loaded_Image_Complete" once the view holds a picture,
// at most 360 pixels wide in its own coordinates; never during the call that asks for it.
//
// ReadAhead starts reading and decoding the stored copy of a picture before it is wanted, with no
// request and nothing shown: a SetImage of the same address then takes what it read. It goes on the
// lane for work ahead unless it is wanted as soon as it is read.
class CachedImage : public DisplayNode {
    Q_OBJECT
public:
    static constexpr int MAX_WIDTH = 360;
    static constexpr int TRIES = 7;

    CachedImage();
    // A load still under way is dropped, its request aborted.
    ~CachedImage() override;

    void SetImage(const QString& s);
    void ReadAhead(const QString& s, BackgroundWork::Lane lane = BackgroundWork::Lane::Ahead);
    // Takes the picture out of the view and releases it; a load still under way is dropped.
    void DestroyBitmap();

    // The cache key of the address last given.
    QString cacheKey;

    // The picture shown, none while empty.
    BitmapNode* picture() const { return m_picture; }

private:
    void readCacheFile(const QString& file, const QString& s);
    void onCacheRead(const QString& file, const QString& s, bool read, const QImage& image);
    void onReadAhead(bool read, const QImage& image);
    void takeReadAhead();
    void download(const QString& s);
    void onDownloaded(QNetworkReply* reply);
    void onIOError();
    void loadFallback();
    void showDownloaded(const QImage& image);
    void show(const QImage& image, DisplayNode* parent);
    QImage flattenedCopy() const;
    void complete();
    void stopLoading();

    QString m_address;
    int m_failures = 0;
    // Tells the answers of the current load from those of one dropped since.
    quint64 m_load = 0;
    QPointer<QNetworkReply> m_reply;
    // The read ahead under way or done, empty when there is none; its answer once it came.
    QString m_aheadAddress;
    bool m_aheadAnswered = false;
    bool m_aheadWanted = false;
    bool m_aheadRead = false;
    QImage m_aheadImage;
    DisplayNode* m_holder = nullptr;
    BitmapNode* m_picture = nullptr;
};
