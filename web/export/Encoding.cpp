/*
 * Turns images into JPEG or PNG bytes and bytes into Base64 text, entirely in memory. EncodeJpeg
 * owns the libjpeg object and the output buffer and leaves the settings and the row loop to
 * Compress. A libjpeg error on the way jumps back to the setjmp in EncodeJpeg, which cleans up and
 * throws. EncodePng relies on Qt's own writer and throws when that fails.
 */
#include "web/export/Encoding.h"

#include <QBuffer>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include <jpeglib.h>

namespace pixaro::web {

namespace {

// The library's struct must stay the first member: libjpeg hands back only a pointer to it, and
// EscapeOnError casts that to the whole struct to reach the jump target.
struct ErrorManager {
    jpeg_error_mgr library;
    std::jmp_buf escape;
};

// libjpeg requires that this handler does not return; its default one ends the process.
[[noreturn]] void EscapeOnError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->escape, 1);
}

// Format_RGB32 rows are B, G, R, 0xFF in memory on little-endian machines, which libjpeg-turbo
// reads as JCS_EXT_BGRX without a copy.
static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN);

// A longjmp may leave this function at each library call, so it must keep no local object that
// needs a destructor.
void Compress(jpeg_compress_struct& info, const QImage& image, int quality) {
    info.image_width = static_cast<JDIMENSION>(image.width());
    info.image_height = static_cast<JDIMENSION>(image.height());
    info.input_components = 4;
    info.in_color_space = JCS_EXT_BGRX;
    // The defaults depend on the input colour space, so that is set before; they also reset
    // quality and sampling, so those are set after.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    for (int c = 0; c < info.num_components; ++c) {
        info.comp_info[c].h_samp_factor = 1;
        info.comp_info[c].v_samp_factor = 1;
    }
    info.optimize_coding = TRUE;
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        auto* row = const_cast<JSAMPROW>(image.constScanLine(static_cast<int>(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
}

}  // namespace

QByteArray EncodeJpeg(const QImage& source, int quality) {
    const QImage image = source.format() == QImage::Format_RGB32
                             ? source
                             : source.convertToFormat(QImage::Format_RGB32);
    jpeg_compress_struct info{};
    ErrorManager errors{};
    info.err = jpeg_std_error(&errors.library);
    errors.library.error_exit = EscapeOnError;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Set before the first library call that can fail. It returns 0 now and 1 when EscapeOnError
    // jumps here.
    if (setjmp(errors.escape)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        throw std::runtime_error("libjpeg could not encode a picture");
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    Compress(info, image, quality);
    jpeg_destroy_compress(&info);
    QByteArray encoded(reinterpret_cast<const char*>(buffer), static_cast<qsizetype>(size));
    std::free(buffer);
    return encoded;
}

QByteArray Base64(QByteArrayView bytes) {
    static constexpr char Alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype whole = bytes.size() / 3 * 3;
    // Rounded up to whole groups of four: 8 bytes give (8 + 2) / 3 * 4 = 12 characters, 6 bytes of
    // them handled by the loop.
    QByteArray encoded((bytes.size() + 2) / 3 * 4, Qt::Uninitialized);
    char* out = encoded.data();
    for (qsizetype i = 0; i < whole; i += 3, out += 4) {
        const unsigned group = unsigned{in[i]} << 16 | unsigned{in[i + 1]} << 8 | in[i + 2];
        out[0] = Alphabet[group >> 18];
        out[1] = Alphabet[group >> 12 & 63];
        out[2] = Alphabet[group >> 6 & 63];
        out[3] = Alphabet[group & 63];
    }
    // One byte left gives two letters and "==": 0x4D becomes "TQ==". Two bytes left give three
    // letters and one "=".
    if (const qsizetype rest = bytes.size() - whole) {
        const unsigned group =
            unsigned{in[whole]} << 16 | (rest == 2 ? unsigned{in[whole + 1]} << 8 : 0);
        out[0] = Alphabet[group >> 18];
        out[1] = Alphabet[group >> 12 & 63];
        out[2] = rest == 2 ? Alphabet[group >> 6 & 63] : '=';
        out[3] = '=';
    }
    return encoded;
}

QByteArray EncodePng(const QImage& image) {
    QByteArray encoded;
    QBuffer device(&encoded);
    device.open(QIODevice::WriteOnly);
    if (!image.save(&device, "PNG")) throw std::runtime_error("could not encode a PNG");
    return encoded;
}

}  // namespace pixaro::web
