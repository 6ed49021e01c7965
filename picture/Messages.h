#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The texts of the errors the picture layer throws, which the user reads in the error dialog
// (it adds the full stop). German like the rest of the program; tests and the web page
// compare them, so they change only together with those.
namespace pixaro::messages {

// A bitmap file, or a bitmap inside a metafile, that breaks a damage rule (Bmp.cpp).
inline constexpr char InvalidBitmap[] = "Bitmap ist ungültig";

// A metafile without a valid placeable WMF or EMF header.
inline constexpr char InvalidMetafile[] = "Metadatei ist ungültig";

// libjpeg refused the file; its message number tells which check failed.
inline std::string JpegError(int code) { return "JPEG-Fehlernr. " + std::to_string(code); }

// giflib refused the file without a text of its own for the fault; where it has one, that
// English text is shown, and so this one is English too.
inline constexpr char DamagedGif[] = "GIF data is damaged";

// A GIF whose logical screen has no width or no height.
inline constexpr char InvalidGifScreen[] = "Invalid GIF screen size";

// A picture type the decoders do not know.
inline constexpr char UnknownPictureType[] = "Unbekanntes Bildformat";

// The file's extension names no picture type ("." when it has none).
inline std::string UnknownExtension(std::string_view extension) {
    return "Unbekannte Bilddateierweiterung (" + std::string(extension.empty() ? "." : extension) +
           ")";
}

// The picture's file is missing, not a regular file or unreadable.
inline std::string CannotOpenFile(const std::string& path) {
    return "Datei " + path + " kann nicht geöffnet werden";
}

// The file is larger than any picture we accept needs.
inline std::string FileTooLarge(const std::string& path) {
    return "Datei " + path + " ist zu groß";
}

// The header declares more pixels than a picture may have.
inline std::string PictureTooLarge(std::int64_t width, std::int64_t height) {
    return "Bild ist zu groß (" + std::to_string(width) + " × " + std::to_string(height) + ")";
}

// The pixel memory of a picture could not be had.
inline std::string NoMemoryForPicture(int width, int height) {
    return "Zu wenig Arbeitsspeicher für das Bild (" + std::to_string(width) + " × " +
           std::to_string(height) + ")";
}

}  // namespace pixaro::messages
