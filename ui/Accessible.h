#pragma once

namespace pixaro {

// Makes the drawn controls known to screen readers by their role, name and press action.
// Safe to call more than once.
void InstallControlAccessibility();

}  // namespace pixaro
