// One input through one decoder (PIXARO_DECODER), then drawn into a small surface.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdint>

#include "base/Error.h"
#include "picture/Graphic.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // Text in metafiles needs the font database of a running application.
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const auto graphic = pixaro::PIXARO_DECODER(pixaro::Bytes(data, data + size));
        QImage surface(48, 64, QImage::Format_RGB32);
        surface.fill(Qt::white);
        QPainter painter(&surface);
        // First into at most a twelfth of its size, where a JPEG is read at one pixel per
        // block (a progressive one from its DC scans), then into a fixed rectangle.
        graphic->Draw(painter, QRect(0, 0, std::min(graphic->Width() / 12, surface.width()),
                                     std::min(graphic->Height() / 12, surface.height())));
        graphic->Draw(painter, QRect(3, 5, 40, 50));
        // Then at natural size, as zoom and print draw the picture shown: a JPEG decodes
        // again at full scale from the bytes it kept.
        const std::int64_t area = std::int64_t{graphic->Width()} * graphic->Height();
        if (area > 0 && area <= 512 * 512) {
            QImage natural(graphic->Width(), graphic->Height(), QImage::Format_RGB32);
            QPainter full(&natural);
            graphic->Draw(full, natural.rect());
        }
    } catch (const pixaro::Error&) {
        // A refused picture is the expected outcome for most inputs.
    }
    return 0;
}
