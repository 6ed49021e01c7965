// GIF through giflib: the first image only, placed on a transparent logical screen.
#include <gif_lib.h>

#include <QtGlobal>
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/Error.h"
#include "picture/ByteView.h"
#include "picture/DecodeWarnings.h"
#include "picture/Graphic.h"
#include "picture/Messages.h"
#include "picture/PixelBuffer.h"
#include "picture/RasterGraphic.h"

namespace pixaro {

namespace {

// Reads the file for giflib. giflib reads one more sub-block length after the last pixel;
// a file that ends right after complete image data (no terminator, no trailer) gets one
// virtual zero-length block there, so it still shows. Data cut off earlier still fails.
struct MemoryReader {
    const Bytes& file;
    std::size_t position = 0;
    bool inImageData = false;
    bool terminatorGiven = false;
};

int ReadFromMemory(GifFileType* gif, GifByteType* buffer, int wanted) {
    auto* reader = static_cast<MemoryReader*>(gif->UserData);
    const auto count = static_cast<std::size_t>(std::max(wanted, 0));
    const std::size_t available = std::min(reader->file.size() - reader->position, count);
    if (available == 0 && count == 1 && reader->inImageData && !reader->terminatorGiven) {
        reader->terminatorGiven = true;
        buffer[0] = 0;
        return 1;
    }
    if (available > 0) std::memcpy(buffer, reader->file.data() + reader->position, available);
    reader->position += available;
    return static_cast<int>(available);
}

// Width and height of the image descriptor that starts at the reader's position (after
// its separator), or 0 × 0 when it is cut off.
std::pair<int, int> PeekImageSize(const MemoryReader& reader) {
    constexpr std::size_t DescriptorSize = 9;
    const ByteView descriptor = ByteView(reader.file).From(reader.position);
    if (!descriptor.Has(0, DescriptorSize)) return {0, 0};
    return {descriptor.U16(4), descriptor.U16(6)};
}

// giflib's English text for its error code. The code can stay unset and giflib has no
// text for some codes, so there is a text of ours for those.
[[noreturn]] void ThrowGifError(int code) {
    const char* text = code != D_GIF_SUCCEEDED ? GifErrorString(code) : nullptr;
    throw Error(text ? text : messages::DamagedGif, Fault::Damaged);
}

struct GifCloser {
    void operator()(GifFileType* gif) const {
        int ignored = D_GIF_SUCCEEDED;
        DGifCloseFile(gif, &ignored);
    }
};
using GifHandle = std::unique_ptr<GifFileType, GifCloser>;

// Reads the extension's sub-blocks; a graphics control block sets the transparent index
// that the next image uses (-1: none). A malformed one is ignored.
void ReadExtension(GifFileType* gif, int& transparentIndex) {
    int function = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &function, &block) == GIF_ERROR) ThrowGifError(gif->Error);
    if (function == GRAPHICS_EXT_FUNC_CODE && block) {
        GraphicsControlBlock control{};
        if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
            transparentIndex = control.TransparentColor;
    }
    while (block) {
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) ThrowGifError(gif->Error);
    }
}

// The rows of an image in the order they are stored: interlaced images in four passes.
std::vector<int> StoredRowOrder(int height, bool interlaced) {
    std::vector<int> order;
    order.reserve(static_cast<std::size_t>(height));
    if (!interlaced) {
        for (int y = 0; y < height; ++y) order.push_back(y);
        return order;
    }
    constexpr std::array<int, 4> Start{0, 4, 2, 1};
    constexpr std::array<int, 4> Step{8, 8, 4, 2};
    for (std::size_t pass = 0; pass < Start.size(); ++pass)
        for (int y = Start[pass]; y < height; y += Step[pass]) order.push_back(y);
    return order;
}

// Decodes the image just described onto the screen at its offset. Pixels outside the
// screen are dropped; the transparent index and anything not covered stay alpha 0.
// Image data that ends early (an early end code) leaves the rest undrawn, which is told to
// whoever listens (DecodeWarnings.h); data that is cut off or defective fails.
void DrawFirstImage(GifFileType* gif, int transparentIndex, QImage& screen) {
    const GifImageDesc& image = gif->Image;
    const ColorMapObject* colours = image.ColorMap ? image.ColorMap : gif->SColorMap;
    if (!colours || !colours->Colors) ThrowGifError(D_GIF_ERR_NO_COLOR_MAP);

    // Colour per index; indices beyond the colour map are marked invalid.
    constexpr QRgb Invalid = 0x00FFFFFF;
    std::array<QRgb, 256> palette;
    palette.fill(Invalid);
    for (int i = 0; i < std::min(colours->ColorCount, 256); ++i)
        palette[i] =
            qRgb(colours->Colors[i].Red, colours->Colors[i].Green, colours->Colors[i].Blue);
    if (transparentIndex >= 0 && transparentIndex < 256) palette[transparentIndex] = 0;

    const int visibleLeft = std::max(image.Left, 0);
    const int visibleRight = std::min(image.Left + image.Width, screen.width());
    std::vector<GifPixelType> row(static_cast<std::size_t>(image.Width));
    int rowsRead = 0;
    for (const int y : StoredRowOrder(image.Height, image.Interlace)) {
        const int screenY = image.Top + y;
        if (!image.Interlace && screenY >= screen.height()) return;  // the rest is off screen
        if (DGifGetLine(gif, row.data(), image.Width) == GIF_ERROR) {
            if (gif->Error != D_GIF_ERR_EOF_TOO_SOON) ThrowGifError(gif->Error);
            ReportDecodeWarning({DecodeWarning::Kind::EndsEarly,
                                 "the image data ends after " + std::to_string(rowsRead) +
                                     " of its " + std::to_string(image.Height) + " rows"});
            return;
        }
        ++rowsRead;
        if (screenY >= screen.height() || visibleLeft >= visibleRight) continue;
        auto* target = reinterpret_cast<QRgb*>(screen.scanLine(screenY));
        for (int x = visibleLeft; x < visibleRight; ++x) {
            const QRgb colour = palette[row[static_cast<std::size_t>(x - image.Left)]];
            if (colour == Invalid) ThrowGifError(D_GIF_ERR_IMAGE_DEFECT);
            target[x] = colour;
        }
    }
}

}  // namespace

std::unique_ptr<Graphic> DecodeGif(Bytes file) {
    MemoryReader reader{file};
    int openError = D_GIF_SUCCEEDED;
    GifHandle gif(DGifOpen(&reader, ReadFromMemory, &openError));
    if (!gif) ThrowGifError(openError);
    if (gif->SWidth <= 0 || gif->SHeight <= 0)
        throw Error(messages::InvalidGifScreen, Fault::BadHeader);
    CheckPictureSize(gif->SWidth, gif->SHeight);

    QImage screen =
        AllocateClearedPixels(gif->SWidth, gif->SHeight, QImage::Format_ARGB32_Premultiplied);
    int transparentIndex = NO_TRANSPARENT_COLOR;
    QRect covered;  // a file without images shows an empty screen
    for (;;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR) ThrowGifError(gif->Error);
        if (record == EXTENSION_RECORD_TYPE) {
            ReadExtension(gif.get(), transparentIndex);
        } else if (record == IMAGE_DESC_RECORD_TYPE) {
            // An image of no pixels may come without image data, which giflib would read.
            const auto [width, height] = PeekImageSize(reader);
            CheckPictureSize(width, height);
            if (width == 0 || height == 0) break;
            if (DGifGetImageDesc(gif.get()) == GIF_ERROR) ThrowGifError(gif->Error);
            reader.inImageData = true;
            covered = QRect(gif->Image.Left, gif->Image.Top, gif->Image.Width, gif->Image.Height);
            DrawFirstImage(gif.get(), transparentIndex, screen);
            break;
        } else {
            break;  // the trailer
        }
    }
    return std::make_unique<RasterGraphic>(std::move(screen), covered);
}

}  // namespace pixaro
