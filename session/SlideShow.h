#pragma once

#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>

#include "catalogue/SlideShowSetting.h"

namespace pixaro {

class ViewerSession;

// The slide show: after each interval the next numbered picture, from the last back to the
// first; the prize picture, which has no number, never comes.
class SlideShow {
  public:
    // What the show steps by: a timer in the program, a hand in the tests.
    class Clock {
      public:
        virtual ~Clock() = default;
        // Ticks every `interval` until stopped; a new start replaces the old one.
        virtual void Start(std::chrono::milliseconds interval) = 0;
        virtual void Stop() = 0;
        std::function<void()> OnTick;
    };

    // Runs on the program's timer until a test hands it a clock of its own.
    explicit SlideShow(ViewerSession& session);
    // The clock the show steps by from now on; a running show goes on with it.
    void UseClock(std::unique_ptr<Clock> clock);
    // What each tick does; Step unless its owner says otherwise.
    std::function<void()> OnTick;

    void Start();
    void Stop();
    bool Running() const { return running_; }
    // The next picture now; a step that fails stops the show, and the error passes on.
    void Step();
    // One length up or down SlideLengths, kept within them; a running show goes on at the new one.
    void Longer();
    void Shorter();
    // Any length from the shortest to the longest; others are refused.
    void SetSeconds(int seconds);
    int Seconds() const { return seconds_; }

  private:
    void Restart();

    ViewerSession& session_;
    std::unique_ptr<Clock> clock_;
    int seconds_ = DefaultSlide;
    bool running_ = false;
};

// The program's clock: a repeating precise timer.
class TimerClock : public SlideShow::Clock {
  public:
    TimerClock();
    void Start(std::chrono::milliseconds interval) override;
    void Stop() override;

  private:
    QTimer timer_;
};

}  // namespace pixaro
