#include <unistd.h>

#include "check/platform/Console.h"

namespace pixaro::check {

// File names are bytes here, taken as they come.
std::vector<std::string> CommandLine(int argc, char* argv[]) { return {argv, argv + argc}; }

bool ErrorsGoToTerminal() { return isatty(STDERR_FILENO) != 0; }

bool Write(std::FILE* stream, std::string_view utf8) {
    return std::fwrite(utf8.data(), 1, utf8.size(), stream) == utf8.size() &&
           std::fflush(stream) == 0;
}

const char* const DrawingPlatform = "offscreen";

}  // namespace pixaro::check
