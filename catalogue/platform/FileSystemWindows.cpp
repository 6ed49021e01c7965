#include <windows.h>

#include "base/platform/WideText.h"
#include "catalogue/ContentFolder.h"
#include "catalogue/FileIdentity.h"
#include "catalogue/FileSystem.h"

namespace pixaro {

const char PathSeparator = '\\';
const std::string_view FolderSeparators = "\\/:";

namespace {

// Windows' file systems match names without regard to case themselves.
bool IsFile(const std::string& path) {
    if (path.empty()) return false;
    const DWORD attributes = GetFileAttributesW(WidePath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A handle closed with the scope. A failed open gives INVALID_HANDLE_VALUE, not null.
template <BOOL(WINAPI* Close)(HANDLE)>
class Owned {
  public:
    explicit Owned(HANDLE handle) : handle_(handle) {}
    ~Owned() {
        if (Valid()) Close(handle_);
    }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    bool Valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return handle_; }

  private:
    HANDLE handle_;
};
using OpenSearch = Owned<FindClose>;
using OpenHandle = Owned<CloseHandle>;

ListedKind KindListed(const WIN32_FIND_DATAW& entry) {
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return ListedKind::Unknown;
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return ListedKind::Folder;
    return ListedKind::File;
}

// "C:\Bilder" and "C:\Bilder\" alike: every entry in that folder.
std::wstring EveryEntryIn(const std::string& folder) {
    const bool separated = FolderSeparators.find(folder.back()) != std::string_view::npos;
    return WidePath(separated ? folder + "*" : folder + PathSeparator + "*");
}

PathKind KindOfOpen(HANDLE entry) {
    switch (GetFileType(entry)) {
        case FILE_TYPE_DISK:
            break;
        case FILE_TYPE_CHAR:
            return PathKind::Device;
        case FILE_TYPE_PIPE:
            return PathKind::Fifo;
        default:
            return PathKind::Other;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(entry, &info)) return PathKind::Other;
    return info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY ? PathKind::Folder : PathKind::File;
}

}  // namespace

bool ListFolder(const std::string& folder,
                const std::function<void(std::string_view name, ListedKind kind)>& visit) {
    // An empty name is no folder, but the pattern made from it would be one.
    if (folder.empty()) return false;
    WIN32_FIND_DATAW entry{};
    const OpenSearch search(FindFirstFileExW(EveryEntryIn(folder).c_str(), FindExInfoBasic, &entry,
                                             FindExSearchNameMatch, nullptr,
                                             FIND_FIRST_EX_LARGE_FETCH));
    // A drive's root has no "." and "..": when empty, it has nothing to find.
    if (!search.Valid()) return GetLastError() == ERROR_FILE_NOT_FOUND;
    do {
        const std::string name = Utf8Text(entry.cFileName);
        if (name != "." && name != "..") visit(name, KindListed(entry));
    } while (FindNextFileW(search.Get(), &entry));
    return true;
}

PathKind KindAt(const std::string& path) {
    if (path.empty()) return PathKind::Nothing;
    // Opened, so that a link is followed and a device or a pipe tells itself from a file.
    const std::wstring wide = WidePath(path);
    const OpenHandle entry(
        CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (entry.Valid()) return KindOfOpen(entry.Get());
    const DWORD error = GetLastError();
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
        attributes == INVALID_FILE_ATTRIBUTES)
        return PathKind::Nothing;
    // There, but closed to this user: opening it is what will fail.
    return attributes & FILE_ATTRIBUTE_DIRECTORY ? PathKind::Folder : PathKind::File;
}

std::string AbsolutePath(const std::string& path) {
    const std::wstring wide = WideText(path);
    std::wstring full(GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr), L'\0');
    const DWORD length =
        GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    full.resize(length < full.size() ? length : 0);
    return Utf8Text(full);
}

std::string ExistingEntry(const std::string& path) { return IsFile(path) ? path : std::string(); }

std::string ProgramFolder() {
    std::wstring path(32768, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    path.resize(length);
    const std::string utf8 = Utf8Text(path);
    const auto separator = utf8.find_last_of("\\:");
    return separator == std::string::npos ? std::string() : utf8.substr(0, separator + 1);
}

std::string ResolveOnDisk(const std::string& builtPath) {
    const bool found = !builtPath.empty() &&
                       GetFileAttributesW(WidePath(builtPath).c_str()) != INVALID_FILE_ATTRIBUTES;
    return found ? builtPath : std::string();
}

std::string CatalogueFolderOnDisk(const std::string& programFolder) {
    const std::string folder = PictureFolderPath(programFolder);
    const DWORD attributes = GetFileAttributesW(WidePath(folder).c_str());
    const bool found =
        attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    return found ? folder : std::string();
}

std::uint16_t CountPictures(const std::string& programFolder) {
    std::uint16_t count = 0;
    while (count < 0xFFFF &&
           NumberedPicture(programFolder, static_cast<std::uint16_t>(count + 1)).Exists())
        ++count;
    return count;
}

// Windows has no inode numbers to hand without opening the file; size and time decide.
std::optional<FileIdentity> IdentityOf(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA info{};
    if (!GetFileAttributesExW(WidePath(path).c_str(), GetFileExInfoStandard, &info))
        return std::nullopt;
    const auto wide = [](DWORD high, DWORD low) {
        return static_cast<std::int64_t>((static_cast<std::uint64_t>(high) << 32) | low);
    };
    // FILETIME counts 100 ns steps.
    return FileIdentity{
        wide(info.nFileSizeHigh, info.nFileSizeLow),
        wide(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime) * 100, 0, 0};
}

}  // namespace pixaro
