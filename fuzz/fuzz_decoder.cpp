// One input through one decoder (PIXARO_DECODER), then drawn into a small surface.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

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
        graphic->Draw(painter, QRect(3, 5, 40, 50));
    } catch (const pixaro::Error&) {
        // A refused picture is the expected outcome for most inputs.
    }
    return 0;
}
