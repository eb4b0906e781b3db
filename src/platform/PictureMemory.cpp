#include "platform/PictureMemory.h"

#include "platform/BackgroundWork.h"

#include <QMutexLocker>
#include <QtNumeric>
#include <memory>
#include <utility>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {
#ifdef Q_OS_LINUX
constexpr bool KEEPS_BLOCKS = true;
const qsizetype PAGE_BYTES = sysconf(_SC_PAGESIZE);
#else
constexpr bool KEEPS_BLOCKS = false;
constexpr qsizetype PAGE_BYTES = 4096;
#endif

// As QImage counts the bytes of a row of its own memory: whole 32-bit words.
qsizetype bytesPerLine(int width, QImage::Format format) {
    return ((qsizetype(width) * QImage::toPixelFormat(format).bitsPerPixel() + 31) >> 5) << 2;
}

qsizetype wholePages(qsizetype bytes) {
    return (bytes + PAGE_BYTES - 1) / PAGE_BYTES * PAGE_BYTES;
}
} // namespace

PictureMemory& PictureMemory::shared() {
    // Never destroyed: a worker may still be making a block as the process ends.
    static auto* memory = new PictureMemory([](std::function<void()> work) {
        BackgroundWork::run(BackgroundWork::Lane::Parallel, std::move(work));
    });
    return *memory;
}

PictureMemory::PictureMemory(Schedule schedule) : m_schedule(std::move(schedule)) {}

PictureMemory::~PictureMemory() {
    unmap(m_ready);
}

void PictureMemory::prepareAhead() {
    if (!KEEPS_BLOCKS)
        return;
    {
        QMutexLocker lock(&m_mutex);
        if (m_ready.start || m_preparing)
            return;
        m_preparing = true;
    }
    m_schedule([this] { prepare(); });
}

QImage PictureMemory::image(QSize size, QImage::Format format) {
    const qsizetype lineBytes = bytesPerLine(size.width(), format);
    qsizetype bytes = 0;
    if (!KEEPS_BLOCKS || size.isEmpty() || qMulOverflow(lineBytes, qsizetype(size.height()), &bytes) ||
        bytes < LARGE_BYTES)
        return QImage(size, format);
    const Block block = take(bytes);
    prepareAhead();
    if (!block.start)
        return QImage(size, format);
    return QImage(block.start, size.width(), size.height(), lineBytes, format, release, new Block(block));
}

qsizetype PictureMemory::readyBytes() const {
    QMutexLocker lock(&m_mutex);
    return m_ready.bytes;
}

// The ready block for a picture of bytes, whole, or nothing when it is too small; either way the next
// block is made for this picture's size.
PictureMemory::Block PictureMemory::take(qsizetype bytes) {
    const qsizetype used = wholePages(bytes);
    Block ready;
    {
        QMutexLocker lock(&m_mutex);
        m_nextBytes = used;
        ready = std::exchange(m_ready, {});
    }
    if (ready.bytes < used) {
        if (ready.start)
            m_schedule([ready] { unmap(ready); });
        return {};
    }
    // Only the pages of the tail go back at once; its addresses stay the block's until it is freed.
    if (const Block tail{ready.start + used, ready.bytes - used}; tail.bytes > 0)
        m_schedule([tail] { giveBack(tail); });
    return ready;
}

void PictureMemory::prepare() {
    qsizetype bytes = 0;
    {
        QMutexLocker lock(&m_mutex);
        bytes = m_nextBytes;
    }
    const Block block = map(bytes);
    QMutexLocker lock(&m_mutex);
    m_ready = block;
    m_preparing = false;
}

void PictureMemory::release(void* block) {
    const std::unique_ptr<Block> owned(static_cast<Block*>(block));
    unmap(*owned);
}

PictureMemory::Block PictureMemory::map(qsizetype bytes) {
#ifdef Q_OS_LINUX
    void* start = mmap(nullptr, size_t(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (start == MAP_FAILED)
        return {};
    const Block block{static_cast<uchar*>(start), bytes};
    writeOnce(block);
    return block;
#else
    Q_UNUSED(bytes);
    return {};
#endif
}

// Every page written once, as a decode would: by the system in one call where it can, else page by page.
void PictureMemory::writeOnce(Block block) {
#ifdef MADV_POPULATE_WRITE
    if (madvise(block.start, size_t(block.bytes), MADV_POPULATE_WRITE) == 0)
        return;
#endif
    volatile uchar* const bytes = block.start;
    for (qsizetype at = 0; at < block.bytes; at += PAGE_BYTES)
        bytes[at] = 0;
}

void PictureMemory::unmap(Block block) {
#ifdef Q_OS_LINUX
    if (block.start)
        munmap(block.start, size_t(block.bytes));
#else
    Q_UNUSED(block);
#endif
}

void PictureMemory::giveBack(Block block) {
#ifdef Q_OS_LINUX
    madvise(block.start, size_t(block.bytes), MADV_DONTNEED);
#else
    Q_UNUSED(block);
#endif
}
