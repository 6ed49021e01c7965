// Zoom and pan: a double-click on the preview shows the picture at its natural size over the
// whole window, where a left drag moves it; a second double-click brings the normal view back.
#include <QShortcut>

#include "base/Error.h"
#include "ui/MainWindow.h"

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

bool MainWindow::PreviewAtHome() const { return ui_.preview->geometry() == PreviewHome; }

std::array<QWidget*, 12> MainWindow::ZoomHiddenControls() const {
    return {ui_.background, ui_.firstButton, ui_.previousButton, ui_.nextButton,
            ui_.lastButton, ui_.infoButton,  ui_.printButton,    ui_.copyButton,
            ui_.exitButton, ui_.pictureList, ui_.counterLabel,   ui_.captionLabel};
}

void MainWindow::ToggleZoom() {
    ui_.preview->ClearPicture();
    if (PreviewAtHome())
        EnterZoomMode();
    else
        LeaveZoomMode();
    zoom_.dragArmed = false;
}

void MainWindow::EnterZoomMode() {
    const Picture& held = ui_.pictureHolder->Picture();
    ui_.preview->setGeometry(0, 0, held.Width(), held.Height());
    try {
        LoadPicture(PictureFileAt(browsing_.PathOnShow()));
    } catch (...) {
        // Nothing on show or no longer readable: the normal view stays whole, and the error is
        // reported as any other.
        ui_.preview->setGeometry(PreviewHome);
        throw;
    }
    for (QWidget* control : ZoomHiddenControls()) control->hide();
    ui_.orderFormLink->setVisible(false);
    if (browsing_.HasPrize()) {
        ui_.marqueeTimer->stop();
        ui_.prizeArea->hide();
        ui_.prizeMarquee->hide();
    }
    zoom_.dragging = false;
    zoom_.active = true;
    for (QShortcut* shortcut : zoomPanKeys_) shortcut->setEnabled(true);
}

void MainWindow::LeaveZoomMode() {
    zoom_.active = false;
    for (QShortcut* shortcut : zoomPanKeys_) shortcut->setEnabled(false);
    ui_.preview->setGeometry(PreviewHome);
    for (QWidget* control : ZoomHiddenControls()) control->show();
    // Tested afresh: the order form may have come or gone while zoomed.
    ui_.orderFormLink->setVisible(FileExists(OrderFormPath(browsing_.Folder())));
    if (browsing_.HasPrize()) {
        ui_.prizeArea->show();
        ui_.prizeMarquee->show();
        ui_.marqueeTimer->start();
    }
    LoadPicture(PictureFileAt(browsing_.PathOnShow()));
}

// The toolkit's double-click brings its further press after the double-click handler: in zoom
// mode just entered, that press only arms, so it never starts a drag from where the preview
// stood before.
void MainWindow::PressPreview(PointerState held, QPoint at) {
    if (!(held.Buttons & Qt::LeftButton) || !zoom_.active) return;
    if (!zoom_.dragArmed) {
        zoom_.dragArmed = true;
        return;
    }
    zoom_.dragStart = at;
    zoom_.dragging = true;
}

// Panning only moves the control: the picture was drawn once at its natural size.
void MainWindow::DragPreview(QPoint at) {
    if (PreviewAtHome() || !zoom_.active || !zoom_.dragging) return;
    PanBy(at.x() - zoom_.dragStart.x(), at.y() - zoom_.dragStart.y());
}

void MainWindow::PanBy(int dx, int dy) {
    PictureView& preview = *ui_.preview;
    preview.move(PanPosition(preview.x() + dx, width() - preview.width()), preview.y());
    preview.move(preview.x(), PanPosition(preview.y() + dy, height() - preview.height()));
}

void MainWindow::EndDrag() { zoom_.dragging = false; }

}  // namespace pixaro
