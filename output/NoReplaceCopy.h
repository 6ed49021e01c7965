#pragma once

#include <string>

namespace pixaro {

// Copies the bytes of `source` to `target` and never replaces an existing file. Any failure
// (target exists, folder missing or read-only, disk full, source unreadable, source chosen as
// its own target) leaves no partial file and returns false; the reason is not reported.
// The copy is written whole beside the target and moved into place (base/NewFile.h); each
// system reads the source in its own source file in output/platform/.
bool CopyFileNoReplace(const std::string& source, const std::string& target);

}  // namespace pixaro
