#include "document/jpegencoder.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#include <jpeglib.h>

namespace JpegEncoder {
namespace {

// libjpeg's default on an error is to end the process; here it jumps back
// to the encoder with the message instead.
struct ErrorJump {
    jpeg_error_mgr manager;
    std::jmp_buf back;
    char message[JMSG_LENGTH_MAX];
};

void onError(j_common_ptr info)
{
    auto* jump = reinterpret_cast<ErrorJump*>(info->err);
    (*info->err->format_message)(info, jump->message);
    std::longjmp(jump->back, 1);
}

void onMessage(j_common_ptr, int) {}

// The picture's own bytes go in as they lie in memory, alpha skipped.
constexpr J_COLOR_SPACE kPictureLayout =
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    JCS_EXT_BGRX;
#else
    JCS_EXT_XRGB;
#endif

// Nothing here has a destructor: longjmp leaves it. The file comes back in
// a buffer of libjpeg's (malloc), freed by the caller; false with the
// message on a failure.
bool compress(const QImage& picture, int quality, unsigned char** file, unsigned long* size, ErrorJump& jump)
{
    jpeg_compress_struct info;
    info.err = jpeg_std_error(&jump.manager);
    jump.manager.error_exit = onError;
    jump.manager.emit_message = onMessage;
    if (setjmp(jump.back)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, file, size);
    info.image_width = JDIMENSION(picture.width());
    info.image_height = JDIMENSION(picture.height());
    info.input_components = 4;
    info.in_color_space = kPictureLayout;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    info.optimize_coding = TRUE;
    info.density_unit = 1; // dots per inch
    info.X_density = 72;
    info.Y_density = 72;
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        auto* row = const_cast<JSAMPLE*>(picture.constScanLine(int(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

} // namespace

QByteArray encode(const QImage& source, int quality)
{
    const QImage picture = source.format() == QImage::Format_ARGB32 || source.format() == QImage::Format_RGB32
        ? source
        : source.convertToFormat(QImage::Format_ARGB32);
    unsigned char* file = nullptr;
    unsigned long size = 0;
    ErrorJump jump{};
    const bool ok = compress(picture, quality, &file, &size, jump);
    const std::unique_ptr<unsigned char, decltype(&std::free)> owner(file, &std::free);
    if (!ok)
        throw std::runtime_error(std::string("the JPEG writer failed: ") + jump.message);
    return QByteArray(reinterpret_cast<const char*>(file), qsizetype(size));
}

} // namespace JpegEncoder
