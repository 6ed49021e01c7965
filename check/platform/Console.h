#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// What the check asks of the console it runs in; each system has its own source file beside
// this one, chosen by the build.
namespace pixaro::check {

// The program's arguments, file names in UTF-8 where the system keeps them in UTF-16.
std::vector<std::string> CommandLine(int argc, char* argv[]);

// Whether the check's standard error is a terminal that a progress bar may redraw.
bool ErrorsGoToTerminal();

// Writes UTF-8 text to standard output or standard error: a console shows it as written, a file
// or a pipe gets it as UTF-8. False when not all of it was written (a full disk).
bool Write(std::FILE* stream, std::string_view utf8);

// The Qt platform the check draws with: no windows, no display, the fonts the viewer has.
extern const char* const DrawingPlatform;

}  // namespace pixaro::check
