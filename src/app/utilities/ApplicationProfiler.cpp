/*
 * Counts frames and, a little over once a second, rewrites two text lines with the frame rate and
 * the resident memory of the process. The constructor builds the box and subscribes to the ticker;
 * from then on onFrame measures against the moment of the last rewrite, so m_frames and
 * m_lastUpdate must be reset together.
 */
#include "utilities/ApplicationProfiler.h"

#include "platform/RectNode.h"
#include "platform/TextField.h"
#include "platform/Ticker.h"

#include <QFile>
#include <cmath>
#include <unistd.h>

ApplicationProfiler::ApplicationProfiler() : m_lastUpdate(Ticker::instance().now()) {
    new RectNode(80, 40, Qt::black, this);
    m_fps = new TextField(this);
    m_memory = new TextField(this);
    m_memory->setY(20);
    TextFormat format;
    format.size = 11;
    format.color = Qt::white;
    for (TextField* line : {m_fps, m_memory})
        line->setDefaultFormat(format);
    connect(&Ticker::instance(), &Ticker::frame, this, &ApplicationProfiler::onFrame);
}

// Cuts to one decimal instead of rounding: 61 frames in 1.017 s make 59.98, shown as 59.9.
QString ApplicationProfiler::fpsText(int frames, double seconds) {
    return "FPS: " + QString::number(std::floor(frames / seconds * 10) / 10);
}

QString ApplicationProfiler::memoryText(qint64 bytes) {
    return "Mem: " + QString::number(bytes / 1024.0, 'f', 3);
}

void ApplicationProfiler::onFrame() {
    ++m_frames;
    const double now = Ticker::instance().now();
    const double seconds = (now - m_lastUpdate) / 1000;
    if (seconds <= 1)
        return;
    m_fps->setText(fpsText(m_frames, seconds));
    m_memory->setText(memoryText(residentBytes()));
    m_frames = 0;
    m_lastUpdate = now;
}

// The second field of statm is the resident set in pages, hence the page size.
qint64 ApplicationProfiler::residentBytes() {
    QFile statm("/proc/self/statm");
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}
