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

}  // namespace

WholeFileRead ReadWholeFile(const std::string& path, std::int64_t maxBytes, Bytes& bytes) {
    const OpenFile file(path);
    LARGE_INTEGER size{};
    if (!file.Valid() || GetFileType(file.Handle()) != FILE_TYPE_DISK ||
        !GetFileSizeEx(file.Handle(), &size))
        return WholeFileRead::CannotOpen;
    if (size.QuadPart > maxBytes) return WholeFileRead::TooLarge;
    bytes.resize(static_cast<std::size_t>(size.QuadPart));
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const auto chunk =
            static_cast<DWORD>(std::min<std::size_t>(bytes.size() - filled, 1u << 30));
        DWORD got = 0;
        if (!ReadFile(file.Handle(), bytes.data() + filled, chunk, &got, nullptr))
            return WholeFileRead::CannotOpen;
        if (got == 0) break;
        filled += got;
    }
    bytes.resize(filled);
    return WholeFileRead::Done;
}

}  // namespace pixaro
