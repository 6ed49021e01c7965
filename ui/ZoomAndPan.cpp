#include "ui/ZoomAndPan.h"

#include <QWidget>
#include <utility>

#include "session/ViewerSession.h"

namespace pixaro {

namespace {

// Where a dragged edge may rest on one axis. A picture larger than the window stays between
// `limit` (negative) and 0; a smaller one only ever rests flush with one edge of the window.
int PanPosition(int candidate, int limit) {
    if (candidate < limit) return limit;
    if (candidate < 0) return candidate;
    return 0;
}

}  // namespace

ZoomAndPan::ZoomAndPan(QWidget& window, PictureView& preview, ViewerSession& session,
                       NormalView showNormalView)
    : window_(window),
      preview_(preview),
      session_(session),
      showNormalView_(std::move(showNormalView)) {}

bool ZoomAndPan::PreviewAtHome() const { return preview_.geometry() == PreviewHome; }

void ZoomAndPan::Toggle() {
    if (PreviewAtHome())
        Enter();
    else
        Leave();
    dragArmed_ = false;
}

// Nothing on show or no longer readable: the session throws before anything here changes, and
// the normal view stays whole.
void ZoomAndPan::Enter() {
    session_.ShowAtNaturalSize();
    const Picture& shown = session_.PictureOnShow();
    preview_.setGeometry(0, 0, shown.Width(), shown.Height());
    showNormalView_(false);
    dragging_ = false;
    active_ = true;
}

void ZoomAndPan::Leave() {
    active_ = false;
    preview_.setGeometry(PreviewHome);
    showNormalView_(true);
    session_.ShowFitted();
}

// The toolkit's double-click brings its further press after the double-click handler: in zoom
// mode just entered, that press only arms, so it never starts a drag from where the preview
// stood before.
void ZoomAndPan::Press(PointerState held, QPoint at) {
    if (!(held.Buttons & Qt::LeftButton) || !active_) return;
    if (!dragArmed_) {
        dragArmed_ = true;
        return;
    }
    dragStart_ = at;
    dragging_ = true;
}

// Panning only moves the control: the picture was drawn once at its natural size.
void ZoomAndPan::Drag(QPoint at) {
    if (PreviewAtHome() || !active_ || !dragging_) return;
    PanBy(at.x() - dragStart_.x(), at.y() - dragStart_.y());
}

void ZoomAndPan::PanBy(int dx, int dy) {
    preview_.move(PanPosition(preview_.x() + dx, window_.width() - preview_.width()), preview_.y());
    preview_.move(preview_.x(),
                  PanPosition(preview_.y() + dy, window_.height() - preview_.height()));
}

void ZoomAndPan::EndDrag() { dragging_ = false; }

}  // namespace pixaro
