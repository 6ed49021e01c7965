// JPEG pictures through libjpeg: the public test files and the behaviours around them.
#include <QPainter>
#include <QRegularExpression>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>

#include <jerror.h>
#include <jpeglib.h>

#include "Encode.h"
#include "base/Error.h"
#include "catalogue/FitRect.h"
#include "harness/Corpus.h"
#include "picture/Graphic.h"
#include "picture/JpegBands.h"
#include "picture/JpegDcReader.h"
#include "picture/PixelBuffer.h"

using namespace pixaro;
using namespace pixaro::test;

namespace {

// Checks JPEG decoding at full and reduced size, with corpus files and with pictures that are
// encoded here and then damaged at chosen bytes. The helpers make pictures, find markers and patch
// the fields behind them, and measure differences. Many verdicts come from two decodes of one
// file: the preview against an area average of the full decode, the DC reader against libjpeg,
// several bands against one. Failures are told apart by the libjpeg error number inside the
// message.
const QString Kind = QStringLiteral("jpeg");

// Decoders differ by a few levels (inverse DCT and upsampling variants).
constexpr int Tolerance = 3;

// Has to give the decoder's text letter for letter, since several cases compare whole messages
// with it.
std::string JpegMessage(int code) { return "JPEG-Fehlernr. " + std::to_string(code); }

// Files whose class in the manifest does not match what this decoder rightly does.
struct Exception {
    int expectedCode;  // the error expected instead; 0: decodes and matches its reference
    const char* reason;
    bool ownColours = false;  // matches its reference in its drawing only, not its colours
};

// A mean grey difference this small is the same picture in other colours.
constexpr double SamePictureGrey = 0.1;
const std::map<QString, Exception>& Exceptions() {
    // With a DNL marker the frame header gives a height of 0, which libjpeg reports as an empty
    // image.
    static const Exception dnl{JERR_EMPTY_IMAGE,
                               "the height comes in a DNL marker, which libjpeg-turbo 2.1 refuses"};
    // Code 0 turns the verdict round for files of the bad class: refusedFilesFail then demands a
    // picture and compares it with the reference, if there is one.
    static const Exception truncated{0,
                                     "warnings are not errors: a cut file shows what it holds, "
                                     "libjpeg fills the rest"};
    // The last value relaxes the comparison to the mean grey difference, because another colour
    // conversion shifts single channels by more than Tolerance.
    static const Exception pressProfile{
        0, "shown through its embedded CMYK press profile; the reference ignores it", true};
    static const std::map<QString, Exception> exceptions{
        {QStringLiteral("jpeg-decoder/reftest/ycck.jpg"), pressProfile},
        {QStringLiteral("jpegsuite/baseline/32x32x8_dnl.jpg"), dnl},
        {QStringLiteral("jpegsuite/extended_arithmetic/32x32x8_dnl.jpg"), dnl},
        {QStringLiteral("jpegsuite/extended_huffman/32x32x8_dnl.jpg"), dnl},
        {QStringLiteral("jpegsuite/progressive_arithmetic/32x32x8_dnl.jpg"), dnl},
        {QStringLiteral("jpegsuite/progressive_huffman/32x32x8_dnl.jpg"), dnl},
        {QStringLiteral("wuffs/peacock.default.truncated.jpeg"), truncated},
        {QStringLiteral("wuffs/peacock.progressive.truncated.jpeg"), truncated},
        {QStringLiteral("pillow/truncated_jpeg.jpg"), truncated},
    };
    return exceptions;
}

// Peak signal-to-noise ratio of two RGBA8888 pictures of one size, over RGB or luma.
double Psnr(const QImage& a, const QImage& b, bool lumaOnly) {
    // Both pictures must have the same size and four bytes per pixel with red first; the loops run
    // over the rows and columns of the first one.
    double squares = 0;
    qint64 samples = 0;
    for (int y = 0; y < a.height(); ++y) {
        const uchar* p = a.constScanLine(y);
        const uchar* q = b.constScanLine(y);
        for (int x = 0; x < a.width() * 4; x += 4) {
            // In luma mode a pixel counts as one sample, weighted 0.299, 0.587 and 0.114 for red,
            // green and blue. Otherwise its three channels are three samples.
            if (lumaOnly) {
                const double d = 0.299 * (p[x] - q[x]) + 0.587 * (p[x + 1] - q[x + 1]) +
                                 0.114 * (p[x + 2] - q[x + 2]);
                squares += d * d;
                ++samples;
                continue;
            }
            for (int c = 0; c < 3; ++c, ++samples) squares += std::pow(p[x + c] - q[x + c], 2);
        }
    }
    // Equal pictures would divide by zero. 99 stands for a perfect match and lies far above the
    // limit of 25 that the caller sets.
    if (squares == 0) return 99;
    // The ratio is 255² over the mean squared error. A constant error of 10 levels gives 65025 /
    // 100, about 28 dB, and the limit of 25 dB is reached at an error of about 14 levels.
    return 10 * std::log10(255.0 * 255.0 * static_cast<double>(samples) / squares);
}

void AddCorpusRows(const QStringList& classes) {
    PIXARO_SKIP_WITHOUT_CORPUS();
    const QList<CorpusEntry> entries = ReadEntries(Kind);
    QVERIFY(!entries.isEmpty());
    QTest::addColumn<CorpusEntry>("entry");
    for (const CorpusEntry& entry : entries)
        if (classes.contains(entry.expect)) QTest::newRow(qPrintable(entry.file)) << entry;
}

// Offset of the marker FF `code` at or after `from`, or -1.
qsizetype FindMarker(const Bytes& file, std::uint8_t code, qsizetype from) {
    // The search compares byte pairs and does not follow segment lengths. Callers start at 2,
    // behind the start-of-image marker, and `from` must not be negative.
    for (auto i = static_cast<std::size_t>(from); i + 1 < file.size(); ++i)
        if (file[i] == 0xFF && file[i + 1] == code) return static_cast<qsizetype>(i);
    return -1;
}

QImage Gradient(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    // Red grows to the right and green downwards, so a shifted or missing part of the picture
    // shows in the pixel values.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 255 / width, y * 255 / height, 128));
    return image;
}

// Sets every code of the first Huffman table to length 1: more codes than one bit can
// tell apart, which libjpeg finds only when a scan that uses the table starts.
void OverfillFirstHuffmanTable(Bytes& file) {
    const qsizetype table = FindMarker(file, 0xC4, 2);
    QVERIFY(table > 0);
    // Behind the marker come two length bytes and one byte for the table's class and number. The
    // 16 counts, for code lengths 1 to 16, start at offset 5.
    const auto counts = static_cast<std::size_t>(table + 5);
    int codes = 0;
    // The counts are cleared while they are summed, and the sum goes back as the count for length
    // 1. The number of symbols stays the same, so the segment still has its right length and
    // parses.
    for (std::size_t i = counts; i < counts + 16; ++i) codes += std::exchange(file[i], 0);
    // One bit tells two codes apart, so at least three codes are needed to make the table
    // impossible.
    QVERIFY(codes >= 3);
    file[counts] = static_cast<std::uint8_t>(codes);
}

// Spectral selection start beyond its end in the second scan: an impossible progression.
void BreakSecondScan(Bytes& file) {
    const qsizetype firstScan = FindMarker(file, 0xDA, 2);
    // The search goes on two bytes later, or it would find the first scan again.
    const qsizetype secondScan = FindMarker(file, 0xDA, firstScan + 2);
    QVERIFY(firstScan > 0 && secondScan > 0);
    // A scan header holds the marker, two length bytes, the component count and two bytes per
    // component, then the spectral start and end. With one component the start lies at offset 4 +
    // 1 + 2 = 7.
    const auto spectralStart =
        static_cast<std::size_t>(secondScan + 4 + 1 + 2 * file[secondScan + 4]);
    // A start of 63 with an end of 1 is what libjpeg refuses with JERR_BAD_PROGRESSION.
    file[spectralStart] = 63;
    file[spectralStart + 1] = 1;
}

// `source` reduced to `size` by an exact area average: each pixel is the mean of the source
// area it covers, source pixels cut by its edges weighed by their share.
QImage AreaAverage(const QImage& source, QSize size) {
    const QImage rgb = source.convertToFormat(QImage::Format_RGB32);
    // The average is separable, so one list of weights for columns and one for rows are enough,
    // and the work is done in two passes.
    const auto weights = [](int from, int to) {
        // For each target index, the (source index, weight) pairs that it covers.
        std::vector<std::vector<std::pair<int, double>>> cover(static_cast<std::size_t>(to));
        // Example: 5 pixels reduced to 2 give a step of 2.5. Target 0 takes the sources 0 and 1
        // with weight 0.4 and half of source 2 with 0.2; target 1 takes the other half and the
        // sources 3 and 4.
        const double step = double(from) / to;
        for (int t = 0; t < to; ++t) {
            const double begin = t * step;
            const double end = begin + step;
            // The bound `s < from` holds the last target inside the source when rounding puts its
            // end slightly beyond it.
            for (int s = static_cast<int>(begin); s < from && s < end; ++s) {
                const double share = std::min<double>(end, s + 1) - std::max<double>(begin, s);
                // Dividing by the step makes the weights of a target add up to 1, so an even area
                // keeps its colour.
                if (share > 0) cover[static_cast<std::size_t>(t)].emplace_back(s, share / step);
            }
        }
        return cover;
    };
    const auto columns = weights(rgb.width(), size.width());
    const auto rows = weights(rgb.height(), size.height());
    // The result of the horizontal pass: source height by target width, three doubles per pixel.
    // It stays unrounded, so rounding happens once, at the end of the vertical pass.
    std::vector<double> across(static_cast<std::size_t>(rgb.height()) * size.width() * 3);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            double* sum = &across[(static_cast<std::size_t>(y) * size.width() + x) * 3];
            for (const auto& [s, w] : columns[static_cast<std::size_t>(x)]) {
                sum[0] += w * qRed(line[s]);
                sum[1] += w * qGreen(line[s]);
                sum[2] += w * qBlue(line[s]);
            }
        }
    }
    QImage reduced(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(reduced.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            double sum[3] = {0, 0, 0};
            for (const auto& [s, w] : rows[static_cast<std::size_t>(y)])
                for (int c = 0; c < 3; ++c)
                    sum[c] += w * across[(static_cast<std::size_t>(s) * size.width() + x) * 3 +
                                         static_cast<std::size_t>(c)];
            line[x] = qRgb(qRound(sum[0]), qRound(sum[1]), qRound(sum[2]));
        }
    }
    return reduced;
}

// The mean difference of all colour channels, and the largest channel difference of the
// worst 1 % of pixels (its 99th percentile).
struct PixelDifferences {
    double mean = 0;
    int worstPercent = 0;
};
PixelDifferences Differences(const QImage& ours, const QImage& reference) {
    // Both pictures must have the same size and at least one pixel. The conversion to RGB32 lets
    // both be read as QRgb and leaves alpha out of the comparison.
    const QImage a = ours.convertToFormat(QImage::Format_RGB32);
    const QImage b = reference.convertToFormat(QImage::Format_RGB32);
    std::vector<int> largest;
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const int d[3] = {std::abs(qRed(p[x]) - qRed(q[x])),
                              std::abs(qGreen(p[x]) - qGreen(q[x])),
                              std::abs(qBlue(p[x]) - qBlue(q[x]))};
            sum += d[0] + d[1] + d[2];
            // A pixel counts with its worst channel, so an error in one colour is not thinned out
            // by the other two.
            largest.push_back(std::max({d[0], d[1], d[2]}));
        }
    }
    // For 1000 pixels this is index 990 in ascending order, so nine pixels may be worse without
    // being seen here. The index stays below the size for a picture that is not empty.
    const auto percentile = largest.begin() + static_cast<qsizetype>(largest.size() * 99 / 100);
    // Puts just this one element in its sorted place, which is cheaper than sorting all pixels.
    std::nth_element(largest.begin(), percentile, largest.end());
    return {sum / (3.0 * static_cast<double>(largest.size())), *percentile};
}

// Small squares of black and white with a colour wash: edges everywhere, the hardest
// content for a reduction.
QImage SharpEdges(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    // The squares are 3 pixels wide and 5 high. Neither divides 8, so the edges cut the 8 × 8
    // blocks at changing places.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y,
                           ((x / 3 + y / 5) % 2) ? qRgb(250, 240, 20 + x * 200 / width)
                                                 : qRgb(10, 30 + y * 180 / height, 40));
    return image;
}

// Smooth gradients in every channel with fine grain: a photograph without hard edges.
QImage Photograph(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    // A fixed start value gives the same grain in every run, so the measured differences can be
    // repeated. The generator relies on unsigned arithmetic wrapping at 32 bits.
    std::uint32_t noise = 99;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            noise = noise * 1664525u + 1013904223u;
            // The top four bits give 0 to 15, hence a grain of -8 to 7. The low bits of such a
            // generator repeat after a short period.
            const int grain = static_cast<int>(noise >> 28) - 8;
            // Near black and white the grain would leave the byte range: 3 - 8 = -5 becomes 0.
            const auto channel = [&](int value) { return std::clamp(value + grain, 0, 255); };
            image.setPixel(x, y,
                           qRgb(channel(x * 255 / width), channel(y * 255 / height),
                                channel((x + y) * 255 / (width + height))));
        }
    return image;
}

// The picture drawn as the preview draws it, fitted and centred into half the preview's box
// (which keeps the test pictures small), on a surface of `ratio` device pixels per point.
// Returns only the fitted rectangle's pixels.
QImage DrawFittedPreview(const Graphic& graphic, qreal ratio) {
    const FitRectangle fit =
        FitRect(graphic.Width(), graphic.Height(), 169, 228, Placement::Centred);
    const QSize logical(fit.Right - fit.Left, fit.Bottom - fit.Top);
    // The surface is sized in device pixels, while the rectangle passed to Draw stays in points.
    // At ratio 2 the same rectangle therefore covers twice as many pixels in both directions.
    QImage surface(logical * ratio, QImage::Format_RGB32);
    surface.setDevicePixelRatio(ratio);
    surface.fill(Qt::white);
    QPainter painter(&surface);
    graphic.Draw(painter, QRect(QPoint(0, 0), logical));
    return surface;
}

// The span of the entropy-coded data of scan `scan` (from 0): from after its header to the
// next marker.
std::pair<std::size_t, std::size_t> ScanData(const Bytes& file, int scan = 0) {
    qsizetype header = FindMarker(file, 0xDA, 2);
    // Steps from one start-of-scan marker to the next until scan `scan` is reached; the loop stops
    // early when there are fewer scans.
    for (int i = 0; i < scan && header >= 0; ++i) header = FindMarker(file, 0xDA, header + 2);
    // An end of 0 tells the caller that the scan does not exist.
    if (header < 0) return {0, 0};
    // The length field is big-endian and counts its own two bytes but not the marker. A header for
    // three components has length 12, so the data starts 14 bytes behind the marker's start.
    const auto begin =
        static_cast<std::size_t>(header + 2 + (file[header + 2] << 8 | file[header + 3]));
    std::size_t end = begin;
    // Inside entropy-coded data, FF 00 is a stuffed FF byte and FF D0 to FF D7 are restart
    // markers. Neither ends the scan; the mask 0xF8 catches the eight restart markers at once.
    while (end + 1 < file.size() &&
           !(file[end] == 0xFF && file[end + 1] != 0 && (file[end + 1] & 0xF8) != 0xD0))
        ++end;
    return {begin, end};
}

struct EscapingErrors {
    // Must stay the first member: error_exit receives a pointer to it and casts that to the whole
    // struct to reach `escape`.
    jpeg_error_mgr library;
    std::jmp_buf escape;
};

// A libjpeg decompressor whose errors jump back to `errors.escape`, silent on warnings.
void CreateDecompressor(jpeg_decompress_struct& info, EscapingErrors& errors) {
    // The error manager has to be in place before jpeg_create_decompress, which may already report
    // through it.
    info.err = jpeg_std_error(&errors.library);
    // libjpeg expects error_exit not to return. The jump leads to the caller's setjmp, which must
    // have run in a function that is still active.
    errors.library.error_exit = [](j_common_ptr common) {
        std::longjmp(reinterpret_cast<EscapingErrors*>(common->err)->escape, 1);
    };
    // Warnings about damaged data also come through here; dropping them keeps the log readable for
    // corpus files.
    errors.library.emit_message = [](j_common_ptr, int) {};
    jpeg_create_decompress(&info);
}

// The colours our reader is told for a file whose header libjpeg reads, if it is asked at all.
std::optional<JpegColours> ReaderColours(const Bytes& file) {
    jpeg_decompress_struct info{};
    EscapingErrors errors{};
    CreateDecompressor(info, errors);
    // Reached a second time, with a nonzero value, when reading the header fails. The decompressor
    // is then released and the file counts as one that the reader is not asked about.
    if (setjmp(errors.escape)) {
        jpeg_destroy_decompress(&info);
        return std::nullopt;
    }
    jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&info, TRUE);
    // The reader is for progressive files with Huffman coding within the pixel budget. The product
    // is taken in 64 bits, since two sides of up to 65535 can exceed a signed 32-bit number.
    const bool asked = info.progressive_mode && !info.arith_code &&
                       std::int64_t{info.image_width} * info.image_height <= MaxPicturePixels;
    const J_COLOR_SPACE space = info.jpeg_color_space;
    jpeg_destroy_decompress(&info);
    if (!asked) return std::nullopt;
    if (space == JCS_GRAYSCALE) return JpegColours::Grey;
    if (space == JCS_RGB) return JpegColours::Rgb;
    if (space == JCS_YCbCr) return JpegColours::YCbCr;
    // Other colour spaces, such as CMYK and YCCK, have no JpegColours value here and are left out.
    return std::nullopt;
}

// libjpeg's own decode at a scale of `eighths` / 8, every scan read and no coefficient
// guessed; a null image where libjpeg fails.
QImage DecodeWithLibjpeg(const Bytes& file, int eighths) {
    jpeg_decompress_struct info{};
    EscapingErrors errors{};
    CreateDecompressor(info, errors);
    // Declared before setjmp, so an error does not jump across its construction. The error path
    // returns a new null image, not this one with some of its rows filled.
    QImage pixels;
    if (setjmp(errors.escape)) {
        jpeg_destroy_decompress(&info);
        return {};
    }
    jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&info, TRUE);
    // Blue, green, red and a filler byte are the layout of Format_RGB32 on little-endian machines,
    // so libjpeg can write straight into the image's rows.
    info.out_color_space = JCS_EXT_BGRX;
    // A scale of 1/8 gives one pixel per 8 × 8 block, 8/8 the full size. It must be set after the
    // header is read, which resets it, and before decompression starts.
    info.scale_num = static_cast<unsigned>(eighths);
    info.scale_denom = 8;
    info.do_block_smoothing = FALSE;
    jpeg_start_decompress(&info);
    // The output size is final once decompression has started. libjpeg rounds it up, so 9 pixels
    // at 1/8 become 2.
    pixels = QImage(static_cast<int>(info.output_width), static_cast<int>(info.output_height),
                    QImage::Format_RGB32);
    // jpeg_read_scanlines moves output_scanline on, which both picks the next row and ends the
    // loop.
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels.scanLine(static_cast<int>(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return pixels;
}

// The JPEG error number a draw of the preview fails with; 0 when it draws.
int PreviewFailure(const Bytes& file) {
    try {
        DrawFittedPreview(*DecodeJpeg(file), 1.0);
        return 0;
    } catch (const Error& error) {
        const QRegularExpression code(QStringLiteral("^JPEG-Fehlernr\\. (\\d+)$"));
        const auto match = code.match(QString::fromUtf8(error.what()));
        // -1 marks an error whose text carries no JPEG number, so it matches neither success nor
        // an expected code.
        return match.hasMatch() ? match.captured(1).toInt() : -1;
    }
}

// What a decode in up to `parts` bands gives: its pixels and how many bands ran, or the
// error's message.
struct BandOutcome {
    JpegPixels decoded;
    std::string error;
};
// An empty error means that the decode succeeded. Returning the message as a value lets the caller
// compare two outcomes, failed ones included.
BandOutcome DecodeInBands(const Bytes& file, int eighths, int parts) {
    try {
        return {DecodeJpegPixels(file, eighths, parts), {}};
    } catch (const Error& error) {
        return {{}, error.what()};
    }
}

// The offsets of the restart markers in the file's first scan.
std::vector<std::size_t> RestartMarkers(const Bytes& file) {
    std::vector<std::size_t> markers;
    const auto [begin, end] = ScanData(file);
    for (std::size_t at = begin; at + 1 < file.size(); ++at) {
        // Skips ordinary bytes and stuffed FF 00 pairs. The first marker outside D0 to D7 ends the
        // scan and with it the search.
        if (file[at] != 0xFF || file[at + 1] == 0) continue;
        if ((file[at + 1] & 0xF8) != 0xD0) break;
        markers.push_back(at);
    }
    return markers;
}
}  // namespace

Q_DECLARE_METATYPE(pixaro::test::CorpusEntry)
Q_DECLARE_METATYPE(pixaro::test::Chroma)
Q_DECLARE_METATYPE(pixaro::test::JpegOptions)
Q_DECLARE_METATYPE(pixaro::Bytes)

class JpegPictureTest : public QObject {
    Q_OBJECT

  private slots:
    void goodFilesDecode_data() { AddCorpusRows({QStringLiteral("good")}); }
    void goodFilesDecode() {
        QFETCH(CorpusEntry, entry);
        QImage rendered;
        const auto failure =
            DecodeAndRender(DecodeJpeg, ReadCorpusFile(Kind, entry.file), &rendered);
        const auto exception = Exceptions().find(entry.file);
        if (exception != Exceptions().end() && exception->second.expectedCode != 0) {
            QCOMPARE(failure.value_or("decoded"), JpegMessage(exception->second.expectedCode));
            return;
        }
        QVERIFY2(!failure, failure.value_or("").c_str());
        // An image with an alpha channel must be opaque, judged by its top left pixel; one without
        // passes by default.
        QCOMPARE(rendered.hasAlphaChannel() ? rendered.pixel(0, 0) >> 24 : 0xFFu, 0xFFu);
        if (entry.reference != QStringLiteral("-")) {
            const QImage reference = ReadReference(Kind, entry.reference);
            QVERIFY(!reference.isNull());
            const ImageDifference difference = PixelDifference(rendered, reference, Channels::Rgb);
            const bool ownColours = exception != Exceptions().end() && exception->second.ownColours;
            // A negative maximum fails before the tolerances are looked at, since it would
            // otherwise lie below all of them.
            if (difference.max < 0 ||
                (ownColours ? difference.meanGrey > SamePictureGrey : difference.max > Tolerance))
                QFAIL(qPrintable(QStringLiteral("differs by %1, mean grey %2; ")
                                     .arg(difference.max)
                                     .arg(difference.meanGrey) +
                                 KeepRendering(entry.file, rendered)));
        }
        // Comparison with the picture before compression. JPEG loses detail, so a signal-to-noise
        // ratio above 25 dB is asked for, not a limit per pixel.
        if (entry.original != QStringLiteral("-")) {
            const QImage original = ReadReference(Kind, entry.original);
            // Psnr reads both pictures by the size of the first, so the sizes have to agree before
            // it is called.
            QCOMPARE(original.size(), rendered.size());
            const bool lumaOnly = entry.note.contains(QStringLiteral("luma"));
            QVERIFY2(Psnr(rendered, original, lumaOnly) > 25,
                     qPrintable(QString::number(Psnr(rendered, original, lumaOnly))));
        }
    }

    // Damaged files fail with libjpeg's error number; unsupported processes with theirs.
    void refusedFilesFail_data() {
        AddCorpusRows({QStringLiteral("bad"), QStringLiteral("unsupported-12bit"),
                       QStringLiteral("unsupported-lossless"),
                       QStringLiteral("unsupported-jpeg-ls")});
    }
    void refusedFilesFail() {
        QFETCH(CorpusEntry, entry);
        QImage rendered;
        const auto failure =
            DecodeAndRender(DecodeJpeg, ReadCorpusFile(Kind, entry.file), &rendered);
        const auto exception = Exceptions().find(entry.file);
        // Only exceptions with code 0 are handled here. One with another code goes on to the
        // checks for failing files below.
        if (exception != Exceptions().end() && exception->second.expectedCode == 0) {
            QVERIFY2(!failure, failure.value_or("").c_str());
            if (entry.reference == QStringLiteral("-")) return;
            const int difference =
                PixelDifference(rendered, ReadReference(Kind, entry.reference), Channels::Rgb).max;
            if (difference < 0 || difference > Tolerance)
                QFAIL(qPrintable(QString::number(difference) + "; " +
                                 KeepRendering(entry.file, rendered)));
            return;
        }
        QVERIFY2(failure, "decoded");
        static const std::map<QString, int> codeOfClass{
            {QStringLiteral("unsupported-12bit"), JERR_BAD_PRECISION},
            {QStringLiteral("unsupported-lossless"), JERR_SOF_UNSUPPORTED},
            {QStringLiteral("unsupported-jpeg-ls"), JERR_UNKNOWN_MARKER}};
        const auto code = codeOfClass.find(entry.expect);
        // The unsupported classes have one fixed error number each. For bad files the kind of
        // damage varies, so a well-formed message is enough.
        if (code != codeOfClass.end())
            QCOMPARE(*failure, JpegMessage(code->second));
        else
            QVERIFY2(QRegularExpression(QStringLiteral("^JPEG-Fehlernr\\. \\d+$"))
                         .match(QString::fromStdString(*failure))
                         .hasMatch(),
                     failure->c_str());
    }

    // Fuzzed and doubtful files may go either way, but end with a picture or a JPEG error.
    void otherFilesEnd_data() {
        AddCorpusRows({QStringLiteral("fuzz"), QStringLiteral("questionable")});
    }
    void otherFilesEnd() {
        QFETCH(CorpusEntry, entry);
        const auto failure = DecodeAndRender(DecodeJpeg, ReadCorpusFile(Kind, entry.file), nullptr);
        if (failure)
            QVERIFY2(
                failure->starts_with("JPEG-Fehlernr. ") || failure->starts_with("Bild ist zu groß"),
                failure->c_str());
    }

    // Loading parses the header only: a file damaged after it loads with its size and fails
    // when drawn, every time.
    void damageAfterHeaderFailsWhenDrawn() {
        Bytes file = EncodeJpeg(Gradient(64, 48), true);
        BreakSecondScan(file);
        // The QVERIFY in the helper ends the helper alone, so the failure has to be looked up here
        // to stop the test as well.
        if (QTest::currentTestFailed()) return;
        const auto graphic = DecodeJpeg(std::move(file));
        QCOMPARE(graphic->Width(), 64);
        QCOMPARE(graphic->Height(), 48);
        QImage surface(32, 32, QImage::Format_RGB32);
        QPainter painter(&surface);
        // The second attempt shows that a failed decode leaves nothing behind that a later draw
        // would take for a finished picture.
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                graphic->Draw(painter, surface.rect());
                QFAIL("drawn");
            } catch (const Error& error) {
                QCOMPARE(std::string(error.what()), JpegMessage(JERR_BAD_PROGRESSION));
            }
        }
    }

    // The preview's pixels against the full decode reduced by an area average to the same
    // device pixels: never worse than the plain stretch of the full decode, and for
    // photographs within a few levels on average and in the worst 1 % of pixels. Where full-
    // contrast edges cut blocks, a pixel made of whole blocks differs more.
    void previewMatchesAreaAverageOfFullDecode_data() {
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<JpegOptions>("options");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<bool>("photograph");
        QTest::addColumn<bool>("dcReadable");  // our reader of DC scans reads the file
        const QImage photograph = Photograph(2100, 1400);
        const QImage grey = photograph.convertToFormat(QImage::Format_Grayscale8);
        // Neither 2101 nor 1403 is a multiple of 8 or 16, so the last column and row of blocks are
        // only partly covered by the picture.
        const QImage odd = Photograph(2101, 1403);
        const QImage wraps = PhotoLikeImage(2100, 1400);
        const QImage tall = Photograph(600, 1250);
        const QImage edges = SharpEdges(1200, 800);
        // newRow returns a reference. Passing it on as a pointer keeps the rows below short, and
        // each starts with a dereference.
        const auto row = [](const char* name) { return &QTest::newRow(name); };
        const auto jpeg = [](bool progressive, int quality, Chroma chroma,
                             std::vector<JpegScan> scans = {}, int restartInterval = 0) {
            return JpegOptions{progressive,     quality, chroma,
                               restartInterval, false,   std::move(scans)};
        };
        // A scan lists its components, the first and last coefficient, and the bit positions
        // before and after it. In dcInSteps these positions go from 2 to 1 to 0: a DC of 13
        // arrives as 3, is refined to 6 and then to 13. AC scans take a single component, as
        // progressive JPEG requires.
        const auto ac = [](int component, int al = 0) {
            return JpegScan{{component}, 1, 63, 0, al};
        };
        const std::vector<JpegScan> separateDc = {{{0}}, {{1}}, {{2}}, ac(0), ac(1), ac(2)};
        // DC in three steps: its top bits first, each refinement after AC scans.
        const std::vector<JpegScan> dcInSteps = {
            {{0, 1, 2}, 0, 0, 0, 2}, ac(0), {{0, 1, 2}, 0, 0, 2, 1}, ac(1), ac(2),
            {{0, 1, 2}, 0, 0, 1, 0}};
        const bool yes = true, no = false;
        *row("baseline 4:2:0, 1/8") << photograph << jpeg(no, 90, Chroma::Half) << 1.0 << yes << no;
        *row("baseline 4:4:4, 1/8") << photograph << jpeg(no, 90, Chroma::Full) << 1.0 << yes << no;
        *row("progressive 4:2:0, 1/8")
            << photograph << jpeg(yes, 90, Chroma::Half) << 1.0 << yes << yes;
        *row("progressive 4:4:4, 1/8")
            << photograph << jpeg(yes, 75, Chroma::Full) << 1.0 << yes << yes;
        *row("progressive 4:2:2, 1/8")
            << photograph << jpeg(yes, 90, Chroma::HalfAcross) << 1.0 << yes << yes;
        *row("progressive grey, 1/8") << grey << jpeg(yes, 90, Chroma::Full) << 1.0 << yes << yes;
        *row("progressive, size not a multiple of 16, 1/8")
            << odd << jpeg(yes, 90, Chroma::Half) << 1.0 << yes << yes;
        *row("progressive, DC of each component in a scan of its own, 1/8")
            << odd << jpeg(yes, 90, Chroma::Half, separateDc) << 1.0 << yes << yes;
        *row("progressive, restart intervals, 1/8")
            << odd << jpeg(yes, 90, Chroma::Half, {}, 7) << 1.0 << yes << yes;
        *row("progressive, restart intervals in separate DC scans, 1/8")
            << odd << jpeg(yes, 90, Chroma::Half, separateDc, 5) << 1.0 << yes << yes;
        *row("progressive, coarse DC with its refinement scan, 1/8")
            << photograph << jpeg(yes, 30, Chroma::Full) << 1.0 << yes << yes;
        *row("progressive, coarse DC refined twice, 1/8")
            << odd << jpeg(yes, 20, Chroma::Half, dcInSteps) << 1.0 << yes << yes;
        *row("tall, 3/8") << tall << jpeg(no, 90, Chroma::Half) << 1.0 << yes << no;
        *row("screen of ratio 2, 2/8")
            << photograph << jpeg(yes, 90, Chroma::Half) << 2.0 << yes << yes;
        *row("full-contrast wraps, 1/8") << wraps << jpeg(no, 90, Chroma::Half) << 1.0 << no << no;
        *row("full-contrast wraps progressive, 1/8")
            << wraps << jpeg(yes, 90, Chroma::Full) << 1.0 << no << yes;
        *row("sharp edges, 2/8") << edges << jpeg(no, 90, Chroma::Full) << 1.0 << no << no;
        *row("sharp edges progressive, 2/8")
            << edges << jpeg(yes, 75, Chroma::Half) << 1.0 << no << yes;
    }
    void previewMatchesAreaAverageOfFullDecode() {
        QFETCH(QImage, picture);
        QFETCH(JpegOptions, options);
        QFETCH(qreal, ratio);
        QFETCH(bool, photograph);
        QFETCH(bool, dcReadable);
        const Bytes file = EncodeJpeg(picture, options);
        // The reader is told the colour space and does not find it out itself, so it has to match
        // what the picture's format makes the encoder write.
        const JpegColours colours =
            picture.format() == QImage::Format_Grayscale8 ? JpegColours::Grey : JpegColours::YCbCr;
        // Settles first which path is under test. Otherwise a reader that declined a file would go
        // unnoticed, because libjpeg would draw the preview in its place.
        QCOMPARE(!ReadJpegDcPicture(file, colours).isNull(), dcReadable);
        const QImage preview = DrawFittedPreview(*DecodeJpeg(file), ratio);
        // A second graphic is decoded for the full size, so pixels kept by one drawing cannot
        // serve the other.
        const QImage natural = RenderNatural(*DecodeJpeg(file));
        const QImage reference = AreaAverage(natural, preview.size());
        const PixelDifferences ours = Differences(preview, reference);
        // The yardstick is the full decode stretched by nearest neighbour, which picks single
        // pixels and so misses the average wherever there is detail.
        const PixelDifferences stretched = Differences(
            natural.scaled(preview.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation),
            reference);
        const QByteArray figures = QByteArray::number(ours.mean, 'f', 2) + " mean, " +
                                   QByteArray::number(ours.worstPercent) +
                                   " worst 1 %; plain stretch " +
                                   QByteArray::number(stretched.mean, 'f', 2) + ", " +
                                   QByteArray::number(stretched.worstPercent);
        qInfo("%s", figures.constData());
        QVERIFY2(ours.mean <= stretched.mean, figures.constData());
        QVERIFY2(ours.worstPercent <= stretched.worstPercent, figures.constData());
        // Pictures with hard edges are held to the comparison with the plain stretch alone; the
        // fixed limits below are for photographs.
        if (!photograph) return;
        QVERIFY2(ours.mean <= 1.5, figures.constData());
        QVERIFY2(ours.worstPercent <= 4, figures.constData());
    }

    // Files our reader must leave to libjpeg, whose preview then shows or fails as libjpeg
    // decides: what the reader does not handle, and every fault, even one libjpeg only warns
    // about.
    void dcReaderLeavesOtherFilesToLibjpeg_data() {
        QTest::addColumn<Bytes>("file");
        QTest::addColumn<int>("previewCode");  // 0: the preview draws
        const QImage picture = Photograph(1200, 800);
        const auto progressive = [&](int restartInterval = 0) {
            return EncodeJpeg(picture, JpegOptions{.progressive = true,
                                                   .chroma = Chroma::Full,
                                                   .restartInterval = restartInterval});
        };
        const JpegOptions arithmetic{
            .progressive = true, .chroma = Chroma::Full, .arithmetic = true};
        QTest::newRow("baseline") << EncodeJpeg(picture, false, 90, Chroma::Full) << 0;
        QTest::newRow("arithmetic coding") << EncodeJpeg(picture, arithmetic) << 0;

        Bytes cut = progressive();
        // The mean of the two offsets is the middle of the first scan's data. libjpeg only warns
        // about the missing rest, so the preview still draws.
        cut.resize((ScanData(cut).first + ScanData(cut).second) / 2);
        QTest::newRow("cut in its first scan") << cut << 0;

        // 48 one bits: longer than the longest DC code, which ends in a 0.
        Bytes badCode = progressive();
        const std::size_t middle = (ScanData(badCode).first + ScanData(badCode).second) / 2;
        // Each FF is followed by a stuffed 00, so the six pairs are read as 48 data bits and not
        // as markers.
        for (std::size_t i = 0; i < 12; i += 2)
            badCode[middle + i] = 0xFF, badCode[middle + i + 1] = 0;
        QTest::newRow("a code not in the table") << badCode << 0;

        Bytes restart = progressive(4);
        const qsizetype marker = FindMarker(restart, 0xD0, ScanData(restart).first);
        QVERIFY(marker > 0);
        // The first restart marker must carry the number 0; 3 breaks the sequence. libjpeg
        // resynchronises with a warning, hence the expected code 0.
        restart[static_cast<std::size_t>(marker + 1)] = 0xD3;
        QTest::newRow("restart marker out of sequence") << restart << 0;

        Bytes refinementFirst = progressive();
        const qsizetype scan = FindMarker(refinementFirst, 0xDA, 2);
        // Behind the component list lie the spectral start, its end and then the byte with the two
        // bit positions. With three components that byte is at offset 4 + 1 + 6 + 2 = 13.
        const auto bits =
            static_cast<std::size_t>(scan + 4 + 1 + 2 * refinementFirst[scan + 4] + 2);
        QCOMPARE(refinementFirst[bits], 0x01);
        // 0x01 is a first scan that leaves out one low bit, 0x10 a scan that delivers that bit.
        // The file now refines values that no scan has sent.
        refinementFirst[bits] = 0x10;
        QTest::newRow("DC refinement before its first scan") << refinementFirst << 0;

        Bytes noQuant = progressive();
        const qsizetype frame = FindMarker(noQuant, 0xC2, 2);
        // Offset 12 from the frame marker: two marker bytes, two of length, one of precision, four
        // of size and one component count, then the first component's number and sampling factors.
        noQuant[static_cast<std::size_t>(frame + 12)] = 3;  // the first component's table
        QTest::newRow("quantisation table missing") << noQuant << int{JERR_NO_QUANT_TABLE};

        Bytes noHuffman = progressive();
        const qsizetype firstScan = FindMarker(noHuffman, 0xDA, 2);
        // Offset 6 holds the table numbers of the scan's first component, the DC table in the
        // upper four bits.
        noHuffman[static_cast<std::size_t>(firstScan + 6)] = 0x30;  // DC table 3, never defined
        QTest::newRow("Huffman table missing") << noHuffman << int{JERR_NO_HUFF_TABLE};

        Bytes category = progressive();
        const qsizetype table = FindMarker(category, 0xC4, 2);
        QCOMPARE(category[table + 4], 0x00);  // a DC table
        // The symbols follow the 16 counts, so this is the first one. In a DC table a symbol is
        // the bit length of a difference, and libjpeg accepts 0 to 15.
        category[static_cast<std::size_t>(table + 5 + 16)] = 16;
        QTest::newRow("DC size category beyond 15") << category << int{JERR_BAD_HUFF_TABLE};
    }
    void dcReaderLeavesOtherFilesToLibjpeg() {
        QFETCH(Bytes, file);
        QFETCH(int, previewCode);
        // The reader must decline, and the preview must then end as libjpeg alone decides. Both
        // are checked, since a silent wrong picture would pass the second check.
        QVERIFY(ReadJpegDcPicture(file, JpegColours::YCbCr).isNull());
        QCOMPARE(PreviewFailure(file), previewCode);
    }

    // Real files of every origin: where our reader reads one, its picture is as close to the
    // area average of the full decode as libjpeg's own at one pixel per block, but for the
    // level or two that the DC's unread last bits may shift it.
    void dcReaderMatchesLibjpegOnRealFiles_data() {
        AddCorpusRows({QStringLiteral("good"), QStringLiteral("bad"), QStringLiteral("fuzz"),
                       QStringLiteral("questionable")});
    }
    void dcReaderMatchesLibjpegOnRealFiles() {
        QFETCH(CorpusEntry, entry);
        const Bytes file = ReadCorpusFile(Kind, entry.file);
        const std::optional<JpegColours> colours = ReaderColours(file);
        if (!colours) return;
        const QImage ours = ReadJpegDcPicture(file, *colours);
        const QImage eighth = DecodeWithLibjpeg(file, 1);
        // A file that the reader declines or that libjpeg cannot decode has nothing to compare and
        // passes.
        if (ours.isNull() || eighth.isNull()) return;
        QCOMPARE(ours.size(), eighth.size());
        const QImage reference = AreaAverage(DecodeWithLibjpeg(file, 8), ours.size());
        const PixelDifferences mine = Differences(ours, reference);
        const PixelDifferences theirs = Differences(eighth, reference);
        const QByteArray figures = QByteArray::number(mine.mean, 'f', 2) + " mean, " +
                                   QByteArray::number(mine.worstPercent) + " worst 1 %; libjpeg " +
                                   QByteArray::number(theirs.mean, 'f', 2) + ", " +
                                   QByteArray::number(theirs.worstPercent);
        // The allowances are one level on average and two in the worst 1 % of pixels, relative to
        // libjpeg's own picture at 1/8 and not to a fixed limit.
        QVERIFY2(mine.mean <= theirs.mean + 1, figures.constData());
        QVERIFY2(mine.worstPercent <= theirs.worstPercent + 2, figures.constData());
    }

    // The reader stops where what it needs is complete: the DC, and the AC of subsampled
    // colour. Any cut before the end of the last scan it needs leaves the file to libjpeg,
    // any cut after it gives the same picture.
    void dcReaderReadsOnlyTheScansItNeeds_data() {
        QTest::addColumn<Chroma>("chroma");
        QTest::addColumn<int>("lastScan");  // from 0, in libjpeg's own progression
        QTest::newRow("4:4:4: the first scan") << Chroma::Full << 0;
        QTest::newRow("4:2:0: up to the AC of both colours") << Chroma::Half << 3;
    }
    void dcReaderReadsOnlyTheScansItNeeds() {
        QFETCH(Chroma, chroma);
        QFETCH(int, lastScan);
        const Bytes file =
            EncodeJpeg(Photograph(72, 40),
                       JpegOptions{.progressive = true, .chroma = chroma, .restartInterval = 2});
        const QImage whole = ReadJpegDcPicture(file, JpegColours::YCbCr);
        // 72 × 40 pixels are 9 × 5 blocks of 8 × 8, and the reader gives one pixel per block.
        QCOMPARE(whole.size(), QSize(9, 5));
        const std::size_t end = ScanData(file, lastScan).second;
        QVERIFY(end > 0);
        // Every possible cut of the file is tried, which is affordable because the picture is so
        // small.
        for (std::size_t length = 0; length < file.size(); ++length) {
            const QImage cut = ReadJpegDcPicture(
                Bytes(file.begin(), file.begin() + static_cast<qsizetype>(length)),
                JpegColours::YCbCr);
            // A cut one or two bytes before the end of the scan may go either way, so those two
            // lengths are not judged.
            if (length + 2 < end) QVERIFY2(cut.isNull(), qPrintable(QString::number(length)));
            if (length >= end) QCOMPARE(cut, whole);
        }
    }

    // When a decode fails: damage that the reduced decode meets fails the preview's draw as
    // it fails the full decode's; damage only in what the preview skips is reported by the
    // first draw that needs the full pixels, on the same picture, and by every draw after it.
    void damageIsReportedWhenItsDataIsDecoded_data() {
        QTest::addColumn<bool>("progressive");
        QTest::addColumn<int>("quality");
        QTest::addColumn<Chroma>("chroma");
        QTest::addColumn<bool>("laterScan");
        QTest::addColumn<int>("previewCode");  // 0: the preview draws
        QTest::addColumn<int>("fullCode");
        // The columns are of type int, while the error names are enumerators of libjpeg; the
        // copies give the rows the matching type.
        const int table = JERR_BAD_HUFF_TABLE;
        const int progression = JERR_BAD_PROGRESSION;
        QTest::newRow("baseline, broken table")
            << false << 90 << Chroma::Half << false << table << table;
        QTest::newRow("progressive, broken table of the first scan")
            << true << 90 << Chroma::Full << false << table << table;
        QTest::newRow("progressive 4:4:4, broken later scan")
            << true << 90 << Chroma::Full << true << 0 << progression;
        QTest::newRow("progressive 4:4:4 whose DC needs a later scan")
            << true << 30 << Chroma::Full << true << progression << progression;
        QTest::newRow("progressive 4:2:0, whose colour needs later scans")
            << true << 90 << Chroma::Half << true << progression << progression;
    }
    void damageIsReportedWhenItsDataIsDecoded() {
        QFETCH(bool, progressive);
        QFETCH(int, quality);
        QFETCH(Chroma, chroma);
        QFETCH(bool, laterScan);
        QFETCH(int, previewCode);
        QFETCH(int, fullCode);
        Bytes file = EncodeJpeg(PhotoLikeImage(1600, 1200), progressive, quality, chroma);
        if (laterScan)
            BreakSecondScan(file);
        else
            OverfillFirstHuffmanTable(file);
        const auto graphic = DecodeJpeg(std::move(file));
        // The three draws below share one graphic, because the case is about what it remembers
        // between draws.
        const auto drawFailure = [&](QSize size) -> int {
            QImage surface(size, QImage::Format_RGB32);
            QPainter painter(&surface);
            try {
                graphic->Draw(painter, surface.rect());
                return 0;
            } catch (const Error& error) {
                QRegularExpression code(QStringLiteral("^JPEG-Fehlernr\\. (\\d+)$"));
                const auto match = code.match(QString::fromUtf8(error.what()));
                return match.hasMatch() ? match.captured(1).toInt() : -1;
            }
        };
        // The order matters. The small draw meets only the data it needs, the full-size draw meets
        // the damage, and the last small draw must then report it although the first one may have
        // succeeded.
        QCOMPARE(drawFailure({100, 75}), previewCode);
        QCOMPARE(drawFailure({1600, 1200}), fullCode);
        QCOMPARE(drawFailure({100, 75}), fullCode);
    }

    void bandsDecodeAsTheWhole_data() {
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<JpegOptions>("options");
        QTest::addColumn<int>("eighths");
        QTest::addColumn<bool>("splits");
        // 701 rows leave the last row of MCUs incomplete: 88 rows of 8 pixels or 44 rows of 16
        // would need 704.
        const QImage photo = PhotoLikeImage(320, 701);
        const QImage grey = photo.convertToFormat(QImage::Format_Grayscale8);
        const QImage whole = PhotoLikeImage(320, 704);
        // Restart intervals in MCUs: 320 pixels are 20 MCUs of 4:2:0 and 40 of 4:4:4.
        const auto jpeg = [](Chroma chroma, int restartInterval, bool progressive = false) {
            return JpegOptions{
                .progressive = progressive, .chroma = chroma, .restartInterval = restartInterval};
        };
        const auto row = [](const char* name) { return &QTest::newRow(name); };
        const bool yes = true, no = false;
        // One pixel per block, half size and full size. At full size the 4:2:0 rows expect no
        // split.
        for (const int eighths : {1, 4, 8}) {
            const std::string scale = ", " + std::to_string(eighths) + "/8";
            const auto named = [&](const char* name) { return row((name + scale).c_str()); };
            *named("4:4:4, every row") << photo << jpeg(Chroma::Full, 40) << eighths << yes;
            *named("4:2:2, every row") << photo << jpeg(Chroma::HalfAcross, 20) << eighths << yes;
            *named("grey, every row") << grey << jpeg(Chroma::Full, 40) << eighths << yes;
            *named("4:4:4, every 2 rows") << photo << jpeg(Chroma::Full, 80) << eighths << yes;
            *named("4:2:0, every half row")
                << photo << jpeg(Chroma::Half, 10) << eighths << (eighths < 8);
            // At full size 4:2:0 colour is enlarged across rows, blending a row with the next.
            *named("4:2:0, every row")
                << photo << jpeg(Chroma::Half, 20) << eighths << (eighths < 8);
            *named("4:2:0, height a multiple of the MCU")
                << whole << jpeg(Chroma::Half, 20) << eighths << (eighths < 8);
            *named("no restarts") << photo << jpeg(Chroma::Full, 0) << eighths << no;
            *named("restarts off the rows") << photo << jpeg(Chroma::Full, 7) << eighths << no;
            *named("progressive") << photo << jpeg(Chroma::Full, 40, yes) << eighths << no;
        }
    }
    void bandsDecodeAsTheWhole() {
        QFETCH(QImage, picture);
        QFETCH(JpegOptions, options);
        QFETCH(int, eighths);
        QFETCH(bool, splits);
        const Bytes file = EncodeJpeg(picture, options);
        const JpegPixels single = DecodeJpegPixels(file, eighths, 1);
        const JpegPixels bands = DecodeJpegPixels(file, eighths, 4);
        QCOMPARE(single.parts, 1);
        // Pixels alone could not show whether bands ran, since falling back to one decode gives
        // the same picture. The count is therefore checked both ways.
        QCOMPARE(bands.parts > 1, splits);
        QCOMPARE(bands.pixels.size(), single.pixels.size());
        // No tolerance, as a band that starts with a wrong predictor or a wrong neighbouring row
        // would differ somewhere.
        QCOMPARE(PixelDifference(bands.pixels, single.pixels, Channels::Rgb).max, 0);
    }

    // Damage found in a band sends the file to the decode of the whole, which reports it as
    // and where libjpeg meets it.
    void damagedBandsGiveTheWholeDecodesResult_data() {
        QTest::addColumn<Bytes>("file");
        const Bytes intact = EncodeJpeg(PhotoLikeImage(320, 701), JpegOptions{
                                                                      .chroma = Chroma::Full,
                                                                      .restartInterval = 40,
                                                                  });
        // 320 pixels are 40 MCUs of 4:4:4, so a restart marker follows each of the 88 rows but the
        // last, 87 in all. markers[i] stands behind row i, counted from 0, and carries the number
        // i % 8.
        const std::vector<std::size_t> markers = RestartMarkers(intact);
        QCOMPARE(markers.size(), std::size_t{87});
        const auto damaged = [&](const char* name, const std::function<void(Bytes&)>& damage) {
            Bytes file = intact;
            damage(file);
            QTest::newRow(name) << file;
        };
        damaged("intact", [](Bytes&) {});
        // markers[60] should carry 60 % 8 = 4 and gets 5, the number of the marker after it.
        damaged("wrong restart number in the second half", [&](Bytes& file) {
            file[markers[60] + 1] = static_cast<std::uint8_t>(0xD0 + (61 % 8));
        });
        // markers[31] should carry 7. With 0 it looks like the marker that follows it.
        damaged("restart number of the next band's first",
                [&](Bytes& file) { file[markers[31] + 1] = 0xD0; });
        // Four bands of 88 MCU rows are cut after rows 24, 48 and 64.
        damaged("wrong number on a band's cut", [&](Bytes& file) {
            file[markers[47] + 1] = static_cast<std::uint8_t>(0xD0 + (49 % 8));
        });
        // Without its marker, the data of two rows runs together and the marker numbers behind it
        // are one ahead of what is expected.
        damaged("restart marker missing", [&](Bytes& file) {
            file.erase(file.begin() + static_cast<qsizetype>(markers[50]),
                       file.begin() + static_cast<qsizetype>(markers[50] + 2));
        });
        // Ends the file just before a marker, so the rows up to there are complete and the
        // end-of-image marker is gone.
        damaged("truncated in the second half", [&](Bytes& file) { file.resize(markers[70]); });
        // The last two bytes, the end-of-image marker, stay, so the file ends properly although
        // rows are missing.
        damaged("truncated, end of image kept", [&](Bytes& file) {
            file.erase(file.begin() + static_cast<qsizetype>(markers[70] + 40), file.end() - 2);
        });
        damaged("garbage in the first half", [&](Bytes& file) {
            std::fill_n(file.begin() + static_cast<qsizetype>(markers[10] + 30), 60, 0x5A);
        });
        // Takes out the middle of one row's data but keeps the markers on both sides and their
        // numbers.
        damaged("segment cut short in the first half", [&](Bytes& file) {
            file.erase(file.begin() + static_cast<qsizetype>(markers[20] + 10),
                       file.begin() + static_cast<qsizetype>(markers[21] - 10));
        });
        // markers[23] is the cut behind row 24. The extra bytes lie after the band's own data and
        // in front of that marker.
        damaged("bytes between a band's data and its cut", [&](Bytes& file) {
            file.insert(file.begin() + static_cast<qsizetype>(markers[23]), 7, 0x12);
        });
        // FF DC is a marker other than a restart, so a reader of entropy-coded data stops there.
        damaged("foreign marker in the data", [&](Bytes& file) {
            file[markers[40] + 20] = 0xFF;
            file[markers[40] + 21] = 0xDC;
        });
        damaged("broken Huffman table", [](Bytes& file) { OverfillFirstHuffmanTable(file); });
    }
    void damagedBandsGiveTheWholeDecodesResult() {
        QFETCH(Bytes, file);
        for (const int eighths : {1, 8}) {
            const BandOutcome single = DecodeInBands(file, eighths, 1);
            const BandOutcome bands = DecodeInBands(file, eighths, 4);
            // The message has to agree as well: the number of bands must not show in what the user
            // is told.
            QCOMPARE(bands.error, single.error);
            QCOMPARE(bands.decoded.pixels.size(), single.decoded.pixels.size());
            // When both decodes fail there are no pixels to compare; the equal errors and sizes
            // already settle the case.
            if (!single.decoded.pixels.isNull())
                QCOMPARE(
                    PixelDifference(bands.decoded.pixels, single.decoded.pixels, Channels::Rgb).max,
                    0);
        }
    }

    // Warnings are not errors: a cut file shows its decoded top, libjpeg fills the rest.
    void truncatedFileShowsDecodedPart() {
        const QImage picture = Gradient(256, 256);
        const Bytes whole = EncodeJpeg(picture, false, 95);
        // Half of the bytes, not of the rows. The top quarter of the picture lies well before the
        // cut and the bottom quarter behind it.
        const Bytes cut(whole.begin(), whole.begin() + static_cast<qsizetype>(whole.size() / 2));
        QImage full;
        QImage partial;
        QVERIFY(!DecodeAndRender(DecodeJpeg, whole, &full));
        QVERIFY(!DecodeAndRender(DecodeJpeg, cut, &partial));
        QCOMPARE(
            PixelDifference(partial.copy(0, 0, 256, 64), full.copy(0, 0, 256, 64), Channels::Rgb)
                .max,
            0);
        // The bottom must differ clearly, or the cut would not have removed anything from it and
        // the first comparison would prove little.
        QVERIFY(PixelDifference(partial.copy(0, 192, 256, 64), full.copy(0, 192, 256, 64),
                                Channels::Rgb)
                    .max > 16);
    }

    void headerSizeBeyondBudgetIsRefused_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("message");
        QTest::newRow("20000 x 20000")
            << 20000 << 20000 << QStringLiteral("Bild ist zu groß (20000 × 20000)");
        // 65500 × 4100 = 268,550,000 is just above 16384 × 16384 = 268,435,456. The limit is on
        // the number of pixels and not on a side.
        QTest::newRow("65500 x 4100")
            << 65500 << 4100 << QStringLiteral("Bild ist zu groß (65500 × 4100)");
        QTest::newRow("16384 x 16384 is the limit") << 16384 << 16384 << QString();
    }
    void headerSizeBeyondBudgetIsRefused() {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(QString, message);
        Bytes file = EncodeJpeg(Gradient(16, 16), false);
        // Only the size in the header changes; the data stays that of a 16 × 16 picture. This is
        // enough because loading does not decode.
        SetJpegFrameSize(file, width, height);
        try {
            const auto graphic = DecodeJpeg(std::move(file));
            QVERIFY2(message.isEmpty(), "loaded");
            QCOMPARE(graphic->Width(), width);
        } catch (const Error& error) {
            // When the size is allowed the expected message is empty, so an unexpected refusal
            // fails here and shows its text.
            QCOMPARE(QString::fromUtf8(error.what()), message);
        }
    }

    void notAJpegFailsAtLoad_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("code");
        // The braces turn the enumerator into an int, as the column requires.
        QTest::newRow("empty") << QByteArray() << int{JERR_INPUT_EMPTY};
        QTest::newRow("text") << QByteArray("Hallo") << int{JERR_NO_SOI};
        QTest::newRow("start of image only") << QByteArray("\xFF\xD8", 2) << int{JERR_NO_IMAGE};
    }
    void notAJpegFailsAtLoad() {
        QFETCH(QByteArray, content);
        QFETCH(int, code);
        try {
            DecodeJpeg(Bytes(content.begin(), content.end()));
            QFAIL("loaded");
        } catch (const Error& error) {
            QCOMPARE(std::string(error.what()), JpegMessage(code));
        }
    }

    // The memory of a dropped picture serves the next one of the same or a smaller size.
    void pixelMemoryIsRecycled() {
        // Earlier cases may have left spare memory behind, which would make the addresses below
        // unpredictable.
        DropSparePixels();
        // Kept for comparing addresses and not for reading, since the image it points into is gone
        // after the first block.
        const uchar* first = nullptr;
        {
            QImage large = AllocatePixels(1200, 900, QImage::Format_RGB32);
            // A pattern without zero bytes, so that the check for cleared memory further down has
            // something to clear.
            large.fill(0xFFABCDEF);
            first = large.constBits();
        }
        {
            const QImage smaller = AllocatePixels(900, 900, QImage::Format_RGB32);
            // 900 × 900 pixels need 3,240,000 bytes and fit in the 4,320,000 of the dropped image.
            QCOMPARE(smaller.constBits(), first);
            // `smaller` is still alive and holds the recycled memory, so this image must get other
            // memory.
            const QImage second = AllocatePixels(900, 900, QImage::Format_RGB32);
            QVERIFY(second.constBits() != first);
        }
        // Recycled memory asked for cleared reads as zeros, like fresh memory.
        const QImage cleared =
            AllocateClearedPixels(1000, 1000, QImage::Format_ARGB32_Premultiplied);
        // 4,000,000 bytes are asked for, more than `second` needed but less than the first image
        // had, so the first block is the one expected back.
        QCOMPARE(cleared.constBits(), first);
        QImage zeros(1000, 1000, QImage::Format_ARGB32_Premultiplied);
        zeros.fill(0);
        QCOMPARE(cleared, zeros);
        // Leaves no spare memory to the cases that run after this one.
        DropSparePixels();
    }
};

QTEST_MAIN(JpegPictureTest)
#include "test_jpeg.moc"
