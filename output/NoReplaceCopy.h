#pragma once

#include <string>

namespace pixaro {

// Copies the bytes of `source` to `target` and never replaces an existing file. Any failure
// (target exists, folder missing or read-only, disk full, source unreadable, source chosen as
// its own target) leaves no partial file and returns false; the reason is not reported.
// Each system has its own source file in output/platform/: a temporary file moved into place
// with a no-replace rename on Linux, the system's whole-file copy with fail-if-exists on
// Windows.
bool CopyFileNoReplace(const std::string& source, const std::string& target);

}  // namespace pixaro
