#include <unistd.h>

#include "check/platform/Terminal.h"

namespace pixaro::check {

bool ErrorsGoToTerminal() { return isatty(STDERR_FILENO) != 0; }

}  // namespace pixaro::check
