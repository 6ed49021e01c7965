#include <algorithm>
#include <cmath>
#include <mutex>

#include <QImage>
#include <QPaintDevice>
#include <QPainter>

#include "picture/Graphic.h"
#include "picture/metafile/Canvas.h"
#include "picture/metafile/Header.h"
#include "picture/metafile/Players.h"

namespace pixaro {

namespace {

// A metafile drawn through a picture of its own is at most this large: a page at the
// resolution of most printers, in an eighth of the memory a picture may take.
constexpr double MaxSheetPixels = static_cast<double>(MaxPicturePixels) / 8;

// The size a rectangle of the painter's covers on its device, no more than MaxSheetPixels.
QSize SheetSize(const QPainter& painter, const QRect& target) {
    const QRectF onDevice = painter.deviceTransform().mapRect(QRectF(target));
    const double pixels = onDevice.width() * onDevice.height();
    if (!std::isfinite(pixels) || pixels < 1) return {};
    const double scale = pixels > MaxSheetPixels ? std::sqrt(MaxSheetPixels / pixels) : 1.0;
    const auto side = [scale](double length) {
        return static_cast<int>(std::clamp(std::ceil(length * scale), 1.0, MaxSheetPixels));
    };
    return QSize(side(onDevice.width()), side(onDevice.height()));
}

// A placeable Windows metafile or an enhanced metafile, kept as its bytes and played into
// the target rectangle each time it is drawn.
class MetafileGraphic : public Graphic {
  public:
    MetafileGraphic(Bytes file, metafile::Header header)
        : file_(std::move(file)), header_(header) {}
    int Width() const override { return header_.width; }
    int Height() const override { return header_.height; }

    void Draw(QPainter& painter, const QRect& target) const override {
        if (target.isEmpty() || header_.box.width() == 0 || header_.box.height() == 0) return;
        // Flood fills and raster operations read back what lies beneath them, which only a
        // picture in memory drawn pixel for pixel allows: printers, screens of more than
        // one pixel a point and the like get a white sheet played in their own resolution.
        const bool pixelForPixel = painter.device()->devType() == QInternal::Image &&
                                   painter.deviceTransform().isIdentity();
        if (!pixelForPixel && ReadsDestination())
            DrawThroughSheet(painter, target);
        else
            Play(painter, target);
    }

  private:
    // Plays the records; true when any of them mixed with the pixels beneath.
    bool Play(QPainter& painter, const QRect& target) const {
        metafile::Canvas canvas(painter, target, header_);
        const ByteView bytes(file_.data(), file_.size());
        if (header_.format == metafile::Format::PlaceableWmf)
            metafile::PlayWmf(bytes, header_, canvas);
        else
            metafile::PlayEmf(bytes, header_, canvas);
        return canvas.ReadsDestination();
    }

    // Found out once, by playing into a scratch picture of a few pixels.
    bool ReadsDestination() const {
        std::call_once(probed_, [this] {
            QImage scratch(ProbeSize, ProbeSize, QImage::Format_RGB32);
            scratch.fill(Qt::white);
            QPainter painter(&scratch);
            readsDestination_ = Play(painter, scratch.rect());
        });
        return readsDestination_;
    }

    void DrawThroughSheet(QPainter& painter, const QRect& target) const {
        const QSize size = SheetSize(painter, target);
        if (size.isEmpty()) return;
        QImage sheet(size, QImage::Format_RGB32);
        if (sheet.isNull()) return;  // no memory for it
        sheet.fill(Qt::white);
        QPainter onSheet(&sheet);
        Play(onSheet, sheet.rect());
        onSheet.end();
        // Sharp edges and flat colours: a lossy copy would blur them.
        painter.save();
        painter.setRenderHint(QPainter::LosslessImageRendering);
        painter.drawImage(QRectF(target), sheet);
        painter.restore();
    }

    static constexpr int ProbeSize = 16;
    Bytes file_;
    metafile::Header header_;
    mutable std::once_flag probed_;
    mutable bool readsDestination_ = false;
};

}  // namespace

std::unique_ptr<Graphic> DecodeMetafile(Bytes file) {
    const metafile::Header header = metafile::ReadHeader(file);
    metafile::ReportCutShort(file, header);
    return std::make_unique<MetafileGraphic>(std::move(file), header);
}

}  // namespace pixaro
