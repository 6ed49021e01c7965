#pragma once

#include <cstdint>
#include <string>

#include "picture/Graphic.h"

// Reading a picture file; each system has its own source file beside this one, chosen by the
// build.
namespace pixaro {

enum class WholeFileRead { Done, CannotOpen, TooLarge };

// Reads the regular file at `path` into `bytes` in one go. The open never blocks (a named
// pipe named like a picture), and a file of more than `maxBytes` is not read.
WholeFileRead ReadWholeFile(const std::string& path, std::int64_t maxBytes, Bytes& bytes);

// Reads the first `most` bytes of the file at `path` into `bytes`, fewer where it is shorter.
// False when it cannot be opened or read; the open never blocks either.
bool ReadFileStart(const std::string& path, std::size_t most, Bytes& bytes);

}  // namespace pixaro
