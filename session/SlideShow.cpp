/*
 * Steps through the pictures at a set interval. A replaceable clock ticks, the tick goes through
 * the show's own OnTick, which by default moves the session one picture on, and any change of
 * clock or slide length while running starts the interval afresh.
 */
#include "session/SlideShow.h"

#include <algorithm>

#include "session/ViewerSession.h"

namespace pixaro {

SlideShow::SlideShow(ViewerSession& session) : OnTick([this] { Step(); }), session_(session) {
    UseClock(std::make_unique<TimerClock>());
}

void SlideShow::UseClock(std::unique_ptr<Clock> clock) {
    if (clock_) clock_->Stop();
    clock_ = std::move(clock);
    // Looks up OnTick at each tick, so a handler replaced later takes effect without touching the
    // clock.
    clock_->OnTick = [this] { OnTick(); };
    if (running_) Restart();
}

void SlideShow::Start() {
    running_ = true;
    Restart();
}

void SlideShow::Stop() {
    running_ = false;
    clock_->Stop();
}

void SlideShow::Step() {
    const Numbering& numbers = session_.Numbers();
    // After the last picture the show begins again at the first.
    const bool atLast = numbers.CurrentNumber >= numbers.PictureCount;
    try {
        session_.Go(atLast ? Browsing::Step::First : Browsing::Step::Next);
    } catch (...) {
        // Stopped before the error travels on, so that later ticks do not repeat it.
        Stop();
        throw;
    }
}

void SlideShow::Longer() {
    const auto next = std::upper_bound(SlideLengths.begin(), SlideLengths.end(), seconds_);
    SetSeconds(next == SlideLengths.end() ? SlideLengths.back() : *next);
}

void SlideShow::Shorter() {
    // Finds the first length not below the current one and steps back: among 3, 5 and 8, both 8
    // and 6 give 5.
    const auto shorter = std::lower_bound(SlideLengths.begin(), SlideLengths.end(), seconds_);
    SetSeconds(shorter == SlideLengths.begin() ? SlideLengths.front() : *std::prev(shorter));
}

void SlideShow::SetSeconds(int seconds) {
    // A length out of range is ignored and the old one stays.
    if (seconds < ShortestSlide || seconds > LongestSlide) return;
    seconds_ = seconds;
    if (running_) Restart();
}

void SlideShow::Restart() { clock_->Start(std::chrono::seconds(seconds_)); }

TimerClock::TimerClock() {
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        if (OnTick) OnTick();
    });
}

void TimerClock::Start(std::chrono::milliseconds interval) { timer_.start(interval); }

void TimerClock::Stop() { timer_.stop(); }

}  // namespace pixaro
