/*
 * Packs and unpacks the maps exchanged with the image worker, and turns a QImage into the bytes a
 * command carries. The method name sits under a different key in a command than in a progress
 * message, which is how the two are told apart. The reading functions do not check the kind, so
 * isCommand or isProgress has to come first.
 */
#include "workers/SaveImageMessage.h"

#include <QImage>
#include <QVariantList>
#include <QtEndian>

namespace {
const QString COMMAND = QStringLiteral("command");
const QString PROGRESS = QStringLiteral("progress");
const QString ARGUMENTS = QStringLiteral("arguments");
} // namespace

QVariantMap SaveImageMessage::command(const QByteArray& pixels, int width, int height, const QString& key) {
    return {{COMMAND, METHOD}, {ARGUMENTS, QVariantList{pixels, width, height, key}}};
}

bool SaveImageMessage::isCommand(const QVariantMap& message) {
    return message.value(COMMAND) == METHOD && message.value(ARGUMENTS).toList().size() == 4;
}

// isCommand checks the number of arguments, not their types; one that cannot be converted reads as
// empty or 0 here.
SaveImageMessage::Command SaveImageMessage::readCommand(const QVariantMap& message) {
    const QVariantList arguments = message.value(ARGUMENTS).toList();
    return {arguments.value(0).toByteArray(), arguments.value(1).toInt(), arguments.value(2).toInt(),
            arguments.value(3).toString()};
}

QVariantMap SaveImageMessage::progress(const QString& key) {
    return {{PROGRESS, METHOD}, {ARGUMENTS, QVariantList{key}}};
}

bool SaveImageMessage::isProgress(const QVariantMap& message) {
    return message.value(PROGRESS) == METHOD;
}

QString SaveImageMessage::progressKey(const QVariantMap& message) {
    return message.value(ARGUMENTS).toList().value(0).toString();
}

void SaveImageMessage::copyPixels(const QImage& bitmap, QByteArray& pixels) {
    // Gives one known layout with straight alpha, whatever format bitmap has.
    const QImage argb = bitmap.convertToFormat(QImage::Format_ARGB32);
    const int width = argb.width();
    const qsizetype rowBytes = qsizetype(width) * 4;
    // Resizing to nothing first: a buffer still shared with the last command is replaced, not copied.
    pixels.resize(0);
    // For 2 x 3 pixels rowBytes is 8 and the buffer 24 bytes, with row 1 at byte 8.
    pixels.resize(rowBytes * argb.height());
    char* out = pixels.data();
    // In memory an ARGB32 pixel is a native 32-bit value 0xAARRGGBB; big-endian order gives A, R, G, B.
    for (int y = 0; y < argb.height(); ++y)
        qToBigEndian<quint32>(argb.constScanLine(y), width, out + y * rowBytes);
}
