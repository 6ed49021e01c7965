#include "check/FileSignature.h"

#include <cstring>
#include <string_view>

#include "picture/platform/WholeFile.h"

namespace pixaro::check {

namespace {

// Rows of PictureTypes.
constexpr std::size_t Jpeg = 0, Gif = 1, Bmp = 2, Wmf = 3;

struct Signature {
    std::size_t offset;
    std::string_view bytes;
    const char* what;
    std::optional<std::size_t> type;
};

using namespace std::string_view_literals;

// The first match wins: the placeable metafile before a bare one, ISO boxes by their brand.
const Signature Signatures[] = {
    {0, "\xFF\xD8\xFF"sv, "a JPEG picture", Jpeg},
    {0, "GIF87a"sv, "a GIF picture", Gif},
    {0, "GIF89a"sv, "a GIF picture", Gif},
    {0, "BM"sv, "a Windows bitmap", Bmp},
    {0, "\xD7\xCD\xC6\x9A"sv, "a placeable Windows metafile", Wmf},
    {40, " EMF"sv, "an enhanced metafile", Wmf},
    {0, "\x01\x00\x09\x00"sv, "a Windows metafile without the placeable header", std::nullopt},
    {0, "\x02\x00\x09\x00"sv, "a Windows metafile without the placeable header", std::nullopt},
    {0, "\x89PNG\r\n\x1A\n"sv, "a PNG picture", std::nullopt},
    {0, "II*\x00"sv, "a TIFF picture", std::nullopt},
    {0, "MM\x00*"sv, "a TIFF picture", std::nullopt},
    {8, "WEBP"sv, "a WebP picture", std::nullopt},
    {4, "ftypheic"sv, "a HEIC picture", std::nullopt},
    {4, "ftypheix"sv, "a HEIC picture", std::nullopt},
    {4, "ftypmif1"sv, "a HEIF picture", std::nullopt},
    {4, "ftypavif"sv, "an AVIF picture", std::nullopt},
    {0, "\x00\x00\x00\x0CjP  "sv, "a JPEG 2000 picture", std::nullopt},
    {0, "\xFF\x0A"sv, "a JPEG XL picture", std::nullopt},
    {0, "\x00\x00\x00\x0CJXL "sv, "a JPEG XL picture", std::nullopt},
    {0, "8BPS"sv, "a Photoshop document", std::nullopt},
    {0, "%PDF"sv, "a PDF document", std::nullopt},
    {0, "PK\x03\x04"sv, "a ZIP archive", std::nullopt},
    {0, "\x00\x00\x01\x00"sv, "a Windows icon", std::nullopt},
};

constexpr std::size_t HeadBytes = 48;

}  // namespace

std::optional<FileKind> IdentifyFile(const std::string& path) {
    Bytes head;
    if (!ReadFileStart(path, HeadBytes, head)) return std::nullopt;
    const std::size_t length = head.size();
    if (length == 0) return FileKind{"an empty file", std::nullopt, true};
    const std::string_view start(reinterpret_cast<const char*>(head.data()), length);
    for (const Signature& signature : Signatures)
        if (start.substr(std::min(signature.offset, length), signature.bytes.size()) ==
            signature.bytes)
            return FileKind{signature.what, signature.type, false};
    return std::nullopt;
}

}  // namespace pixaro::check
