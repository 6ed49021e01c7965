#include "picture/Picture.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>

#include <sys/stat.h>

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

// One read of the file's known size: a picture is read on every display step, and a
// byte-wise stream costs a noticeable share of a large JPEG's decode.
Bytes ReadWholeFile(const std::string& path) {
    const std::string onDisk = ResolveOnDisk(path);
    const auto cannotOpen = [&] { return Error("Datei " + path + " kann nicht geöffnet werden"); };
    if (onDisk.empty()) throw cannotOpen();
    std::FILE* const file = std::fopen(onDisk.c_str(), "rb");
    if (!file) throw cannotOpen();
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> closer(file, std::fclose);
    struct stat status {};
    if (fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode)) throw cannotOpen();
    Bytes bytes(static_cast<std::size_t>(status.st_size));
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    if (std::ferror(file)) throw cannotOpen();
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
