/*
 * Scrolls a caption by rotating its text on each timer tick, and switches timer, label and area
 * together.
 */
#include "ui/PrizeMarquee.h"

#include "catalogue/WindowDesign.h"

namespace pixaro {

PrizeMarquee::PrizeMarquee(TextLabel& marquee, HotArea& area) : marquee_(marquee), area_(area) {
    timer_.setInterval(design::MarqueeIntervalMs);
    QObject::connect(&timer_, &QTimer::timeout, &marquee_, [this] { Turn(); });
}

void PrizeMarquee::Show(bool shown) {
    marquee_.setVisible(shown);
    area_.setVisible(shown);
    if (shown)
        timer_.start();
    else
        timer_.stop();
}

// One character moves from the front to the end.
void PrizeMarquee::Turn() {
    const QString caption = marquee_.Caption();
    // "ABC" becomes "BCA"; an empty caption stays empty, as both parts are then empty.
    marquee_.SetCaption(caption.mid(1) + caption.left(1));
}

}  // namespace pixaro
