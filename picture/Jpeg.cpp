// JPEG through libjpeg: loading parses the header only, the first draw decodes at full size.
#include <sys/mman.h>

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include <jerror.h>
#include <jpeglib.h>

#include "base/Error.h"
#include "picture/Graphic.h"
#include "picture/PixelBuffer.h"
#include "picture/RasterGraphic.h"

namespace pixaro {

namespace {

struct ErrorManager {
    jpeg_error_mgr library;
    std::jmp_buf escape;
};

[[noreturn]] void EscapeOnError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->escape, 1);
}

// Warnings (corrupt or missing data) are not errors: libjpeg fills what it could not
// decode, so a truncated file shows what it holds. Nothing is printed.
void IgnoreMessage(j_common_ptr, int) {}

std::string JpegMessage(int code) { return "JPEG-Fehlernr. " + std::to_string(code); }

// One libjpeg decompressor. Each step runs guarded: a libjpeg error
// jumps back into Guarded, which throws it as "JPEG-Fehlernr. %d". Steps call only C
// functions, so the jump skips no destructor.
class Decompressor {
  public:
    Decompressor() {
        info_.err = jpeg_std_error(&errors_.library);
        errors_.library.error_exit = EscapeOnError;
        errors_.library.emit_message = IgnoreMessage;
        Guarded([&] {
            jpeg_create_decompress(&info_);
            created_ = true;
        });
    }
    ~Decompressor() {
        if (created_) jpeg_destroy_decompress(&info_);
    }
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;

    jpeg_decompress_struct& Info() { return info_; }

    // Reads the markers up to the first scan: the size, colour space and tables.
    void ReadHeader(const Bytes& file) {
        Guarded([&] {
            jpeg_mem_src(&info_, file.data(), static_cast<unsigned long>(file.size()));
            jpeg_read_header(&info_, TRUE);
        });
    }

    template <typename Step>
    void Guarded(Step&& step) {
        if (setjmp(errors_.escape))
            throw Error(JpegMessage(errors_.library.msg_code), Fault::Damaged);
        step();
    }

  private:
    jpeg_decompress_struct info_{};
    ErrorManager errors_{};
    bool created_ = false;
};

// Adobe applications write CMYK and YCCK inverted (0 = full ink); libjpeg hands them over
// as stored. Converted in place: C, M, Y, K become B, G, R, 0xFF of Format_RGB32.
void InvertedCmykToRgb32(JSAMPROW row, JDIMENSION width) {
    for (JDIMENSION x = 0; x < width; ++x, row += 4) {
        const int c = row[0], m = row[1], y = row[2], k = row[3];
        row[0] = static_cast<JSAMPLE>(y * k / 255);
        row[1] = static_cast<JSAMPLE>(m * k / 255);
        row[2] = static_cast<JSAMPLE>(c * k / 255);
        row[3] = 0xFF;
    }
}

bool IsCmyk(J_COLOR_SPACE space) { return space == JCS_CMYK || space == JCS_YCCK; }

// Hands the whole memory pages of the file that libjpeg has read past back to the system.
// libjpeg reads its source forwards only, and the file is not needed after the decode, so
// the decoded pixels and the unread rest of the file never need more than both together.
class ConsumedFileRelease {
  public:
    explicit ConsumedFileRelease(const Bytes& file)
        : begin_(reinterpret_cast<std::uintptr_t>(file.data())),
          end_(begin_ + file.size()),
          released_(PageAbove(begin_)) {}

    // `next` is libjpeg's read position; past the end it points into libjpeg's own
    // end-of-image filler, so it counts only inside the file.
    void UpTo(const JOCTET* next) {
        const auto position = reinterpret_cast<std::uintptr_t>(next);
        if (position < begin_ || position > end_) return;
        const std::uintptr_t end = position / Page * Page;
        if (end <= released_) return;
        madvise(reinterpret_cast<void*>(released_), end - released_, MADV_DONTNEED);
        released_ = end;
    }

  private:
    // Whole huge pages: giving back part of one would split it, which costs more than
    // the decode saves.
    static constexpr std::uintptr_t Page = std::uintptr_t{2} << 20;
    static std::uintptr_t PageAbove(std::uintptr_t address) {
        return (address + Page - 1) / Page * Page;
    }
    std::uintptr_t begin_;
    std::uintptr_t end_;
    std::uintptr_t released_;
};

// Decodes the whole picture straight into pooled Format_RGB32 memory, row block by row
// block, with libjpeg's default (accurate) inverse DCT and upsampling. Consumes the file.
QImage DecodeFull(Bytes file) {
    Decompressor decompressor;
    jpeg_decompress_struct& info = decompressor.Info();
    decompressor.ReadHeader(file);
    const bool cmyk = IsCmyk(info.jpeg_color_space);
    CheckPictureSize(info.image_width, info.image_height);
    QImage pixels = AllocatePixels(static_cast<int>(info.image_width),
                                   static_cast<int>(info.image_height), QImage::Format_RGB32);
    uchar* const base = pixels.bits();
    const auto stride = static_cast<std::size_t>(pixels.bytesPerLine());
    ConsumedFileRelease release(file);
    decompressor.Guarded([&] {
        info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRX;
        jpeg_start_decompress(&info);
        release.UpTo(info.src->next_input_byte);
        constexpr JDIMENSION BlockRows = 16;
        JSAMPROW rows[BlockRows];
        while (info.output_scanline < info.output_height) {
            const JDIMENSION first = info.output_scanline;
            for (JDIMENSION i = 0; i < BlockRows; ++i)
                rows[i] =
                    base + std::size_t{first + i < info.output_height ? first + i : first} * stride;
            const JDIMENSION read = jpeg_read_scanlines(&info, rows, BlockRows);
            if (read == 0) {  // cannot happen with all data in memory; never show old pixels
                std::memset(rows[0], 0xFF, (info.output_height - first) * stride);
                break;
            }
            if (cmyk)
                for (JDIMENSION i = 0; i < read; ++i)
                    InvertedCmykToRgb32(rows[i], info.output_width);
            release.UpTo(info.src->next_input_byte);
        }
    });
    return pixels;
}

class JpegGraphic : public Graphic {
  public:
    JpegGraphic(Bytes file, int width, int height)
        : file_(std::move(file)), width_(width), height_(height) {}
    int Width() const override { return width_; }
    int Height() const override { return height_; }

    // The first draw decodes and keeps the pixels, consuming the file's bytes. A failed
    // decode is remembered, so every later draw fails the same way.
    void Draw(QPainter& painter, const QRect& target) const override {
        if (failure_) throw *failure_;
        if (pixels_.isNull()) {
            try {
                pixels_ = DecodeFull(std::move(file_));
            } catch (const Error& error) {
                failure_ = error;
                throw;
            }
        }
        DrawStretched(painter, target, pixels_);
    }

  private:
    mutable Bytes file_;
    int width_;
    int height_;
    mutable QImage pixels_;
    mutable std::optional<Error> failure_;
};

}  // namespace

std::unique_ptr<Graphic> DecodeJpeg(Bytes file) {
    JDIMENSION width = 0;
    JDIMENSION height = 0;
    {
        Decompressor decompressor;
        decompressor.ReadHeader(file);
        width = decompressor.Info().image_width;
        height = decompressor.Info().image_height;
    }
    CheckPictureSize(width, height);
    return std::make_unique<JpegGraphic>(std::move(file), static_cast<int>(width),
                                         static_cast<int>(height));
}

}  // namespace pixaro
