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
    const DWORD attributes = GetFileAttributesW(WideText(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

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
                       GetFileAttributesW(WideText(builtPath).c_str()) != INVALID_FILE_ATTRIBUTES;
    return found ? builtPath : std::string();
}

std::string CatalogueFolderOnDisk(const std::string& programFolder) {
    const std::string folder = PictureFolderPath(programFolder);
    const DWORD attributes = GetFileAttributesW(WideText(folder).c_str());
    const bool found =
        attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    return found ? folder : std::string();
}

std::uint16_t CountPictures(const std::string& programFolder) {
    std::uint16_t count = 0;
    while (
        count < 0xFFFF &&
        FindPictureFile(PictureBase(programFolder, static_cast<std::uint16_t>(count + 1))).Exists())
        ++count;
    return count;
}

// Windows has no inode numbers to hand without opening the file; size and time decide.
std::optional<FileIdentity> IdentityOf(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA info{};
    if (!GetFileAttributesExW(WideText(path).c_str(), GetFileExInfoStandard, &info))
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
