/*
 * Turns the mouse events of a window into handler calls on its controls. eventFilter passes them
 * to Press, Move and Release, which ask Receiver for the target, EventsOf for its handlers and
 * LocalPos for its own coordinates. Events of a windowed child enter through FromWindowedChild,
 * which leaves them to the child or maps them to window coordinates and runs them through
 * eventFilter again. holding_ and held_ carry the target from press to release, clickArmed_ and
 * clickTarget_ decide whether that release is a click, and hintControl_ with two timers drives the
 * hint.
 */
#include "ui/PointerRouter.h"

#include <QMouseEvent>
#include <QToolTip>
#include <QWidget>

#include "ui/DefaultErrorDialog.h"

namespace pixaro {

namespace {

PointerState ShiftOf(const QMouseEvent* event) { return {event->buttons(), event->modifiers()}; }

}  // namespace

PointerRouter::PointerRouter(QWidget* window) : QObject(window), window_(window) {
    // Without tracking, moves arrive only while a button is down, and neither cursor nor hint
    // would follow a hovering pointer.
    window_->setMouseTracking(true);
    window_->installEventFilter(this);
    hintTimer_.setSingleShot(true);
    hintTimer_.setInterval(HintPause);
    hintTimer_.setTimerType(Qt::PreciseTimer);
    connect(&hintTimer_, &QTimer::timeout, this, [this] { ShowHint(); });
    // The tooltip's own expiry is a coarse timer that may end the hint early; ours is precise.
    hintExpiry_.setSingleShot(true);
    hintExpiry_.setInterval(HintShowTime);
    hintExpiry_.setTimerType(Qt::PreciseTimer);
    connect(&hintExpiry_, &QTimer::timeout, this, [] { QToolTip::hideText(); });
}

// The event source must lie inside the window, because FromWindowedChild maps its positions with
// mapTo.
void PointerRouter::AddWindowedChild(QWidget* eventSource) {
    eventSource->setMouseTracking(true);
    eventSource->installEventFilter(this);
}

DrawnControl* PointerRouter::ControlAt(QPoint pos) const { return Route(pos).control; }

PointerRouter::Target PointerRouter::Route(QPoint pos) const {
    const QObjectList& children = window_->children();
    for (QObject* child : children) {
        auto* widget = qobject_cast<QWidget*>(child);
        // Child dialogs are left out by isWindow, as their geometry is in screen coordinates and
        // cannot be compared with pos.
        if (widget && !dynamic_cast<DrawnControl*>(widget) && !widget->isHidden() &&
            !widget->isWindow() && widget->geometry().contains(pos))
            return {nullptr, true};
    }
    // Backwards through the children, so that where two drawn controls overlap the later one wins.
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        auto* control = dynamic_cast<DrawnControl*>(*it);
        if (control && !control->isHidden() && control->geometry().contains(pos))
            return {control, false};
    }
    return {};
}

// During a hold the position does not matter: a drag that leaves the pressed control still reports
// to it.
PointerRouter::Target PointerRouter::Receiver(QPoint pos) const {
    return holding_ ? held_ : Route(pos);
}

QObject* PointerRouter::Sender(const Target& target) const {
    return target.control ? static_cast<QObject*>(target.control) : window_;
}

const PointerHandlers* PointerRouter::EventsOf(const Target& target) const {
    if (target.windowed) return nullptr;
    return target.control ? &target.control->Events : &WindowEvents;
}

// A control at (100, 40) gets a pointer at (130, 55) as (30, 15); during a hold the result may be
// negative or beyond its size.
QPoint PointerRouter::LocalPos(const Target& target, QPoint pos) const {
    return target.control ? pos - target.control->pos() : pos;
}

// The click is disarmed too, so a left release that still arrives after a lost hold is no click.
void PointerRouter::EndHold() {
    holding_ = false;
    clickArmed_ = false;
    windowedHoldsLeft_ = false;
}

void PointerRouter::EndHoldWithoutLeftButton(const QMouseEvent* event) {
    // The release went elsewhere, to a modal dialog opened by a handler: no left press can
    // come while the left button is still down.
    const bool leftPress = event->type() != QEvent::MouseMove && event->button() == Qt::LeftButton;
    // On a press buttons() already includes the new button, so a fresh left press has to be
    // recognised by button(). A right press during a left hold passes both tests and keeps the
    // hold.
    if (leftPress || !event->buttons().testFlag(Qt::LeftButton)) EndHold();
}

void PointerRouter::Press(QMouseEvent* event, bool doubleClick) {
    CancelHint();
    EndHoldWithoutLeftButton(event);
    const QPoint pos = event->position().toPoint();
    const Target target = Receiver(pos);
    if (event->button() == Qt::LeftButton && !holding_) {
        holding_ = true;
        held_ = target;
    }
    if (event->button() == Qt::LeftButton) {
        // A double-click arrives as press, release, double-click, release: the first release
        // clicks, the second finds the click disarmed.
        clickArmed_ = !doubleClick;
        clickTarget_ = target;
    }
    const PointerHandlers* events = EventsOf(target);
    if (!events) return;
    // The position is taken before the double-click handler may move the control.
    const QPoint local = LocalPos(target, pos);
    QObject* sender = Sender(target);
    if (doubleClick && event->button() == Qt::LeftButton && events->DoubleClick)
        HandleEvent([&] { events->DoubleClick(sender); });
    // A double-click runs this handler as well, after DoubleClick and with the position taken
    // before it.
    if (events->Press)
        HandleEvent(
            [&] { events->Press(sender, event->button(), ShiftOf(event), local.x(), local.y()); });
}

void PointerRouter::Move(QMouseEvent* event) {
    EndHoldWithoutLeftButton(event);
    const QPoint pos = event->position().toPoint();
    const Target target = Receiver(pos);
    // While a press holds the pointer the cursor stays as it was at the press.
    if (!holding_) UpdateCursorAndHint(target, event->globalPosition().toPoint());
    const PointerHandlers* events = EventsOf(target);
    if (!events || !events->Move) return;
    const QPoint local = LocalPos(target, pos);
    HandleEvent([&] { events->Move(Sender(target), ShiftOf(event), local.x(), local.y()); });
}

void PointerRouter::Release(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    // The target is read before the hold ends, otherwise a release outside the pressed control
    // would go to whatever lies under the pointer.
    const Target target = Receiver(pos);
    if (event->button() == Qt::LeftButton) holding_ = false;
    const PointerHandlers* events = EventsOf(target);
    if (!events) return;
    QObject* sender = Sender(target);
    const QPoint local = LocalPos(target, pos);
    if (event->button() == Qt::LeftButton) {
        // The rectangle starts at 0, 0 in local coordinates, so on a control 80 wide x = 79 is
        // inside and x = 80 is not.
        const bool inside = target.control ? target.control->rect().contains(local)
                                           : window_->rect().contains(local);
        const bool click = clickArmed_ && clickTarget_ == target && inside;
        // Disarmed before the handler runs, so that events arriving while Click has a dialog open
        // find no click pending.
        clickArmed_ = false;
        if (click && events->Click) HandleEvent([&] { events->Click(sender); });
    }
    if (events->Release)
        HandleEvent([&] {
            events->Release(sender, event->button(), ShiftOf(event), local.x(), local.y());
        });
}

void PointerRouter::UpdateCursorAndHint(const Target& target, QPoint globalPos) {
    // A control without a cursor of its own would report the window's, which we change here.
    const bool ownCursor = target.control && target.control->testAttribute(Qt::WA_SetCursor);
    window_->setCursor(ownCursor ? target.control->cursor() : QCursor(Qt::ArrowCursor));
    DrawnControl* hinted =
        target.control && !target.control->Hint.isEmpty() ? target.control : nullptr;
    // Moves within one control do not hide its hint. They restart the pause, so the hint comes
    // after 500 ms of rest, at the last position.
    if (hinted != hintControl_) QToolTip::hideText();
    hintControl_ = hinted;
    if (hinted) {
        hintPos_ = globalPos;
        hintTimer_.start();
    } else {
        hintTimer_.stop();
    }
}

void PointerRouter::ShowHint() {
    // The control may have been destroyed during the pause, which empties the QPointer, or hidden
    // by a handler.
    if (!hintControl_ || hintControl_->isHidden()) return;
    const QRect area(hintControl_->pos(), hintControl_->size());
    // The toolkit gets 5000 ms, well beyond the 2500 ms after which hintExpiry_ hides the text.
    // The area is in window coordinates, and leaving it also ends the tooltip.
    QToolTip::showText(hintPos_, hintControl_->Hint, window_, area, 2 * HintShowTime);
    hintExpiry_.start();
}

void PointerRouter::CancelHint() {
    hintTimer_.stop();
    hintExpiry_.stop();
    hintControl_ = nullptr;
    QToolTip::hideText();
}

// Returns true when the event was routed here and the child must not see it, false when the child
// keeps it.
bool PointerRouter::FromWindowedChild(QWidget* source, QEvent* event) {
    if (event->type() == QEvent::Enter) CancelHint();
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseMove &&
        event->type() != QEvent::MouseButtonRelease && event->type() != QEvent::MouseButtonDblClick)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint pos = source->mapTo(window_, mouse->position().toPoint());
    const bool leftPress = mouse->button() == Qt::LeftButton &&
                           event->type() != QEvent::MouseMove &&
                           event->type() != QEvent::MouseButtonRelease;
    // A left press on the child gives it the whole drag, even outside its rectangle; the release
    // that ends it still goes to the child.
    if (leftPress && !holding_ && Route(pos).windowed) windowedHoldsLeft_ = true;
    if (windowedHoldsLeft_) {
        if (event->type() == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton)
            windowedHoldsLeft_ = false;
        return false;
    }
    // A right press on the child holds nothing, so once that drag leaves the child its moves are
    // routed to what lies under the pointer.
    if (!holding_ && Route(pos).windowed) return false;
    // The toolkit kept the pointer for the list after a press that holds nothing here.
    QMouseEvent routed(event->type(), QPointF(pos), mouse->globalPosition(), mouse->button(),
                       mouse->buttons(), mouse->modifiers(), mouse->pointingDevice());
    // Called directly rather than sent, so the window widget itself never receives this made-up
    // event.
    eventFilter(window_, &routed);
    return true;
}

bool PointerRouter::eventFilter(QObject* watched, QEvent* event) {
    if (watched != window_) return FromWindowedChild(static_cast<QWidget*>(watched), event);
    switch (event->type()) {
        case QEvent::MouseButtonPress:
            Press(static_cast<QMouseEvent*>(event), false);
            return true;
        case QEvent::MouseButtonDblClick:
            Press(static_cast<QMouseEvent*>(event), true);
            return true;
        case QEvent::MouseMove:
            Move(static_cast<QMouseEvent*>(event));
            return true;
        case QEvent::MouseButtonRelease:
            Release(static_cast<QMouseEvent*>(event));
            return true;
        case QEvent::Leave:
            CancelHint();
            return false;
        case QEvent::WindowBlocked:
        case QEvent::WindowDeactivate:
            // The release cannot reach this window any more.
            EndHold();
            return false;
        case QEvent::ToolTip:
            // The toolkit's own tooltip request is swallowed; hints come from ShowHint alone.
            return true;
        default:
            return false;
    }
}

}  // namespace pixaro
