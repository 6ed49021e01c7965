#include "Encode.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include <QPainter>

#include <gif_lib.h>
#include <jpeglib.h>

namespace pixaro::test {

Bytes EncodeJpeg(const QImage& image, bool progressive, int quality, Chroma chroma) {
    JpegOptions options;
    options.progressive = progressive;
    options.quality = quality;
    options.chroma = chroma;
    return EncodeJpeg(image, options);
}

Bytes EncodeJpeg(const QImage& image, const JpegOptions& options) {
    const bool grey = image.format() == QImage::Format_Grayscale8;
    const QImage rgb = grey ? image : image.convertToFormat(QImage::Format_RGB888);
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(rgb.width());
    info.image_height = static_cast<JDIMENSION>(rgb.height());
    info.input_components = grey ? 1 : 3;
    info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, options.quality, TRUE);
    if (options.chroma != Chroma::Half) info.comp_info[0].v_samp_factor = 1;
    if (options.chroma == Chroma::Full) info.comp_info[0].h_samp_factor = 1;
    info.restart_interval = static_cast<unsigned>(options.restartInterval);
    info.arith_code = options.arithmetic ? TRUE : FALSE;
    std::vector<jpeg_scan_info> script;
    for (const JpegScan& scan : options.scans) {
        jpeg_scan_info& entry = script.emplace_back();
        entry.comps_in_scan = static_cast<int>(scan.components.size());
        std::copy(scan.components.begin(), scan.components.end(), entry.component_index);
        entry.Ss = scan.ss, entry.Se = scan.se, entry.Ah = scan.ah, entry.Al = scan.al;
    }
    if (options.progressive && script.empty()) jpeg_simple_progression(&info);
    if (options.progressive && !script.empty()) {
        info.scan_info = script.data();
        info.num_scans = static_cast<int>(script.size());
    }
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row =
            const_cast<JSAMPROW>(rgb.constScanLine(static_cast<int>(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    Bytes bytes(buffer, buffer + size);
    std::free(buffer);
    return bytes;
}

Bytes EncodeInvertedCmykJpeg(const std::vector<std::uint8_t>& cmyk, int width, int height,
                             int quality) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 4;
    info.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(cmyk.data() + std::size_t{info.next_scanline} *
                                                              static_cast<std::size_t>(width) * 4);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    Bytes bytes(buffer, buffer + size);
    std::free(buffer);
    return bytes;
}

Bytes InsertJpegMarker(Bytes jpeg, std::uint8_t code, const Bytes& payload) {
    const std::size_t length = payload.size() + 2;
    if (length > 0xFFFF) throw std::runtime_error("marker too long");
    Bytes marker = {0xFF, code, static_cast<std::uint8_t>(length >> 8),
                    static_cast<std::uint8_t>(length)};
    marker.insert(marker.end(), payload.begin(), payload.end());
    jpeg.insert(jpeg.begin() + 2, marker.begin(), marker.end());
    return jpeg;
}

namespace {

void Append(Bytes& bytes, std::uint32_t value, int size, bool bigEndian) {
    for (int i = 0; i < size; ++i) {
        const int shift = bigEndian ? 8 * (size - 1 - i) : 8 * i;
        bytes.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

}  // namespace

Bytes ExifWithOrientation(int value, bool bigEndian) {
    Bytes exif = {'E', 'x', 'i', 'f', 0, 0};
    const auto put = [&](std::uint32_t field, int size) { Append(exif, field, size, bigEndian); };
    exif.push_back(bigEndian ? 'M' : 'I');
    exif.push_back(bigEndian ? 'M' : 'I');
    put(42, 2);
    put(8, 4);  // the first directory follows the header
    put(2, 2);  // two entries: a resolution unit before the orientation, as cameras write
    put(0x0128, 2), put(3, 2), put(1, 4), put(2, 2), put(0, 2);
    put(0x0112, 2), put(3, 2), put(1, 4), put(static_cast<std::uint32_t>(value), 2), put(0, 2);
    put(0, 4);  // no next directory
    return exif;
}

Bytes IccChunk(const Bytes& profile, int number, int count, std::size_t begin, std::size_t end) {
    Bytes chunk = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0};
    chunk.push_back(static_cast<std::uint8_t>(number));
    chunk.push_back(static_cast<std::uint8_t>(count));
    chunk.insert(chunk.end(), profile.begin() + static_cast<std::ptrdiff_t>(begin),
                 profile.begin() + static_cast<std::ptrdiff_t>(end));
    return chunk;
}

Bytes EncodeBmpV5(const QImage& image, const Bytes& profile, std::uint32_t csType) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    const std::uint32_t stride = (static_cast<std::uint32_t>(rgb.width()) * 3 + 3) / 4 * 4;
    const std::uint32_t pixelBytes = stride * static_cast<std::uint32_t>(rgb.height());
    constexpr std::uint32_t HeaderSize = 124;
    constexpr std::uint32_t PixelOffset = 14 + HeaderSize;
    const auto size = static_cast<std::uint32_t>(PixelOffset + pixelBytes + profile.size());
    Bytes bmp = {'B', 'M'};
    const auto put = [&](std::uint32_t field, int bytes) { Append(bmp, field, bytes, false); };
    put(size, 4), put(0, 4), put(PixelOffset, 4);
    put(HeaderSize, 4), put(static_cast<std::uint32_t>(rgb.width()), 4);
    put(static_cast<std::uint32_t>(rgb.height()), 4), put(1, 2), put(24, 2);
    put(0, 4), put(pixelBytes, 4), put(2835, 4), put(2835, 4), put(0, 4), put(0, 4);
    for (int mask = 0; mask < 4; ++mask) put(0, 4);
    const std::uint32_t embedded = 0x4D424544;  // "MBED"
    const std::uint32_t srgb = 0x73524742;      // "sRGB"
    put(csType ? csType : profile.empty() ? srgb : embedded, 4);
    for (int field = 0; field < 12; ++field) put(0, 4);  // endpoints and gammas
    put(4, 4);                                           // perceptual intent
    put(profile.empty() ? 0 : HeaderSize + pixelBytes, 4);
    put(static_cast<std::uint32_t>(profile.size()), 4);
    put(0, 4);
    for (int y = rgb.height() - 1; y >= 0; --y) {
        const uchar* row = rgb.constScanLine(y);
        for (int x = 0; x < rgb.width(); ++x) {
            bmp.push_back(row[3 * x + 2]);
            bmp.push_back(row[3 * x + 1]);
            bmp.push_back(row[3 * x]);
        }
        bmp.resize(bmp.size() + stride - static_cast<std::uint32_t>(rgb.width()) * 3, 0);
    }
    bmp.insert(bmp.end(), profile.begin(), profile.end());
    return bmp;
}

QImage CornerMarkedPicture(QSize stored) {
    QImage image(stored, QImage::Format_RGB32);
    image.fill(MarkerGrey);
    const int side = std::min(stored.width(), stored.height()) / 4;
    QPainter painter(&image);
    painter.fillRect(0, 0, side, side, MarkerRed);
    painter.fillRect(stored.width() - side, 0, side, side, MarkerGreen);
    painter.fillRect(0, stored.height() - side, side, side, MarkerBlue);
    return image;
}

std::array<QRgb, 4> ShownCorners(int orientation) {
    const QRgb r = MarkerRed, g = MarkerGreen, b = MarkerBlue, o = MarkerGrey;
    static const std::array<std::array<QRgb, 4>, 8> corners = {{
        {r, g, b, o},  // 1 upright
        {g, r, o, b},  // 2 mirrored
        {o, b, g, r},  // 3 upside down
        {b, o, r, g},  // 4 flipped
        {r, b, g, o},  // 5 transposed
        {b, r, o, g},  // 6 turned right
        {o, g, b, r},  // 7 transversed
        {g, o, r, b},  // 8 turned left
    }};
    return corners.at(static_cast<std::size_t>(orientation - 1));
}

QRgb CornerColour(const QImage& image, const QRect& area, int corner) {
    const int x = corner % 2 == 0 ? area.left() + 4 : area.right() - 4;
    const int y = corner < 2 ? area.top() + 4 : area.bottom() - 4;
    return image.pixel(x, y);
}

bool NearColour(QRgb a, QRgb b, int tolerance) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance &&
           std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

Bytes OrientedJpeg(QSize stored, int orientation) {
    return InsertJpegMarker(EncodeJpeg(CornerMarkedPicture(stored), false, 95), 0xE1,
                            ExifWithOrientation(orientation, orientation % 2 == 0));
}

void SetJpegFrameSize(Bytes& file, int width, int height) {
    for (std::size_t i = 2; i + 9 < file.size(); ++i) {
        if (file[i] != 0xFF || file[i + 1] != 0xC0) continue;
        file[i + 5] = static_cast<std::uint8_t>(height >> 8);
        file[i + 6] = static_cast<std::uint8_t>(height);
        file[i + 7] = static_cast<std::uint8_t>(width >> 8);
        file[i + 8] = static_cast<std::uint8_t>(width);
        return;
    }
    throw std::runtime_error("no baseline frame header");
}

namespace {

int AppendToBytes(GifFileType* gif, const GifByteType* data, int length) {
    auto* bytes = static_cast<Bytes*>(gif->UserData);
    bytes->insert(bytes->end(), data, data + length);
    return length;
}

void Check(int result, const char* step) {
    if (result == GIF_ERROR) throw std::runtime_error(step);
}

}  // namespace

Bytes EncodeGif(int screenWidth, int screenHeight, const std::vector<GifFrame>& frames,
                int transparentIndex, const std::vector<std::uint8_t>& colours) {
    Bytes bytes;
    int error = 0;
    GifFileType* gif = EGifOpen(&bytes, AppendToBytes, &error);
    if (!gif) throw std::runtime_error("EGifOpen");
    EGifSetGifVersion(gif, true);
    const std::unique_ptr<ColorMapObject, void (*)(ColorMapObject*)> map(
        GifMakeMapObject(256, nullptr), GifFreeMapObject);
    for (int i = 0; i < 256; ++i) {
        const bool given = colours.size() >= static_cast<std::size_t>(3 * (i + 1));
        map->Colors[i].Red = given ? colours[3 * i] : static_cast<GifByteType>(i);
        map->Colors[i].Green = given ? colours[3 * i + 1] : static_cast<GifByteType>(i);
        map->Colors[i].Blue = given ? colours[3 * i + 2] : static_cast<GifByteType>(i);
    }
    Check(EGifPutScreenDesc(gif, screenWidth, screenHeight, 8, 0, map.get()), "screen");
    for (const GifFrame& frame : frames) {
        GraphicsControlBlock control{};
        control.TransparentColor = transparentIndex;
        GifByteType extension[4];
        const auto length = EGifGCBToExtension(&control, extension);
        Check(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension),
              "control");
        Check(EGifPutImageDesc(gif, frame.left, frame.top, frame.width, frame.height,
                               frame.interlaced, nullptr),
              "image");
        // giflib takes the rows in stored order: interlaced images in their four passes.
        std::vector<int> order;
        if (frame.interlaced) {
            for (const auto& [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
                for (int y = start; y < frame.height; y += step) order.push_back(y);
        } else {
            for (int y = 0; y < frame.height; ++y) order.push_back(y);
        }
        for (const int y : order) {
            auto* row = const_cast<GifPixelType*>(frame.pixels.data() +
                                                  static_cast<std::size_t>(y) * frame.width);
            Check(EGifPutLine(gif, row, frame.width), "line");
        }
    }
    Check(EGifCloseFile(gif, &error), "close");
    return bytes;
}

QImage PhotoLikeImage(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    std::uint32_t noise = 12345;
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            noise = noise * 1664525u + 1013904223u;
            const int grain = static_cast<int>(noise >> 28) - 8;
            const auto channel = [&](int value) { return std::clamp(value + grain, 0, 255); };
            row[x] = qRgb(channel(x * 255 / width), channel(y * 255 / height),
                          channel(((x + y) / 7) % 256));
        }
    }
    return image;
}

}  // namespace pixaro::test
