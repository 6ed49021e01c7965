/*
 * Looks up the folder's slide-show file, reads it up to a size limit and parses its bytes; a
 * missing file gives no setting, a failed read a default one.
 */
#include "picture/SlideShowFile.h"

#include <string_view>

#include "catalogue/ContentFolder.h"
#include "picture/platform/WholeFile.h"

namespace pixaro {

std::optional<SlideShowSetting> ReadSlideShowFile(const std::string& programFolder) {
    const std::string path = SlideShowPath(programFolder);
    if (!FileExists(path)) return std::nullopt;
    Bytes text;
    if (ReadWholeFile(ResolveOnDisk(path), SlideShowFileMostBytes, text) != WholeFileRead::Done)
        return SlideShowSetting{};
    return ReadSlideShowSetting(
        std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
}

}  // namespace pixaro
