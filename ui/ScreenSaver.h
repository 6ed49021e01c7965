#pragma once

#include <cstdint>

namespace pixaro {

// Keeps the screen saver and the display's power saving off while held, as a slide show that
// nobody operates needs. Each system has its own source file in ui/platform/: on Linux the
// desktop's screen-saver service on the session bus, on Windows the thread's execution state.
// Failures are silent: the show runs as well without the hold.
class ScreenSaverHold {
  public:
    ScreenSaverHold() = default;
    ~ScreenSaverHold() { Release(); }
    ScreenSaverHold(const ScreenSaverHold&) = delete;
    ScreenSaverHold& operator=(const ScreenSaverHold&) = delete;

    void Hold();
    void Release();
    bool Held() const { return held_; }

  private:
    bool held_ = false;
    // What the system gave for the hold, to give back.
    std::uint32_t cookie_ = 0;
};

}  // namespace pixaro
