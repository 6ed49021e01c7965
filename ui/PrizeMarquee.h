#pragma once

#include <QTimer>

#include "ui/Controls.h"

namespace pixaro {

// The prize game's invitation: a marquee running leftwards over the area that starts the game,
// both shown only while the catalogue has a prize picture.
class PrizeMarquee {
  public:
    PrizeMarquee(TextLabel& marquee, HotArea& area);

    // Shows both and runs the marquee, or hides and stops them.
    void Show(bool shown);
    // Moves the invitation one character leftwards.
    void Turn();
    const QTimer& Timer() const { return timer_; }

  private:
    TextLabel& marquee_;
    HotArea& area_;
    QTimer timer_;
};

}  // namespace pixaro
