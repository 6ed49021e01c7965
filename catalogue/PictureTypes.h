#pragma once

#include <array>
#include <string_view>

namespace pixaro {

// The kinds of file the picture decoders read; each has one decoder.
enum class PictureFormat { Jpeg, Gif, Bmp, Metafile };

struct PictureType {
    std::string_view Ext;     // upper case, with its point: ".JPG"
    std::string_view Filter;  // save-dialog filter: description "|" pattern
    std::string_view Name;    // the type as reports name it: "JPEG"
    PictureFormat Format;     // which decoder reads it
};

// The picture types, in probe order; a later row wins when several types exist for one
// base. A new type is a row here and a decoder for its format.
inline constexpr std::array PictureTypes = {
    PictureType{".JPG", "JPG Bilddatei (*.jpg)|*.jpg", "JPEG", PictureFormat::Jpeg},
    PictureType{".GIF", "GIF Bilddatei (*.gif)|*.gif", "GIF", PictureFormat::Gif},
    PictureType{".BMP", "Bitmap Bild (*.bmp)|*.bmp", "BMP", PictureFormat::Bmp},
    PictureType{".WMF", "Metadatei (*.wmf)|*.wmf", "WMF", PictureFormat::Metafile},
};

}  // namespace pixaro
