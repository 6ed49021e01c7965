#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QTimer>

#include "ui/Controls.h"

class QMouseEvent;
class QWidget;

namespace pixaro {

// Routes the pointer events of one window to its controls:
// 1. a left press holds the pointer for the pressed control (or the window) until the left
//    button is released, or is found no longer down (a move or press without it, the window
//    blocked by a modal dialog or deactivated); right and middle presses hold nothing;
// 2. otherwise a visible windowed child (the list box) under the pointer takes the event;
// 3. otherwise the last-created visible drawn control whose rectangle holds the pointer;
// 4. otherwise the window itself.
// A click is a left press on a control and a left release inside it; the press that comes
// with a double-click is no click. The router also shows the cursor and the hint of the
// control under the pointer.
class PointerRouter : public QObject {
  public:
    explicit PointerRouter(QWidget* window);
    // The window's own handlers (rule 4).
    PointerHandlers WindowEvents;
    // The control that takes an event at `pos` (window coordinates) by rules 2 and 3:
    // nullptr for the window itself and for a windowed child.
    DrawnControl* ControlAt(QPoint pos) const;
    // A windowed child's events arrive at `eventSource` (a list's viewport). The toolkit holds
    // the pointer there for any button; the router takes back what only a left press may hold.
    void AddWindowedChild(QWidget* eventSource);
    static constexpr int HintPause = 500;
    static constexpr int HintShowTime = 2500;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct Target {
        DrawnControl* control = nullptr;  // nullptr: the window
        bool windowed = false;            // a windowed child took it
        bool operator==(const Target&) const = default;
    };
    Target Route(QPoint pos) const;
    Target Receiver(QPoint pos) const;
    QObject* Sender(const Target& target) const;
    const PointerHandlers* EventsOf(const Target& target) const;
    QPoint LocalPos(const Target& target, QPoint pos) const;
    void EndHold();
    void EndHoldWithoutLeftButton(const QMouseEvent* event);
    void Press(QMouseEvent* event, bool doubleClick);
    void Move(QMouseEvent* event);
    void Release(QMouseEvent* event);
    bool FromWindowedChild(QWidget* source, QEvent* event);
    void CancelHint();
    void UpdateCursorAndHint(const Target& target, QPoint globalPos);
    void ShowHint();

    QWidget* window_;
    bool holding_ = false;
    Target held_;
    bool clickArmed_ = false;
    Target clickTarget_;
    QPointer<DrawnControl> hintControl_;
    QPoint hintPos_;
    QTimer hintTimer_;
    QTimer hintExpiry_;
    bool windowedHoldsLeft_ = false;
};

}  // namespace pixaro
