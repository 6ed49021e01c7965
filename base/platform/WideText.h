/*
 * Converts text between UTF-8 and UTF-16, calling the Windows converter twice each way: first to
 * measure, then to fill a string of that size.
 */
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

}  // namespace pixaro
