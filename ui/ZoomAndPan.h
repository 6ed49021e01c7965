#pragma once

#include <QPoint>
#include <QRect>
#include <functional>

#include "catalogue/WindowDesign.h"
#include "ui/Controls.h"

class QWidget;

namespace pixaro {

class ViewerSession;

// Zoom and pan: a double-click on the preview shows the picture at its natural size over the
// whole window, where a left drag moves it; a second double-click brings the normal view back.
class ZoomAndPan {
  public:
    // Hides the normal view's controls on entering zoom (false) and shows them on leaving.
    using NormalView = std::function<void(bool shown)>;

    ZoomAndPan(QWidget& window, PictureView& preview, ViewerSession& session,
               NormalView showNormalView);

    // Between the fitted preview and the picture at natural size over the whole window.
    void Toggle();
    // Moves the zoomed picture by the same clamp as a drag.
    void PanBy(int dx, int dy);
    void Press(PointerState held, QPoint at);
    void Drag(QPoint at);
    void EndDrag();

    bool Active() const { return active_; }
    bool Dragging() const { return dragging_; }
    bool DragArmed() const { return dragArmed_; }
    QPoint DragStart() const { return dragStart_; }
    // The preview at its normal place and size; being there decides which way a double-click goes.
    bool PreviewAtHome() const;

    static constexpr QRect PreviewHome{design::Preview.Left, design::Preview.Top,
                                       design::Preview.Width, design::Preview.Height};

  private:
    void Enter();
    void Leave();

    QWidget& window_;
    PictureView& preview_;
    ViewerSession& session_;
    NormalView showNormalView_;
    bool active_ = false;
    bool dragging_ = false;
    // The press that comes with the double-click only arms the drag.
    bool dragArmed_ = false;
    QPoint dragStart_;
};

}  // namespace pixaro
