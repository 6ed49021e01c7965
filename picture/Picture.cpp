#include "picture/Picture.h"

#include <cerrno>
#include <memory>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QPainter>
#include <QRect>

#include "base/Error.h"
#include "catalogue/FitRect.h"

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
    throw Error("Unbekanntes Bildformat", Fault::UnknownType);
}

struct OpenFile {
    explicit OpenFile(const std::string& path)
        : fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)) {}
    ~OpenFile() {
        if (fd >= 0) ::close(fd);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    const int fd;
};

// No picture we accept needs more bytes than its largest allowed size at four bytes a
// pixel, plus room for headers and palettes.
constexpr std::int64_t MaxPictureFileBytes = 4 * MaxPicturePixels + (std::int64_t{1} << 20);

// Reads the whole file in one go: a picture is read on every display step, and a byte-wise
// stream costs a noticeable share of a large JPEG's decode. The open never blocks (a FIFO
// named like a picture), and only regular files of a size a picture can have are read.
Bytes ReadWholeFile(const PictureFile& picture) {
    const auto cannotOpen = [&] {
        return Error("Datei " + picture.Path + " kann nicht geöffnet werden", Fault::CannotOpen);
    };
    if (!picture.Exists()) throw cannotOpen();
    const OpenFile file(picture.OnDisk);
    const int fd = file.fd;
    if (fd < 0) throw cannotOpen();
    struct stat status {};
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) throw cannotOpen();
    if (status.st_size > MaxPictureFileBytes)
        throw Error("Datei " + picture.Path + " ist zu groß", Fault::TooLarge);
    Bytes bytes(static_cast<std::size_t>(status.st_size));
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + filled, bytes.size() - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw cannotOpen();
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    bytes.resize(filled);
    return bytes;
}

}  // namespace

void CheckPictureSize(std::int64_t width, std::int64_t height) {
    if (width > 0 && height > 0 && width * height > MaxPicturePixels)
        throw Error(
            "Bild ist zu groß (" + std::to_string(width) + " × " + std::to_string(height) + ")",
            Fault::TooLarge);
}

void Picture::LoadFromFile(const PictureFile& file) {
    if (!file.Type) {
        const std::string_view extension = FileExtension(file.Path);
        throw Error("Unbekannte Bilddateierweiterung (" +
                        std::string(extension.empty() ? "." : extension) + ")",
                    Fault::UnknownType);
    }
    graphic_ = Decode(PictureTypes[*file.Type].Format, ReadWholeFile(file));
}

void DrawCentred(const Picture& picture, QPainter& painter, int boxWidth, int boxHeight) {
    if (picture.Empty()) return;
    const FitRectangle fit =
        FitRect(picture.Width(), picture.Height(), boxWidth, boxHeight, Placement::Centred);
    picture.graphic()->Draw(painter, QRect(QPoint(fit.Left, fit.Top),
                                           QSize(fit.Right - fit.Left, fit.Bottom - fit.Top)));
}

}  // namespace pixaro
