/*
 * Compresses ARGB pixels in memory into JPEG or PNG bytes through libjpeg and libpng. Each public
 * method checks the buffer against the size, then calls a compress function that sets the jump
 * target, configures the library and feeds it the rows. On a fatal error the library's callback
 * jumps back there, the library's state is destroyed and false is returned; the public method then
 * logs the failure and returns an empty array.
 */
#include "workers/CacheImageEncoder.h"

#include "AppLogging.h"

#include <QDebug>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <png.h>
#include <vector>
#include <zlib.h>

// Both libraries report a fatal error by jumping back to the setjmp of the encoding function, so the
// code between a setjmp and the library calls holds no C++ object that a jump would skip.

namespace {
constexpr int BYTES_PER_PIXEL = 4;

// The match must be exact, because the encoders compute row addresses from width and height alone:
// 2 x 3 pixels need 24 bytes. Widening before the multiplication matters on a 64-bit build, where
// 30000 x 30000 x 4 = 3,600,000,000 would not fit an int.
bool fits(const QByteArray& argb, int width, int height) {
    return width > 0 && height > 0 && argb.size() == qsizetype(width) * height * BYTES_PER_PIXEL;
}

// The manager has to stay the first member: the library hands back a pointer to it, which
// onJpegError casts to the whole struct.
struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Formats the text first, while cinfo is still alive. It must not return, as libjpeg does not
// expect error_exit to come back.
void onJpegError(j_common_ptr cinfo) {
    auto* error = reinterpret_cast<JpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, error->message);
    std::longjmp(error->jump, 1);
}

// Returns false on a library error, with the message in error->message.
bool compressJpeg(const unsigned char* argb, int width, int height, unsigned char** out,
                  unsigned long* outSize, JpegError* error) {
    jpeg_compress_struct cinfo;
    cinfo.err = jpeg_std_error(&error->manager);
    error->manager.error_exit = onJpegError;
    // Set before jpeg_create_compress, the first call that can fail, so that an error there
    // already has a place to land.
    if (setjmp(error->jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, out, outSize);

    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = BYTES_PER_PIXEL;
    cinfo.in_color_space = JCS_EXT_ARGB;
    // Needs the input colour space set first. It resets the quantisation tables and sampling
    // factors, so quality and sampling are changed only after it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, CacheImageEncoder::JPEG_QUALITY, TRUE);
    // The library's default stores colour at half resolution in both directions; factors of 1 for
    // each component keep one colour sample per pixel.
    for (int c = 0; c < cinfo.num_components; ++c) {
        cinfo.comp_info[c].h_samp_factor = 1;
        cinfo.comp_info[c].v_samp_factor = 1;
    }
    cinfo.write_JFIF_header = TRUE;
    cinfo.JFIF_major_version = 1;
    cinfo.JFIF_minor_version = 1;
    cinfo.density_unit = 1; // dots per inch
    cinfo.X_density = CacheImageEncoder::DOTS_PER_INCH;
    cinfo.Y_density = CacheImageEncoder::DOTS_PER_INCH;

    jpeg_start_compress(&cinfo, TRUE);
    const size_t stride = size_t(width) * BYTES_PER_PIXEL;
    // jpeg_write_scanlines advances next_scanline, which is what ends the loop. With a width of
    // 100, row 3 starts at byte 1200.
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<unsigned char*>(argb + cinfo.next_scanline * stride);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

struct PngOutput {
    QByteArray* bytes;
    std::jmp_buf jump;
    const char* message = "";
};

// libpng requires that its error callback does not return, hence the jump.
void onPngError(png_structp png, png_const_charp message) {
    auto* output = static_cast<PngOutput*>(png_get_error_ptr(png));
    output->message = message;
    std::longjmp(output->jump, 1);
}

// Without a callback of its own, libpng would print its warnings to standard error.
void onPngWarning(png_structp, png_const_charp) {}

void onPngWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* output = static_cast<PngOutput*>(png_get_io_ptr(png));
    output->bytes->append(reinterpret_cast<const char*>(data), qsizetype(length));
}

// Has to exist although there is nothing to flush: given none, libpng falls back to one that
// treats the io pointer as a FILE.
void onPngFlush(png_structp) {}

// rows needs room for height pointers. The caller owns it, so a jump out of here skips no vector's
// destructor.
bool compressPng(const unsigned char* argb, int width, int height, png_bytepp rows, PngOutput* output) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, output, onPngError, onPngWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    // A failed info struct and any later library error share this clean-up;
    // png_destroy_write_struct accepts a null info.
    if (!info || setjmp(output->jump)) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, output, onPngWrite, onPngFlush);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    // PNG stores density per metre: 72 / 0.0254 is 2834.6, written as 2834.
    png_set_pHYs(png, info, CacheImageEncoder::PIXELS_PER_METRE, CacheImageEncoder::PIXELS_PER_METRE,
                 PNG_RESOLUTION_METER);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    // libpng starts a new IDAT chunk each time its output buffer fills: one buffer that holds the whole
    // compressed image gives one chunk.
    const size_t stride = size_t(width) * BYTES_PER_PIXEL;
    // The extra byte per row is the filter type that PNG puts before it: 100 x 50 pixels make 401
    // x 50 = 20,050 bytes before compression, and compressBound gives the largest size those can
    // compress to.
    png_set_compression_buffer_size(png, compressBound(uLong((stride + 1) * size_t(height))));

    for (int y = 0; y < height; ++y)
        rows[y] = const_cast<unsigned char*>(argb + size_t(y) * stride);
    png_write_info(png, info);
    png_set_swap_alpha(png); // the rows are ARGB, PNG stores RGBA
    png_write_image(png, rows);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}
} // namespace

QByteArray CacheImageEncoder::encodeJpeg(const QByteArray& argb, int width, int height) {
    if (!fits(argb, width, height))
        return {};
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    JpegError error;
    const bool ok = compressJpeg(reinterpret_cast<const unsigned char*>(argb.constData()), width, height,
                                 &out, &outSize, &error);
    QByteArray bytes;
    if (ok)
        bytes = QByteArray(reinterpret_cast<const char*>(out), qsizetype(outSize));
    else
        qCInfo(lcPictures).noquote() << "JPEG ENCODING FAILED: " + QString::fromLocal8Bit(error.message);
    std::free(out);
    return bytes;
}

QByteArray CacheImageEncoder::encodePng(const QByteArray& argb, int width, int height) {
    if (!fits(argb, width, height))
        return {};
    QByteArray bytes;
    std::vector<png_bytep> rows(size_t(height), nullptr);
    PngOutput output;
    output.bytes = &bytes;
    if (!compressPng(reinterpret_cast<const unsigned char*>(argb.constData()), width, height, rows.data(),
                     &output)) {
        qCInfo(lcPictures).noquote() << "PNG ENCODING FAILED: " + QString::fromLocal8Bit(output.message);
        return {};
    }
    return bytes;
}
