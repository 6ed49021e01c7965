#pragma once

#include <string>

namespace pixaro {

// Opens a text file in the plain-text editor with the program folder as the current and the
// editor's working directory. Every failure is swallowed; the editor is not started when the
// directory cannot be changed. Each system has its own source file in ui/platform/: on Linux
// the desktop's default application for the file, never through a shell, so the path reaches
// it as one argument whatever characters it holds; on Windows "NotePad.exe " followed by the
// path, unquoted, as Notepad takes the rest of its command line as the file's name.
void StartEditor(const std::string& programFolder, const std::string& path);

}  // namespace pixaro
