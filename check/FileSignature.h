#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace pixaro::check {

// What a file is by its first bytes, whatever its name says.
struct FileKind {
    std::string what;                 // "a PNG picture", "an empty file"
    std::optional<std::size_t> type;  // the row of PictureTypes that reads it; none: no row does
    bool empty = false;               // no bytes at all: no kind to convert from
};

// None when the file cannot be read or its first bytes are of no kind we know.
std::optional<FileKind> IdentifyFile(const std::string& path);

}  // namespace pixaro::check
