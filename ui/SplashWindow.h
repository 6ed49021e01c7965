#pragma once

#include <QDialog>
#include <QTimer>

#include "ui/Controls.h"
#include "ui/PointerRouter.h"

namespace pixaro {

// The splash window: borderless, 320 x 240, closed by a left click or after three seconds.
class TForm2 : public QDialog {
  public:
    explicit TForm2(QWidget* parent = nullptr);
    ~TForm2() override;

    TImage* Backgr;
    QTimer* SplashTimer;

    void FormShow(QObject* Sender);
    void FormClick(QObject* Sender);

    // Shows the window modally, centred on the screen; returns once it has closed.
    int ShowModal();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    PointerRouter* router_;
};

// The one splash window of the program, created right after the main window.
extern TForm2* Form2;

}  // namespace pixaro
