// JPEG through libjpeg: loading parses the header only; a draw decodes at the smallest DCT
// scale that covers its target, the full size only where the full pixels are needed.
// The picture is turned upright and brought to sRGB as its header asks (JpegMetadata.h).
#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <QPainter>

#include <jerror.h>
#include <jpeglib.h>

#include "base/Error.h"
#include "picture/DecodeWarnings.h"
#include "picture/Graphic.h"
#include "picture/JpegBands.h"
#include "picture/JpegCoding.h"
#include "picture/JpegDcReader.h"
#include "picture/JpegMetadata.h"
#include "picture/Messages.h"
#include "picture/PixelBuffer.h"
#include "picture/RasterGraphic.h"
#include "picture/platform/SystemMemory.h"

namespace pixaro {

namespace {

struct ErrorManager {
    jpeg_error_mgr library;
    std::jmp_buf escape;
    bool reportWarnings = true;
};

[[noreturn]] void EscapeOnError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->escape, 1);
}

// The warnings that leave their mark on the pixels; the others (extraneous bytes between
// markers, odd progressions) are quirks of writers that show nothing.
std::optional<DecodeWarning::Kind> VisibleDamage(int code) {
    switch (code) {
        case JWRN_JPEG_EOF:
            return DecodeWarning::Kind::EndsEarly;
        case JWRN_HIT_MARKER:
        case JWRN_HUFF_BAD_CODE:
        case JWRN_MUST_RESYNC:
        case JWRN_NOT_SEQUENTIAL:
            return DecodeWarning::Kind::Corrupt;
        default:
            return std::nullopt;
    }
}

// Warnings (corrupt or missing data) are not errors: libjpeg fills what it could not
// decode, so a truncated file shows what it holds. Nothing is printed; warnings are counted
// and the visible ones told to whoever listens (DecodeWarnings.h).
void CountWarning(j_common_ptr info, int level) {
    if (level >= 0) return;
    ++info->err->num_warnings;
    const auto kind = VisibleDamage(info->err->msg_code);
    if (!kind || !reinterpret_cast<ErrorManager*>(info->err)->reportWarnings ||
        !ListeningForDecodeWarnings())
        return;
    // A broken stream warns once per block: the text is made only for a listener.
    char text[JMSG_LENGTH_MAX];
    info->err->format_message(info, text);
    ReportDecodeWarning({*kind, text});
}

// One libjpeg decompressor. Each step runs guarded: a libjpeg error
// jumps back into Guarded, which throws it as messages::JpegError. Steps call only C
// functions, so the jump skips no destructor.
class Decompressor {
  public:
    // `reportWarnings` false for decodes whose warnings a later decode meets again.
    explicit Decompressor(bool reportWarnings = true) {
        errors_.reportWarnings = reportWarnings;
        info_.err = jpeg_std_error(&errors_.library);
        errors_.library.error_exit = EscapeOnError;
        errors_.library.emit_message = CountWarning;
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
    void ReadHeader(ByteSpan file) {
        Guarded([&] {
            jpeg_mem_src(&info_, file.data(), static_cast<unsigned long>(file.size()));
            jpeg_read_header(&info_, TRUE);
        });
    }

    template <typename Step>
    void Guarded(Step&& step) {
        if (setjmp(errors_.escape))
            throw Error(messages::JpegError(errors_.library.msg_code), Fault::Damaged);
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
        system_memory::ReleaseUnread(reinterpret_cast<void*>(released_), end - released_);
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

// The smallest DCT scale, in eighths, at which the picture has at least one and a half
// pixels for each pixel of `needed` on both axes. Closer to one, the blocks that a target
// pixel cuts weigh as a whole, a few levels off the area average where the content has
// edges. Compared unrounded: libjpeg rounds a scaled length up, and a picture smaller than a
// block would otherwise seem large enough at a scale that blurs it.
int ScaleFor(int width, int height, QSize needed) {
    const auto covers = [](int length, int eighths, int wanted) {
        return std::int64_t{length} * eighths * 2 >= std::int64_t{wanted} * 8 * 3;
    };
    for (int eighths = 1; eighths < 8; ++eighths)
        if (covers(width, eighths, needed.width()) && covers(height, eighths, needed.height()))
            return eighths;
    return 8;
}

// Whether the scans read so far carry every coefficient that the reduced output uses:
// a component decoded at one pixel per block uses only its DC coefficient, wanted within
// the tolerance; one decoded larger (the colour of a subsampled picture, which libjpeg
// enlarges in its inverse DCT) uses every coefficient, wanted to its last bit.
bool NeededCoefficientsKnown(const jpeg_decompress_struct& info) {
    for (int c = 0; c < info.num_components; ++c) {
        const int* bits = info.coef_bits[c];
        if (bits[0] < 0) return false;
        const JQUANT_TBL* table = info.quant_tbl_ptrs[info.comp_info[c].quant_tbl_no];
        if (!DcPreciseEnough(bits[0], table ? table->quantval[0] : 255)) return false;
        if (info.comp_info[c].DCT_scaled_size == 1) continue;
        for (int k = 1; k < DCTSIZE2; ++k)
            if (bits[k] != 0) return false;
    }
    return true;
}

// Reads the scans of a progressive file in buffered-image mode only until the reduced
// output has every coefficient it uses, and returns the last scan read. The scans after it
// carry only what the reduced picture does not show; their damage is left for the full
// decode to meet.
int ConsumeNeededScans(jpeg_decompress_struct& info) {
    for (;;) {
        switch (jpeg_consume_input(&info)) {
            case JPEG_SCAN_COMPLETED:
                if (NeededCoefficientsKnown(info)) return info.input_scan_number;
                break;
            case JPEG_REACHED_EOI:
            case JPEG_SUSPENDED:  // cannot happen with all data in memory
                return info.input_scan_number;
            default:
                break;
        }
    }
}

// Reads every output row into the rows from `base` on, row block by row block.
void ReadRows(jpeg_decompress_struct& info, uchar* base, std::size_t stride, bool cmyk,
              ConsumedFileRelease* release) {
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
            for (JDIMENSION i = 0; i < read; ++i) InvertedCmykToRgb32(rows[i], info.output_width);
        if (release) release->UpTo(info.src->next_input_byte);
    }
}

// How our own reader would turn the file's components into colours; none where it does not
// read the file: only progressive Huffman-coded 8-bit files of one or three components.
std::optional<JpegColours> DcReaderColours(const jpeg_decompress_struct& info) {
    if (!info.progressive_mode || info.arith_code || info.data_precision != 8) return {};
    switch (info.jpeg_color_space) {
        case JCS_GRAYSCALE:
            return JpegColours::Grey;
        case JCS_YCbCr:
            return JpegColours::YCbCr;
        case JCS_RGB:
            return JpegColours::Rgb;
        default:
            return {};
    }
}

// A progressive file at one pixel per block from its first scans, read by our own reader:
// libjpeg would allocate and clear a buffer for every coefficient of the picture, and read
// every scan of subsampled colour. Null where the reader leaves the file to libjpeg.
QImage DecodeDcOnly(const Bytes& file, const jpeg_decompress_struct& info) {
    const std::optional<JpegColours> colours = DcReaderColours(info);
    if (!colours) return {};
    QImage pixels = ReadJpegDcPicture(file, *colours);
    const QSize eighth(static_cast<int>((info.image_width + 7) / 8),
                       static_cast<int>((info.image_height + 7) / 8));
    return pixels.size() == eighth ? pixels : QImage();
}

void SetOutput(jpeg_decompress_struct& info, int eighths, bool cmyk) {
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRX;
    info.scale_num = static_cast<unsigned>(eighths);
    info.scale_denom = 8;
}

// Decodes one band into its rows of `pixels`, whose size `header` gives. False where
// libjpeg meets anything at all, a warning included.
bool DecodeBand(const Bytes& file, const JpegBands& plan, const JpegBand& band,
                const jpeg_decompress_struct& header, uchar* base, std::size_t stride,
                bool cmykAsRgb) {
    try {
        // A band that meets a warning is decoded again with the whole file, which reports it.
        Decompressor decompressor(false);
        jpeg_decompress_struct& info = decompressor.Info();
        JpegBandSource source(file, plan, band);
        const JDIMENSION scaledRows =
            (static_cast<JDIMENSION>(band.rows) * header.scale_num + 7) / 8;
        const std::size_t firstRow =
            std::size_t{static_cast<JDIMENSION>(band.firstRow)} * header.scale_num / 8;
        decompressor.Guarded([&] {
            source.Attach(info);
            jpeg_read_header(&info, TRUE);
            SetOutput(info, static_cast<int>(header.scale_num), IsCmyk(info.jpeg_color_space));
            jpeg_calc_output_dimensions(&info);
        });
        if (info.output_width != header.output_width || info.output_height != scaledRows ||
            info.jpeg_color_space != header.jpeg_color_space)
            return false;
        decompressor.Guarded([&] {
            jpeg_start_decompress(&info);
            ReadRows(info, base + firstRow * stride, stride, cmykAsRgb, nullptr);
            jpeg_finish_decompress(&info);
        });
        return info.err->num_warnings == 0;
    } catch (const std::exception&) {  // on a thread of its own: nothing may escape
        return false;
    }
}

// Decodes the bands on as many threads (the first on this one) straight into their rows of
// `pixels`. False when any band met anything: the caller then decodes the file whole, so that
// libjpeg reports its faults as and when it meets them.
bool DecodeBands(const Bytes& file, const JpegBands& plan, const jpeg_decompress_struct& header,
                 QImage& pixels, bool cmykAsRgb) {
    // Taken once before any thread starts: bits() detaches, which no two threads may do.
    uchar* const base = pixels.bits();
    const auto stride = static_cast<std::size_t>(pixels.bytesPerLine());
    std::vector<char> decoded(plan.bands.size(), 0);
    const auto decode = [&](std::size_t band) {
        decoded[band] =
            DecodeBand(file, plan, plan.bands[band], header, base, stride, cmykAsRgb) ? 1 : 0;
    };
    std::vector<std::thread> helpers;
    for (std::size_t band = 1; band < plan.bands.size(); ++band) {
        try {
            helpers.emplace_back(decode, band);
        } catch (const std::system_error&) {
            decode(band);  // no thread to be had: decoded here instead
        }
    }
    decode(0);
    for (std::thread& helper : helpers) helper.join();
    return std::all_of(decoded.begin(), decoded.end(), [](char ok) { return ok != 0; });
}

// Below this many pixels of the file a second thread costs more than it saves. The fuzz
// build sets a smaller one, so that its small inputs reach the split.
#ifdef PIXARO_MIN_BAND_SPLIT_PIXELS
constexpr std::int64_t MinBandSplitPixels = PIXARO_MIN_BAND_SPLIT_PIXELS;
#else
constexpr std::int64_t MinBandSplitPixels = 2'000'000;
#endif
constexpr unsigned MaxBands = 4;

int BandsFor(QSize stored) {
    if (std::int64_t{stored.width()} * stored.height() < MinBandSplitPixels) return 1;
    return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, MaxBands));
}

// Decodes the picture at a DCT scale of `eighths` / 8 straight into pooled Format_RGB32
// memory, with libjpeg's default (accurate) inverse DCT and upsampling, in up to `parts`
// bands where its restart markers allow. With `release`, the file's pages are given back as
// they are read by a decode of the whole. CMYK stays as stored when its colour profile
// converts it afterwards (`profiled`).
JpegPixels DecodeScaled(const Bytes& file, int eighths, ConsumedFileRelease* release, bool profiled,
                        int parts) {
    Decompressor decompressor;
    jpeg_decompress_struct& info = decompressor.Info();
    decompressor.ReadHeader(file);
    const bool cmyk = IsCmyk(info.jpeg_color_space);
    CheckPictureSize(info.image_width, info.image_height);
    if (eighths == 1) {
        QImage dcOnly = DecodeDcOnly(file, info);
        if (!dcOnly.isNull()) return {dcOnly, 1, false};
    }
    // At one pixel per block the luminance needs only its DC coefficients, which a
    // progressive file's first scans carry.
    const bool someScans = eighths == 1 && info.progressive_mode;
    decompressor.Guarded([&] {
        SetOutput(info, eighths, cmyk);
        info.buffered_image = someScans ? TRUE : FALSE;
        // Block smoothing guesses missing coefficients from neighbouring blocks' DC, and
        // blurs the DC itself while no AC has come: wrong where a pixel is a block's mean,
        // and it would read ahead into the next scan.
        if (someScans) info.do_block_smoothing = FALSE;
        jpeg_calc_output_dimensions(&info);
    });
    QImage pixels = AllocatePixels(static_cast<int>(info.output_width),
                                   static_cast<int>(info.output_height), QImage::Format_RGB32);
    const std::optional<JpegBands> plan = PlanJpegBands(file, info, parts);
    if (plan && DecodeBands(file, *plan, info, pixels, cmyk && !profiled))
        return {pixels, static_cast<int>(plan->bands.size())};
    decompressor.Guarded([&] {
        jpeg_start_decompress(&info);
        if (someScans) jpeg_start_output(&info, ConsumeNeededScans(info));
        if (release) release->UpTo(info.src->next_input_byte);
        ReadRows(info, pixels.bits(), static_cast<std::size_t>(pixels.bytesPerLine()),
                 cmyk && !profiled, release);
    });
    return {pixels, 1, !someScans};
}

// The size of `target` in the pixels of the painter's device.
QSize DeviceSize(const QPainter& painter, const QRect& target) {
    const QRectF mapped = painter.deviceTransform().mapRect(QRectF(target));
    return {qRound(mapped.width()), qRound(mapped.height())};
}

// Reductions average the pixels each device pixel covers; enlargements stay a plain stretch.
// `device` is in the shown orientation, `pixels` in the stored one.
void DrawFitted(QPainter& painter, const QRect& target, QSize device, const QImage& pixels,
                Orientation orientation) {
    if (device.isEmpty()) return;
    const QSize stored = ShownSize(device, orientation);
    const bool reduces = pixels.width() >= stored.width() && pixels.height() >= stored.height() &&
                         pixels.size() != stored;
    if (!reduces) return DrawOriented(painter, target, pixels, orientation);
    DrawOriented(painter, target,
                 pixels.scaled(stored, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
                 orientation);
}

bool IsRestart(std::uint8_t code) { return code >= JPEG_RST0 && code <= JPEG_RST0 + 7; }

// Whether the marker segments and the entropy-coded data after each scan header, followed
// from the start of image, reach the end-of-image marker. Bytes between segments are passed
// over as libjpeg passes over them.
bool MarkersReachEndOfImage(const Bytes& file) {
    const std::uint8_t* const end = file.data() + file.size();
    const std::uint8_t* at = file.data() + std::min<std::size_t>(2, file.size());  // after SOI
    const auto nextMarker = [&](const std::uint8_t* from) {
        const void* found = std::memchr(from, 0xFF, static_cast<std::size_t>(end - from));
        return found ? static_cast<const std::uint8_t*>(found) : end;
    };
    for (at = nextMarker(at); end - at >= 2; at = nextMarker(at)) {
        const std::uint8_t code = at[1];
        if (code == JPEG_EOI) return true;
        if (code == 0xFF || code == 0 || IsRestart(code)) {
            at += code == 0xFF ? 1 : 2;  // fill byte, stuffed zero in stray data, restart
            continue;
        }
        if (end - at < 4) return false;
        at += 2 + (std::size_t{at[2]} << 8 | at[3]);
        if (at > end) return false;
        if (code != 0xDA) continue;  // start of scan: its data runs to the next real marker
        for (at = nextMarker(at); end - at >= 2 && (at[1] == 0 || IsRestart(at[1]));)
            at = nextMarker(at + 2);
    }
    return false;
}

class JpegGraphic : public Graphic {
  public:
    JpegGraphic(Bytes file, QSize stored, JpegMetadata metadata)
        : file_(std::move(file)),
          stored_(stored),
          shown_(ShownSize(stored, metadata.orientation)),
          metadata_(std::move(metadata)) {}
    int Width() const override { return shown_.width(); }
    int Height() const override { return shown_.height(); }

    // A draw decodes at the smallest DCT scale that covers the target's device pixels. The
    // first decode is kept for later draws that need no more (the repaints of a pane); a
    // full-size one consumes the file's bytes, a reduced one leaves them for a later draw
    // that needs more, whose decode is dropped after it. A failed decode is remembered, so
    // every later draw fails the same way.
    void Draw(QPainter& painter, const QRect& target) const override {
        if (failure_) throw *failure_;
        // An empty target decodes too, so a damaged file fails as it would at any size.
        const QSize device = DeviceSize(painter, target);
        const Orientation orientation = metadata_.orientation;
        const int eighths =
            ScaleFor(stored_.width(), stored_.height(), ShownSize(device, orientation));
        try {
            if (!kept_.isNull() && keptEighths_ >= eighths)
                return DrawFitted(painter, target, device, kept_, orientation);
            if (!kept_.isNull() && eighths < 8)
                return DrawFitted(painter, target, device, Decode(file_, eighths, nullptr),
                                  orientation);
            kept_ = QImage();
            if (eighths < 8) {
                kept_ = Decode(file_, eighths, nullptr);
            } else {
                Bytes file = std::move(file_);
                ConsumedFileRelease release(file);
                kept_ = Decode(file, eighths, &release);
            }
            keptEighths_ = eighths;
            DrawFitted(painter, target, device, kept_, orientation);
        } catch (const Error& error) {
            failure_ = error;
            throw;
        }
    }

    // What a reduced draw of a progressive file skips: its later scans. Their markers are
    // followed to the end of image, which costs a pass over the bytes; only where they do not
    // get there does libjpeg read every scan's data, and tell what it meets.
    void ReadWhole() const override {
        if (readWhole_ || failure_ || file_.empty()) return;
        if (!MarkersReachEndOfImage(file_)) {
            Decompressor decompressor;
            decompressor.ReadHeader(file_);
            decompressor.Guarded([&] { jpeg_read_coefficients(&decompressor.Info()); });
        }
        readWhole_ = true;
    }

  private:
    // Decoded pixels in sRGB, still in the stored orientation.
    QImage Decode(const Bytes& file, int eighths, ConsumedFileRelease* release) const {
        JpegPixels decoded =
            DecodeScaled(file, eighths, release, metadata_.colours != nullptr, BandsFor(stored_));
        readWhole_ = readWhole_ || decoded.wholeFile;
        ConvertToSrgb(decoded.pixels, metadata_.colours);
        return decoded.pixels;
    }

    mutable Bytes file_;
    QSize stored_;
    QSize shown_;
    JpegMetadata metadata_;
    mutable QImage kept_;
    mutable int keptEighths_ = 0;
    mutable std::optional<Error> failure_;
    mutable bool readWhole_ = false;
};

}  // namespace

JpegPixels DecodeJpegPixels(const Bytes& file, int eighths, int parts) {
    return DecodeScaled(file, eighths, nullptr, false, parts);
}

JpegCoding ReadJpegCoding(ByteSpan file) {
    Decompressor decompressor;
    decompressor.Guarded([&] { KeepMetadataMarkers(decompressor.Info()); });
    decompressor.ReadHeader(file);
    const jpeg_decompress_struct& info = decompressor.Info();
    const JpegMetadata metadata = ReadMetadata(info);
    const bool colourOrGrey = (info.jpeg_color_space == JCS_YCbCr && info.num_components == 3) ||
                              (info.jpeg_color_space == JCS_GRAYSCALE && info.num_components == 1);
    return {static_cast<bool>(info.arith_code),
            static_cast<bool>(info.progressive_mode),
            info.data_precision,
            colourOrGrey,
            metadata.orientation == Orientation::Upright,
            metadata.colours != nullptr};
}

std::unique_ptr<Graphic> DecodeJpeg(Bytes file) {
    JDIMENSION width = 0;
    JDIMENSION height = 0;
    JpegMetadata metadata;
    {
        Decompressor decompressor;
        decompressor.Guarded([&] { KeepMetadataMarkers(decompressor.Info()); });
        decompressor.ReadHeader(file);
        width = decompressor.Info().image_width;
        height = decompressor.Info().image_height;
        CheckPictureSize(width, height);
        metadata = ReadMetadata(decompressor.Info());
    }
    return std::make_unique<JpegGraphic>(std::move(file),
                                         QSize(static_cast<int>(width), static_cast<int>(height)),
                                         std::move(metadata));
}

}  // namespace pixaro
