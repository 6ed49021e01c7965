// Zoom and pan: a double-click on the preview shows the picture at its natural size over the
// whole window, where a left drag moves it; a second double-click brings the normal view back.
#include <QShortcut>

#include "base/Error.h"
#include "ui/Unit1.h"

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

bool TForm1::PreviewAtHome() const { return Bild->geometry() == HomeGeometry; }

std::array<QWidget*, 12> TForm1::ZoomHiddenControls() const {
    return {Backg,   SBFirst, SBPrev, SBNext,  SBLast, SBInfo,
            SBPrint, SBCopy,  SBExit, Auswahl, BildNr, Beschr};
}

void TForm1::BildDblClick(QObject*) {
    Bild->ClearPicture();
    if (PreviewAtHome())
        EnterZoomMode();
    else
        LeaveZoomMode();
    DragArmed = false;
}

void TForm1::EnterZoomMode() {
    const Picture& held = Bildorg->Picture();
    Bild->setGeometry(0, 0, held.Width(), held.Height());
    try {
        LadeBild(PictureFileAt(CurrentFile));
    } catch (...) {
        // Nothing on show or no longer readable: the normal view stays whole, and the error is
        // reported as any other.
        Bild->setGeometry(HomeGeometry);
        throw;
    }
    for (QWidget* control : ZoomHiddenControls()) control->hide();
    Bestllg->setVisible(false);
    if (!PrizeFile.empty()) {
        GewinnTimer->stop();
        Gewinnshape->hide();
        Gewinn->hide();
    }
    Dragging = false;
    ZoomActive = true;
    for (QShortcut* shortcut : zoomPanKeys_) shortcut->setEnabled(true);
}

void TForm1::LeaveZoomMode() {
    ZoomActive = false;
    for (QShortcut* shortcut : zoomPanKeys_) shortcut->setEnabled(false);
    Bild->setGeometry(HomeGeometry);
    for (QWidget* control : ZoomHiddenControls()) control->show();
    // Tested afresh: the order form may have come or gone while zoomed.
    Bestllg->setVisible(FileExists(OrderFormPath(Folder)));
    if (!PrizeFile.empty()) {
        Gewinnshape->show();
        Gewinn->show();
        GewinnTimer->start();
    }
    LadeBild(PictureFileAt(CurrentFile));
}

// The toolkit's double-click brings its further press after the double-click handler: in zoom
// mode just entered, that press only arms, so it never starts a drag from where the preview
// stood before.
void TForm1::BildMouseDown(QObject*, TMouseButton, TShiftState Shift, int X, int Y) {
    if (!(Shift.Buttons & Qt::LeftButton) || !ZoomActive) return;
    if (!DragArmed) {
        DragArmed = true;
        return;
    }
    DragStartX = X;
    DragStartY = Y;
    Dragging = true;
}

// Panning only moves the control: the picture was drawn once at its natural size.
void TForm1::BildMouseMove(QObject*, TShiftState, int X, int Y) {
    if (PreviewAtHome() || !ZoomActive || !Dragging) return;
    PanBy(X - DragStartX, Y - DragStartY);
}

void TForm1::PanBy(int dx, int dy) {
    Bild->move(PanPosition(Bild->x() + dx, width() - Bild->width()), Bild->y());
    Bild->move(Bild->x(), PanPosition(Bild->y() + dy, height() - Bild->height()));
}

void TForm1::BildMouseUp(QObject*, TMouseButton, TShiftState, int, int) { Dragging = false; }

}  // namespace pixaro
