/*
 * Writes go to a hidden sibling of the target, and a rename within the same folder then puts the
 * finished file under its real name. The constructor, Write and Place pass one state along in
 * good_, so after a failure the later calls do nothing. The destructor closes and deletes whatever
 * is left.
 */
#include <windows.h>

#include <random>
#include <string>

#include "base/NewFile.h"
#include "base/platform/WideText.h"

namespace pixaro {

namespace {

// Hidden beside the target, under a name nobody else makes.
std::wstring TemporaryPath(const std::wstring& target) {
    static std::mt19937_64 generator{std::random_device{}()};
    const auto separator = target.find_last_of(L"\\/");
    const std::wstring folder =
        separator == std::wstring::npos ? L"." : target.substr(0, separator);
    // The name takes 9 + 16 + 5 = 30 characters, 31 with the terminator.
    wchar_t name[32];
    swprintf(name, 32, L"\\.pixaro-%016llx.part", static_cast<unsigned long long>(generator()));
    return folder + name;
}

}  // namespace

struct NewFile::System {
    std::wstring target;
    std::wstring temporary;  // empty once moved into place, or when none was made
    HANDLE file = INVALID_HANDLE_VALUE;
};

NewFile::NewFile(const std::string& target) : system_(std::make_unique<System>()) {
    system_->target = WidePath(target);
    // A path without a file name leaves the object not Good.
    if (system_->target.empty() || system_->target.back() == L'\\' ||
        system_->target.back() == L'/')
        return;
    // Only a name already taken is worth another try; any other error would repeat.
    for (int attempt = 0; attempt < 16 && system_->file == INVALID_HANDLE_VALUE; ++attempt) {
        const std::wstring temporary = TemporaryPath(system_->target);
        system_->file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_HIDDEN, nullptr);
        if (system_->file != INVALID_HANDLE_VALUE) system_->temporary = temporary;
        if (system_->file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
    }
    good_ = system_->file != INVALID_HANDLE_VALUE;
}

NewFile::~NewFile() {
    if (system_->file != INVALID_HANDLE_VALUE) CloseHandle(system_->file);
    if (!system_->temporary.empty()) DeleteFileW(system_->temporary.c_str());
}

bool NewFile::Write(const char* data, std::size_t size) {
    while (good_ && size > 0) {
        // WriteFile counts in 32 bits, so 5 GiB goes out as five chunks of 1 GiB.
        const DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
        DWORD written = 0;
        // Zero bytes written counts as failure, or the loop would never end.
        good_ = WriteFile(system_->file, data, chunk, &written, nullptr) && written > 0;
        data += written;
        size -= written;
    }
    return good_;
}

bool NewFile::Place(Existing existing) {
    if (!good_) return false;
    good_ = false;
    const bool flushed = FlushFileBuffers(system_->file);
    // Closed even after a failed flush, and before the move, which the unshared handle would
    // block.
    const bool closed = CloseHandle(system_->file);
    system_->file = INVALID_HANDLE_VALUE;
    if (!flushed || !closed) return false;
    // Hidden only while it is not whole.
    if (!SetFileAttributesW(system_->temporary.c_str(), FILE_ATTRIBUTE_NORMAL)) return false;
    const DWORD replace = existing == Existing::Replaced ? MOVEFILE_REPLACE_EXISTING : 0;
    if (!MoveFileExW(system_->temporary.c_str(), system_->target.c_str(),
                     MOVEFILE_WRITE_THROUGH | replace))
        return false;
    // From here the destructor has nothing to delete.
    system_->temporary.clear();
    return true;
}

}  // namespace pixaro
