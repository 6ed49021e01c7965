#pragma once

#include <string>

namespace pixaro::web {

struct ExportOptions {
    unsigned threads = 0;  // 0: one per core
};

// Writes the web page of the content folder `content` as the new folder `out`: made beside it
// under a name of its own and renamed to `out` only once complete, so that `out` is never
// half-written. Throws std::runtime_error when `out` exists already, when the content folder
// cannot be read or when a file cannot be written (nothing is left behind then).
void ExportWebFolder(const std::string& content, const std::string& out,
                     const ExportOptions& options);

}  // namespace pixaro::web
