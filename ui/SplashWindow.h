#pragma once

#include <QDialog>
#include <QTimer>

#include "ui/Controls.h"
#include "ui/PointerRouter.h"

namespace pixaro {

// The splash window: borderless, 320 x 240, closed by a left click or after three seconds.
class SplashWindow : public QDialog {
  public:
    explicit SplashWindow(QWidget* parent = nullptr);

    // Replaces the splash picture; on failure the error passes on and nothing changes.
    void LoadPicture(const PictureFile& file);
    // Shows the window modally, centred on the screen; returns once it has closed.
    int RunModal();
    // Closes the window and stops its timer, as a click or the timer does.
    void Dismiss();

    // For looking at the window from outside.
    struct Widgets {
        PictureView* picture = nullptr;
        QTimer* closeTimer = nullptr;
    };
    const Widgets& Parts() const { return ui_; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    Widgets ui_;
    PointerRouter* router_;
};

}  // namespace pixaro
