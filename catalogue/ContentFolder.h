#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "catalogue/PictureTypes.h"

namespace pixaro {

// The folder of the running executable, ending in the system's separator ("/", "\" on
// Windows). Never the current directory.
std::string ProgramFolder();

// From the last point of the name part to the end, the point included; empty when the name
// part has no point. "/p/a.b/x.tar.Gif" -> ".Gif".
std::string_view FileExtension(std::string_view path);

// Everything after the last folder separator: "Bilder/7.GIF" -> "7.GIF".
std::string_view FileNamePart(std::string_view path);

// Names compared as the existence test compares them: without regard to ASCII case.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

// The row of PictureTypes whose Ext is the path's extension, without regard to ASCII case.
std::optional<std::size_t> PictureTypeOf(std::string_view path);

// The existence test: an entry of that name (matched without regard to ASCII case)
// that is not a directory, nor a link to one. An empty path never exists.
bool FileExists(const std::string& path);

// The path on disk that a built path names, matched without regard to ASCII case
// (the exact spelling preferred); empty when nothing matches. This is what gets opened;
// the built path is what the user sees.
std::string ResolveOnDisk(const std::string& builtPath);

// A picture file as the catalogue finds it, built once per lookup: what the loader and the
// copy need, so that neither looks at the name or the disk again.
struct PictureFile {
    std::string Path;                 // as built, shown to the user; empty: no picture
    std::optional<std::size_t> Type;  // row of PictureTypes; none for any other extension
    std::string OnDisk;  // the entry the existence test found (ResolveOnDisk); empty: absent
    bool Exists() const { return !OnDisk.empty(); }
    bool operator==(const PictureFile&) const = default;
};

// The record of a path, its type read from the extension and its entry looked up now.
PictureFile PictureFileAt(std::string path);

// base + Ext for each row in table order; the last existing candidate wins. Its Path is the
// path as built (upper-case extension); the record is empty when no candidate exists.
PictureFile FindPictureFile(const std::string& base);

// The content names, exactly as built; picture bases take a type's Ext.
namespace content {
inline constexpr std::string_view PictureFolder = "Bilder";  // holds the catalogue and prize
inline constexpr std::string_view Splash = "Splash";
inline constexpr std::string_view Background = "Backg";
inline constexpr std::string_view Prize = "Gewinn";  // inside PictureFolder
inline constexpr std::string_view OrderForm = "BESTLLG.TXT";
inline constexpr std::string_view PrizeText = "Gewinn.txt";
inline constexpr std::string_view SlideShow = "Diashow.txt";  // starts the slide show by itself
}  // namespace content

// Content paths built from the program folder.
std::string SplashBase(const std::string& programFolder);
std::string BackgroundBase(const std::string& programFolder);
std::string PictureFolderPath(const std::string& programFolder);  // ends in "/"
std::string PrizeBase(const std::string& programFolder);
std::string PictureBase(const std::string& programFolder, std::uint16_t number);
std::string OrderFormPath(const std::string& programFolder);
std::string PrizeTextPath(const std::string& programFolder);
std::string SlideShowPath(const std::string& programFolder);

// The content pictures, looked up now by FindPictureFile on their bases.
PictureFile SplashPicture(const std::string& programFolder);
PictureFile BackgroundPicture(const std::string& programFolder);
PictureFile PrizePicture(const std::string& programFolder);
PictureFile NumberedPicture(const std::string& programFolder, std::uint16_t number);

// A file name that the count takes for a catalogue picture: a number text of 1 to 65,535
// without leading zeros, then a picture extension in any case ("7.jpg").
struct CatalogueName {
    std::uint16_t number;
    std::size_t type;            // row of PictureTypes
    std::string_view extension;  // as spelled in the name, without the point
};
std::optional<CatalogueName> ParseCatalogueName(std::string_view name);

// The folder of the catalogue pictures as found on disk, ending in the separator; empty when
// absent.
std::string CatalogueFolderOnDisk(const std::string& programFolder);

// Length of the unbroken run of numbered pictures from 1 in "Bilder" (at most 65,535).
std::uint16_t CountPictures(const std::string& programFolder);

}  // namespace pixaro
