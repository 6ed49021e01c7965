// One input through one decoder (PIXARO_DECODER), drawn as the program draws a picture: into a
// small preview, into a fixed rectangle, and at natural size when the picture is small.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdint>

#include "base/Error.h"
#include "picture/Graphic.h"

namespace {

// Natural size is drawn only up to this many pixels: a surface of the fuzzed size (often the
// largest the budget allows) cost more than the decode itself, and small pictures reach the
// same full-scale decoders and the same metafile playback.
constexpr std::int64_t NaturalDrawMaxPixels = 128 * 128;

// Made once: a fresh surface and painter per input were a good share of the cheap inputs.
QImage& PreviewSurface() {
    static QImage surface(48, 64, QImage::Format_RGB32);
    return surface;
}

void DrawAtNaturalSize(const pixaro::Graphic& graphic) {
    const std::int64_t area = std::int64_t{graphic.Width()} * graphic.Height();
    if (area <= 0 || area > NaturalDrawMaxPixels) return;
    QImage natural(graphic.Width(), graphic.Height(), QImage::Format_RGB32);
    natural.fill(Qt::white);
    QPainter painter(&natural);
    graphic.Draw(painter, natural.rect());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // Text in metafiles needs the font database of a running application: set up once.
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const auto graphic = pixaro::PIXARO_DECODER(pixaro::Bytes(data, data + size));
        QImage& surface = PreviewSurface();
        surface.fill(Qt::white);
        {
            QPainter painter(&surface);
            // First into at most a twelfth of its size, where a JPEG is read at one pixel per
            // block (a progressive one from its DC scans), then into a fixed rectangle.
            graphic->Draw(painter, QRect(0, 0, std::min(graphic->Width() / 12, surface.width()),
                                         std::min(graphic->Height() / 12, surface.height())));
            graphic->Draw(painter, QRect(3, 5, 40, 50));
        }
        // Then at natural size, as zoom and print draw the picture shown: a JPEG decodes
        // again at full scale from the bytes it kept.
        DrawAtNaturalSize(*graphic);
    } catch (const pixaro::Error&) {
        // A refused picture is the expected outcome for most inputs.
    }
    return 0;
}
