#pragma once

#include <QImage>
#include <QMutex>
#include <QSize>
#include <functional>

// Memory for large decoded pictures that is written once already when the decode starts, so that the
// decode does not wait for the system to hand out each fresh page as it writes its rows. One block is
// kept ready, made on a worker; a large picture that fits takes it, and a worker makes the next one at
// that picture's size, so a catalogue's usual picture size is learnt. The pages a picture leaves unused
// are given back, and the block is freed with the last copy of its image. Any other picture, or one
// asked for while no block is ready, is allocated as QImage allocates it. Only Linux keeps blocks.
//
// Thread-safe. An instance outlives the work it schedules.
class PictureMemory {
public:
    using Schedule = std::function<void(std::function<void()> work)>;

    // Smaller pictures come and go too often, and fault in too few pages, to be worth a block.
    static constexpr qsizetype LARGE_BYTES = 1024 * 1024;
    // Before any picture has been seen: a 1024 x 1024 picture at four bytes a pixel.
    static constexpr qsizetype FIRST_BYTES = 4 * 1024 * 1024;

    // The one the decoders use; it makes its blocks on the parallel lane of BackgroundWork.
    static PictureMemory& shared();

    // schedule runs the work it is given, on another thread or later.
    explicit PictureMemory(Schedule schedule);
    ~PictureMemory();
    PictureMemory(const PictureMemory&) = delete;
    PictureMemory& operator=(const PictureMemory&) = delete;

    // Has a block made ready, unless one is ready or being made.
    void prepareAhead();
    // An uninitialised image of size and format, as QImage(size, format) gives, over the ready block
    // where it is large and fits.
    QImage image(QSize size, QImage::Format format);
    // The size of the block ready now; 0 when none is.
    qsizetype readyBytes() const;

private:
    struct Block {
        uchar* start = nullptr;
        qsizetype bytes = 0;
    };

    static Block map(qsizetype bytes);
    static void writeOnce(Block block);
    static void unmap(Block block);
    static void giveBack(Block block);
    // The cleanup of an image made over a block.
    static void release(void* block);

    Block take(qsizetype bytes);
    void prepare();

    Schedule m_schedule;
    mutable QMutex m_mutex;
    Block m_ready;
    qsizetype m_nextBytes = FIRST_BYTES;
    bool m_preparing = false;
};
