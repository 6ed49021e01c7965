#include <windows.h>

#include <array>

#include "base/NewFile.h"
#include "base/platform/WideText.h"
#include "output/NoReplaceCopy.h"

namespace pixaro {

namespace {

// A handle closed when it goes out of scope.
class Handle {
  public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle() {
        if (Valid()) CloseHandle(handle_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    HANDLE get() const { return handle_; }
    bool Valid() const { return handle_ != INVALID_HANDLE_VALUE; }

  private:
    HANDLE handle_;
};

bool CopyBytes(HANDLE from, NewFile& to) {
    std::array<char, 64 * 1024> buffer;
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(from, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr))
            return false;
        if (got == 0) return true;
        if (!to.Write(buffer.data(), got)) return false;
    }
}

}  // namespace

// The system's whole-file copy promises nothing for a copy cut short, so the copy is written
// beside the target and moved into place, as on Linux.
bool CopyFileNoReplace(const std::string& source, const std::string& target) {
    const Handle in(CreateFileW(WidePath(source).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!in.Valid() || GetFileType(in.get()) != FILE_TYPE_DISK) return false;
    NewFile out(target);
    return out.Good() && CopyBytes(in.get(), out) && out.Place(Existing::Kept);
}

}  // namespace pixaro
