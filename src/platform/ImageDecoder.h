#pragma once

#include "platform/BackgroundWork.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <functional>

class QObject;

// Turns the bytes of a JPEG, PNG or other picture file into an image ready to draw. The asynchronous
// forms decode on the parallel lane of BackgroundWork and answer on the thread of context through its
// event loop, never during the call; once context is destroyed no answer comes. A null image means the bytes
// are not a whole picture: not a picture at all, a JPEG or PNG cut short, or one larger than MAX_SIZE once
// reduced.
//
// A picture wider than maxWidth (when given) is decoded at that width, its height following the same
// scale and cut to whole pixels, so a large picture never costs its full size.
class ImageDecoder {
public:
    using Done = std::function<void(const QImage& image)>;
    // read is false when the file could not be read (error says why); bytes is its size once read.
    using FileDone = std::function<void(bool read, const QImage& image, qint64 bytes, const QString& error)>;

    static constexpr QSize MAX_SIZE{4096, 4096};

    static QImage decode(const QByteArray& data, int maxWidth = 0);
    static void decodeAsync(const QByteArray& data, QObject* context, Done done, int maxWidth = 0);
    // Reads the file and decodes it on the same background thread: one hand-off for a stored picture. The
    // read is not ordered with the file lane's work: it may come before a write asked there earlier. A
    // picture read before it is wanted goes on the lane for work ahead.
    static void decodeFileAsync(const QString& path, QObject* context, FileDone done, int maxWidth = 0,
                                BackgroundWork::Lane lane = BackgroundWork::Lane::Parallel);

    // decode() by Qt's image reader alone, as it decodes every picture that JpegDecoder does not take.
    static QImage decodeWithReader(const QByteArray& data, int maxWidth);

private:
    static bool isCutShort(const QByteArray& data, const QByteArray& format);
    static QSize decodedSize(const QSize& size, int maxWidth);
    static bool isTooLarge(const QSize& size);
};
