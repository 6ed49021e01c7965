/*
 * Starts Notepad on a file as a separate process; a failure at either step returns silently.
 */
#include <windows.h>

#include "base/platform/WideText.h"
#include "ui/Editor.h"

namespace pixaro {

void StartEditor(const std::string& programFolder, const std::string& path) {
    if (!SetCurrentDirectoryW(WideText(programFolder).c_str())) return;
    // A writable string, because CreateProcessW may modify its command line.
    std::wstring commandLine = L"NotePad.exe " + WideText(path);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION started{};
    // With no directory given, the editor inherits the current one set above.
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &started))
        return;
    // Not waited for, nor kept track of.
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
}

}  // namespace pixaro
