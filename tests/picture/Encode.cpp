#include "Encode.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include <gif_lib.h>
#include <jpeglib.h>

namespace pixaro::test {

Bytes EncodeJpeg(const QImage& image, bool progressive, int quality, Chroma chroma) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(rgb.width());
    info.image_height = static_cast<JDIMENSION>(rgb.height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    if (chroma == Chroma::Full)
        info.comp_info[0].h_samp_factor = info.comp_info[0].v_samp_factor = 1;
    if (progressive) jpeg_simple_progression(&info);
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
