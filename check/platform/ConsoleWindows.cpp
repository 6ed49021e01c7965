#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <memory>

#include "base/platform/WideText.h"
#include "check/platform/Console.h"

namespace pixaro::check {

namespace {

HANDLE HandleOf(std::FILE* stream) {
    return GetStdHandle(stream == stderr ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
}

// Only a console has a mode; a file or a pipe has none.
bool IsConsole(HANDLE handle) {
    DWORD mode = 0;
    return GetConsoleMode(handle, &mode) != 0;
}

}  // namespace

// argv holds the names in the system's ANSI code page (Windows-1252 in Germany), not in UTF-8,
// and loses every character that code page lacks; the wide command line has them all.
std::vector<std::string> CommandLine(int, char*[]) {
    int count = 0;
    const std::unique_ptr<LPWSTR, decltype(&LocalFree)> wide(
        CommandLineToArgvW(GetCommandLineW(), &count), &LocalFree);
    std::vector<std::string> arguments;
    for (int i = 0; wide && i < count; ++i) arguments.push_back(Utf8Text(wide.get()[i]));
    return arguments;
}

bool ErrorsGoToTerminal() { return IsConsole(HandleOf(stderr)); }

// A console shows bytes in its own code page, mostly 850 or 437, which would garble every
// umlaut of UTF-8; in UTF-16 it shows them whatever its code page.
bool Write(std::FILE* stream, std::string_view utf8) {
    const HANDLE handle = HandleOf(stream);
    if (!IsConsole(handle))
        return std::fwrite(utf8.data(), 1, utf8.size(), stream) == utf8.size() &&
               std::fflush(stream) == 0;
    std::fflush(stream);
    const std::wstring wide = WideText(utf8);
    DWORD written = 0;
    return WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr) &&
           written == wide.size();
}

// The offscreen platform has no font database on Windows, so text would be drawn as boxes;
// the minimal one reads the system's fonts as the viewer's window platform does.
const char* const DrawingPlatform = "minimal:enable_fonts";

}  // namespace pixaro::check
