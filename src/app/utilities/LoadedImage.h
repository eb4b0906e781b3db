#pragma once

#include "platform/DisplayNode.h"

#include <QImage>
#include <QPointer>
#include <QString>

class BitmapNode;
class Event;
class QNetworkReply;
class QUrl;
class Timer;

// A picture view without cache, for the hero pictures and the thumbnails of downloaded videos. Each try
// has 3000 ms on the ticker to bring the picture in; after the sixth abandoned try it raises
// "Loader_Timeout" and turns to the packaged "no_image.png". Raises "Show_Progress" while data arrives,
// "Transfer_Complete" each time a try's reply has brought its body whole (so the network is free while
// the picture decodes; never for a picture read from a file) and "Loaded_Image_Complete" once the
// picture is shown at its natural size; none of them during the call that asks for it.
class LoadedImage : public DisplayNode {
    Q_OBJECT
public:
    static constexpr double TRY_MS = 3000;
    static constexpr int TRIES = 6;

    LoadedImage();
    // A load still under way is dropped, its request aborted.
    ~LoadedImage() override;

    // img: a web address, or the file address or path of a stored picture, which is read from the disk.
    void loadImage(const QString& img);
    // Releases the picture's pixels; the emptied picture stays in the view. A load under way is dropped.
    void DestroyBitmap();

    BitmapNode* image;
    // Progress of the current try in percent, when the transfer announces its size.
    int Perc = 0;
    // Tries abandoned so far.
    int AbortCnt = 0;
    int origW = 0;
    int origH = 0;

private:
    void startTry(const QString& img);
    void readFile(const QString& path);
    void fetch(const QUrl& url);
    void onProgress(qint64 received, qint64 total);
    void onFinished(QNetworkReply* reply);
    void decode(const QByteArray& data);
    void onDecoded(const QImage& picture);
    void onTimeout(Event& e);
    void showPicture(const QImage& picture);
    void stopLoading();

    QString m_address;
    // Tells the answers of the current try from those of one abandoned since.
    quint64 m_try = 0;
    QPointer<QNetworkReply> m_reply;
    Timer* m_timeout;
};
