#include <windows.h>

#include "ui/ScreenSaver.h"

namespace pixaro {

// The state is the thread's: the show holds and releases it on the window's thread.
void ScreenSaverHold::Hold() {
    if (held_) return;
    held_ = SetThreadExecutionState(ES_CONTINUOUS | ES_DISPLAY_REQUIRED | ES_SYSTEM_REQUIRED) != 0;
}

void ScreenSaverHold::Release() {
    if (!held_) return;
    held_ = false;
    SetThreadExecutionState(ES_CONTINUOUS);
}

}  // namespace pixaro
