/*
 * Builds the paths of the content files by joining names to the program folder, and looks pictures
 * up on disk. A picture lookup starts from a base without extension, appends the Ext of each
 * PictureTypes row and puts every candidate to ExistingEntry, which also supplies the spelling to
 * open. Nothing is kept between calls, so a repeated lookup asks the file system again.
 * ParseCatalogueName goes the other way, from a listed name back to number and type.
 */
#include "catalogue/ContentFolder.h"

#include <algorithm>

#include "catalogue/FileSystem.h"

namespace pixaro {

namespace {

std::string NumberText(std::uint16_t number) { return std::to_string(number); }

}  // namespace

// The four-iterator form of std::equal also compares lengths, so ".JP" does not equal ".JPG".
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return FoldAsciiCase(x) == FoldAsciiCase(y); });
}

// The extension in the result is a view into `name`, so the caller's buffer must outlive it or the
// characters must be copied.
std::optional<CatalogueName> ParseCatalogueName(std::string_view name) {
    const auto type = PictureTypeOf(name);
    if (!type) return std::nullopt;
    const std::string_view extension = FileExtension(name);
    const std::string_view digits = name.substr(0, name.size() - extension.size());
    // Emptiness is tested before digits[0] is read. Five digits reach at most 99,999, so the sum
    // below cannot overflow 32 bits.
    if (digits.empty() || digits.size() > 5 || digits[0] == '0') return std::nullopt;
    std::uint32_t number = 0;
    for (const char digit : digits) {
        if (digit < '0' || digit > '9') return std::nullopt;
        number = number * 10 + static_cast<std::uint32_t>(digit - '0');
    }
    // "65536.jpg" passes the length test and is refused here; without this the cast would wrap it
    // to 0.
    if (number > 0xFFFF) return std::nullopt;
    return CatalogueName{static_cast<std::uint16_t>(number), *type, extension.substr(1)};
}

std::string_view FileExtension(std::string_view path) {
    const auto dot = path.find_last_of('.');
    const auto slash = path.find_last_of(FolderSeparators);
    // In "/p/a.b/x" the last point (4) lies before the last slash (6), so it belongs to a folder
    // and the name has no extension.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return {};
    return path.substr(dot);
}

std::string_view FileNamePart(std::string_view path) {
    const auto slash = path.find_last_of(FolderSeparators);
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::optional<std::size_t> PictureTypeOf(std::string_view path) {
    const std::string_view extension = FileExtension(path);
    for (std::size_t type = 0; type < PictureTypes.size(); ++type)
        if (EqualsIgnoringCase(extension, PictureTypes[type].Ext)) return type;
    return std::nullopt;
}

bool FileExists(const std::string& path) { return !ExistingEntry(path).empty(); }

PictureFile PictureFileAt(std::string path) {
    std::string onDisk = ExistingEntry(path);
    // The type must be read before `path` is moved from below. It is set even when the file is
    // absent.
    const auto type = PictureTypeOf(path);
    return {std::move(path), type, std::move(onDisk)};
}

PictureFile FindPictureFile(const std::string& base) {
    PictureFile result;
    // The loop runs on after a hit so that a later row can replace it: with both 7.JPG and 7.BMP
    // present, the BMP record is returned.
    for (std::size_t type = 0; type < PictureTypes.size(); ++type) {
        std::string candidate = base + std::string(PictureTypes[type].Ext);
        if (std::string onDisk = ExistingEntry(candidate); !onDisk.empty())
            result = {std::move(candidate), type, std::move(onDisk)};
    }
    return result;
}

// No separator is inserted, so `programFolder` must already end in one: "/p/" gives "/p/Splash".
std::string SplashBase(const std::string& programFolder) {
    return programFolder + std::string(content::Splash);
}
std::string BackgroundBase(const std::string& programFolder) {
    return programFolder + std::string(content::Background);
}
std::string PictureFolderPath(const std::string& programFolder) {
    return programFolder + std::string(content::PictureFolder) + PathSeparator;
}
std::string PrizeBase(const std::string& programFolder) {
    return PictureFolderPath(programFolder) + std::string(content::Prize);
}
std::string PictureBase(const std::string& programFolder, std::uint16_t number) {
    return PictureFolderPath(programFolder) + NumberText(number);
}
std::string OrderFormPath(const std::string& programFolder) {
    return programFolder + std::string(content::OrderForm);
}
std::string PrizeTextPath(const std::string& programFolder) {
    return programFolder + std::string(content::PrizeText);
}
std::string SlideShowPath(const std::string& programFolder) {
    return programFolder + std::string(content::SlideShow);
}

PictureFile SplashPicture(const std::string& programFolder) {
    return FindPictureFile(SplashBase(programFolder));
}
PictureFile BackgroundPicture(const std::string& programFolder) {
    return FindPictureFile(BackgroundBase(programFolder));
}
PictureFile PrizePicture(const std::string& programFolder) {
    return FindPictureFile(PrizeBase(programFolder));
}
PictureFile NumberedPicture(const std::string& programFolder, std::uint16_t number) {
    return FindPictureFile(PictureBase(programFolder, number));
}

}  // namespace pixaro
