#include "picture/Picture.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "catalogue/ContentFolder.h"
#include "catalogue/Error.h"

namespace pixaro {

namespace {

using Decoder = std::unique_ptr<Graphic> (*)(Bytes);

// The extension after the last point of the file name, without the point; empty when the
// name has none.
std::string ExtensionOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    const auto dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return path.substr(dot + 1);
}

std::string UpperAscii(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

Decoder DecoderFor(const std::string& extension) {
    const std::string upper = UpperAscii(extension);
    if (upper == "JPG") return DecodeJpeg;
    if (upper == "GIF") return DecodeGif;
    if (upper == "BMP") return DecodeBmp;
    if (upper == "WMF") return DecodeMetafile;
    return nullptr;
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
Bytes ReadWholeFile(const std::string& path) {
    const std::string onDisk = ResolveOnDisk(path);
    const auto cannotOpen = [&] { return Error("Datei " + path + " kann nicht geöffnet werden"); };
    if (onDisk.empty()) throw cannotOpen();
    const OpenFile file(onDisk);
    const int fd = file.fd;
    if (fd < 0) throw cannotOpen();
    struct stat status {};
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) throw cannotOpen();
    if (status.st_size > MaxPictureFileBytes) throw Error("Datei " + path + " ist zu groß");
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
        throw Error("Bild ist zu groß (" + std::to_string(width) + " × " + std::to_string(height) +
                    ")");
}

void Picture::LoadFromFile(const std::string& path) {
    const std::string extension = ExtensionOf(path);
    const Decoder decode = DecoderFor(extension);
    if (!decode) throw Error("Unbekannte Bilddateierweiterung (." + extension + ")");
    graphic_ = decode(ReadWholeFile(path));
}

}  // namespace pixaro
