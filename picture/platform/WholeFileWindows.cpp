#include <windows.h>

#include <algorithm>

#include "base/platform/WideText.h"
#include "picture/platform/WholeFile.h"

namespace pixaro {

namespace {

class OpenFile {
  public:
    explicit OpenFile(const std::string& path)
        : handle_(CreateFileW(WidePath(path).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr)) {}
    ~OpenFile() {
        if (Valid()) CloseHandle(handle_);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    bool Valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE Handle() const { return handle_; }

  private:
    HANDLE handle_;
};

// Fills `bytes` from the file, shrinking it where the file ends first.
bool ReadInto(const OpenFile& file, Bytes& bytes) {
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const auto chunk =
            static_cast<DWORD>(std::min<std::size_t>(bytes.size() - filled, 1u << 30));
        DWORD got = 0;
        if (!ReadFile(file.Handle(), bytes.data() + filled, chunk, &got, nullptr)) return false;
        if (got == 0) break;
        filled += got;
    }
    bytes.resize(filled);
    return true;
}

// A file on a disk, not a pipe or a device named like one.
bool IsDiskFile(const OpenFile& file) {
    return file.Valid() && GetFileType(file.Handle()) == FILE_TYPE_DISK;
}

}  // namespace

WholeFileRead ReadWholeFile(const std::string& path, std::int64_t maxBytes, Bytes& bytes) {
    const OpenFile file(path);
    LARGE_INTEGER size{};
    if (!IsDiskFile(file) || !GetFileSizeEx(file.Handle(), &size)) return WholeFileRead::CannotOpen;
    if (size.QuadPart > maxBytes) return WholeFileRead::TooLarge;
    bytes.resize(static_cast<std::size_t>(size.QuadPart));
    return ReadInto(file, bytes) ? WholeFileRead::Done : WholeFileRead::CannotOpen;
}

bool ReadFileStart(const std::string& path, std::size_t most, Bytes& bytes) {
    const OpenFile file(path);
    if (!IsDiskFile(file)) return false;
    bytes.resize(most);
    return ReadInto(file, bytes);
}

}  // namespace pixaro
