#pragma once

#include <optional>
#include <string>

#include "catalogue/SlideShowSetting.h"

namespace pixaro {

// The content folder's slide-show file as the viewer, the publisher's check and the web page's
// exporter read it: nothing when the folder has none; a file that cannot be read whole says
// nothing usable. It is read as picture files are, so that a pipe named like it never blocks.
std::optional<SlideShowSetting> ReadSlideShowFile(const std::string& programFolder);

}  // namespace pixaro
