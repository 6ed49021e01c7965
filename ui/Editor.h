#pragma once

#include <string>

namespace pixaro {

// Opens a text file in the desktop's default application for it, with the program folder as
// current and working directory. Never through a shell: the path reaches the application as
// one argument, whatever characters it holds. Every failure is swallowed; the editor is not
// started when the directory cannot be changed.
void StartEditor(const std::string& programFolder, const std::string& path);

}  // namespace pixaro
