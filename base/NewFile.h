#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace pixaro {

// Whether moving a new file into place may replace a file already under its name.
enum class Existing { Kept, Replaced };

// A file written whole or not at all: the bytes go into a hidden temporary file in the
// target's folder, which Place makes durable and moves to the target's name. Whatever fails,
// and whenever Place is not reached, the temporary is removed again: the target's name holds
// the earlier file, or nothing, never a part. Each system has its own source file in
// base/platform/, chosen by the build.
class NewFile {
  public:
    // `target` is a full path in UTF-8.
    explicit NewFile(const std::string& target);
    ~NewFile();
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    // False when the temporary could not be made, or once a write has failed.
    bool Good() const { return good_; }
    // Appends all of the bytes; false, and no longer Good, when the medium takes fewer.
    bool Write(const char* data, std::size_t size);
    // Flushes the file to the medium, closes it and moves it to the target's name. With
    // Existing::Kept it fails when a file is there, even one that appeared just now. False
    // on any failure, the errors that only the flush or the close report included.
    bool Place(Existing existing);

  private:
    struct System;
    std::unique_ptr<System> system_;
    bool good_ = false;
};

}  // namespace pixaro
