/*
 * Generates small video files with a picture and a sound track by running the ffmpeg program, and
 * blocks the caller until it has ended.
 */
#pragma once

#include <QProcess>
#include <QSize>
#include <QString>
#include <QStringList>

// Short H.264/AAC clips made with ffmpeg for the player's tests and benchmarks.
namespace TestClips {
// Writes an MP4 with its index first, a moving test picture and a tone; returns false when ffmpeg fails.
inline bool make(const QString& path, QSize size, double seconds, int bitRateKbps = 400) {
    // A generated picture source at 25 frames a second, so a clip of 2 seconds has 50 frames. The
    // yuv420p format used below halves the colour resolution both ways, so width and height must
    // be even for the encoder to accept them.
    const QString picture =
        QStringLiteral("testsrc2=size=%1x%2:rate=25").arg(size.width()).arg(size.height());
    QProcess ffmpeg;
    // Both generated sources are endless, and -t is what ends the clip. An existing file at the
    // path is overwritten without a question because of -y.
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-hide_banner",
                                            "-loglevel",
                                            "error",
                                            "-y",
                                            "-f",
                                            "lavfi",
                                            "-i",
                                            picture,
                                            "-f",
                                            "lavfi",
                                            "-i",
                                            "sine=frequency=440:sample_rate=44100",
                                            "-t",
                                            QString::number(seconds),
                                            "-c:v",
                                            "libx264",
                                            "-preset",
                                            "ultrafast",
                                            "-b:v",
                                            QStringLiteral("%1k").arg(bitRateKbps),
                                            "-pix_fmt",
                                            "yuv420p",
                                            "-c:a",
                                            "aac",
                                            "-b:a",
                                            "64k",
                                            "-movflags",
                                            "+faststart",
                                            path});
    // The wait fails when ffmpeg cannot be started or needs more than 60 seconds. The exit code
    // means something only after a normal exit, so that is checked first.
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitStatus() == QProcess::NormalExit &&
           ffmpeg.exitCode() == 0;
}
} // namespace TestClips
