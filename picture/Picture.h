#pragma once

#include <memory>
#include <optional>
#include <string>

#include "catalogue/ContentFolder.h"
#include "catalogue/FileIdentity.h"
#include "picture/Graphic.h"

#include <QColor>
#include <QImage>
#include <QSize>

namespace pixaro {

// Holds one picture at its natural size. A failed load leaves the held picture as it was.
class Picture {
  public:
    // Decodes the file's entry on disk with the decoder of its type.
    // Throws pixaro::Error (Messages.h): UnknownExtension when it has no type, CannotOpenFile
    // (with the path as built; also for anything but a regular file), FileTooLarge or the
    // decoder's own message.
    void LoadFromFile(const PictureFile& file);

    const Graphic* graphic() const { return graphic_.get(); }
    bool Empty() const { return !graphic_; }
    int Width() const { return graphic_ ? graphic_->Width() : 0; }
    int Height() const { return graphic_ ? graphic_->Height() : 0; }
    // The identity the held picture's file had when it was read; none when unknown.
    const std::optional<FileIdentity>& Source() const { return source_; }

  private:
    std::unique_ptr<Graphic> graphic_;
    std::optional<FileIdentity> source_;
};

// Draws a held picture as the preview shows it: fitted into a box of boxWidth × boxHeight at
// the painter's origin and centred, leaving what the picture does not cover as it is.
// Throws what FitRect and the picture's first draw throw.
void DrawCentred(const Picture& picture, QPainter& painter, int boxWidth, int boxHeight);

// A drawing surface of `box` window pixels made in the device pixels of `pixelRatio`, so that
// what is drawn on it is never enlarged, filled white.
QImage WhiteSurface(QSize box, qreal pixelRatio);

// What a drawn picture's surface is made for: its box in window pixels, the device pixels per
// window pixel, and what surrounds the fitted picture (which always lies on white).
struct SurfaceFormat {
    QSize Box;
    qreal PixelRatio = 1;
    QColor Surround = Qt::white;
    bool operator==(const SurfaceFormat&) const = default;
};

// The picture drawn as DrawCentred draws it, onto a surface of the format.
QImage FittedSurface(const Picture& picture, const SurfaceFormat& format);

}  // namespace pixaro
