#pragma once

#include <windows.h>

#include <string>
#include <string_view>

// Windows takes names in UTF-16; the program keeps them in UTF-8.
namespace pixaro {

inline std::wstring WideText(std::string_view utf8) {
    // The explicit length lets the view lack a terminating null, and none is counted; empty input
    // measures 0 and yields an empty string.
    const int size =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
    return wide;
}

inline std::string Utf8Text(std::wstring_view wide) {
    // CP_UTF8 requires the last two arguments to be null.
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), size,
                        nullptr, nullptr);
    return utf8;
}

namespace wide_path_detail {

inline bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// "C:\..." or "\\server\share\...", not a device path ("\\?\...", "\\.\...") already.
inline bool IsFullyQualified(std::wstring_view path) {
    const bool drive =
        path.size() >= 3 && path[1] == L':' && IsSeparator(path[2]) &&
        ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z'));
    const bool share = path.size() >= 3 && IsSeparator(path[0]) && IsSeparator(path[1]) &&
                       path[2] != L'?' && path[2] != L'.';
    return drive || share;
}

}  // namespace wide_path_detail

// A path for Windows' wide file functions, which take at most 260 characters unless the path
// is marked "\\?\" (a program's long-path opt-in needs a registry setting besides). The mark
// also turns off Windows' own tidying of the path, so a fully qualified path is tidied here
// first, by Windows' rules (separators, "." and "..", trailing dots and spaces); any other
// path is left to the function it is given to.
inline std::wstring WidePath(std::string_view utf8) {
    using namespace wide_path_detail;
    const std::wstring wide = WideText(utf8);
    if (!IsFullyQualified(wide)) return wide;
    std::wstring full(GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr), L'\0');
    const DWORD length =
        GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0 || length >= full.size()) return wide;
    full.resize(length);
    // A reserved device name ("C:\Bilder\CON") comes back as a device path.
    if (full.starts_with(L"\\\\.\\")) return full;
    if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

}  // namespace pixaro
