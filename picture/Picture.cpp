#include "picture/Picture.h"

#include <memory>
#include <utility>

#include <QPainter>
#include <QRect>
#include <QtMath>

#include "base/Error.h"
#include "catalogue/FitRect.h"
#include "picture/Messages.h"
#include "picture/platform/WholeFile.h"

namespace pixaro {

namespace {

std::unique_ptr<Graphic> Decode(PictureFormat format, Bytes file) {
    switch (format) {
        case PictureFormat::Jpeg:
            return DecodeJpeg(std::move(file));
        case PictureFormat::Gif:
            return DecodeGif(std::move(file));
        case PictureFormat::Bmp:
            return DecodeBmp(std::move(file));
        case PictureFormat::Metafile:
            return DecodeMetafile(std::move(file));
    }
    throw Error(messages::UnknownPictureType, Fault::UnknownType);
}

// No picture we accept needs more bytes than its largest allowed size at four bytes a
// pixel, plus room for headers and palettes.
constexpr std::int64_t MaxPictureFileBytes = 4 * MaxPicturePixels + (std::int64_t{1} << 20);

// Reads the whole file in one go: a picture is read on every display step, and a byte-wise
// stream costs a noticeable share of a large JPEG's decode.
Bytes ReadPictureFile(const PictureFile& picture) {
    const auto cannotOpen = [&] {
        return Error(messages::CannotOpenFile(picture.Path), Fault::CannotOpen);
    };
    if (!picture.Exists()) throw cannotOpen();
    Bytes bytes;
    switch (ReadWholeFile(picture.OnDisk, MaxPictureFileBytes, bytes)) {
        case WholeFileRead::Done:
            return bytes;
        case WholeFileRead::TooLarge:
            throw Error(messages::FileTooLarge(picture.Path), Fault::TooLarge);
        case WholeFileRead::CannotOpen:
            break;
    }
    throw cannotOpen();
}

}  // namespace

void CheckPictureSize(std::int64_t width, std::int64_t height) {
    if (width > 0 && height > 0 && width * height > MaxPicturePixels)
        throw Error(messages::PictureTooLarge(width, height), Fault::TooLarge);
}

void Picture::LoadFromFile(const PictureFile& file) {
    if (!file.Type) {
        const std::string_view extension = FileExtension(file.Path);
        throw Error(messages::UnknownExtension(extension), Fault::UnknownType);
    }
    // Taken before the bytes: a change while they are read shows as a newer identity.
    const std::optional<FileIdentity> identity = IdentityOf(file.OnDisk);
    graphic_ = Decode(PictureTypes[*file.Type].Format, ReadPictureFile(file));
    source_ = identity;
}

namespace {

QRect CentredFit(const Picture& picture, int boxWidth, int boxHeight) {
    const FitRectangle fit =
        FitRect(picture.Width(), picture.Height(), boxWidth, boxHeight, Placement::Centred);
    return {QPoint(fit.Left, fit.Top), QSize(fit.Right - fit.Left, fit.Bottom - fit.Top)};
}

}  // namespace

void DrawCentred(const Picture& picture, QPainter& painter, int boxWidth, int boxHeight) {
    if (picture.Empty()) return;
    picture.graphic()->Draw(painter, CentredFit(picture, boxWidth, boxHeight));
}

QImage WhiteSurface(QSize box, qreal pixelRatio) {
    QImage surface(qCeil(box.width() * pixelRatio), qCeil(box.height() * pixelRatio),
                   QImage::Format_RGB32);
    surface.setDevicePixelRatio(pixelRatio);
    surface.fill(Qt::white);
    return surface;
}

QImage FittedSurface(const Picture& picture, const SurfaceFormat& format) {
    QImage surface = WhiteSurface(format.Box, format.PixelRatio);
    QPainter painter(&surface);
    const int width = format.Box.width();
    const int height = format.Box.height();
    if (format.Surround != Qt::white && !picture.Empty()) {
        surface.fill(format.Surround);
        painter.fillRect(CentredFit(picture, width, height), Qt::white);
    }
    DrawCentred(picture, painter, width, height);
    return surface;
}

}  // namespace pixaro
