#pragma once

#include <string>

namespace pixaro {

// Copies the bytes of `source` to `target` and never replaces an existing file: the bytes go
// into a hidden temporary file beside the target, which is synced and then moved into place
// with a no-replace rename. Any failure (target exists, folder missing or read-only, disk full,
// source unreadable, source chosen as its own target) removes the temporary file and returns
// false; the reason is not reported.
bool CopyFileNoReplace(const std::string& source, const std::string& target);

}  // namespace pixaro
