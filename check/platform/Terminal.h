#pragma once

// Whether the check's standard error is a terminal that a progress bar may redraw; each system
// has its own source file beside this one, chosen by the build.
namespace pixaro::check {

bool ErrorsGoToTerminal();

}  // namespace pixaro::check
