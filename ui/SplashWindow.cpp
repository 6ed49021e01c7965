#include "ui/SplashWindow.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>
#include <algorithm>

#include "catalogue/WindowDesign.h"
#include "ui/DefaultErrorDialog.h"

namespace pixaro {

namespace {

using design::SplashHeight;
using design::SplashWidth;

}  // namespace

SplashWindow::SplashWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      ui_{new PictureView(this, false), new QTimer(this)},
      router_(new PointerRouter(this)) {
    setFixedSize(SplashWidth, SplashHeight);
    setModal(true);
    QPalette face = palette();
    face.setColor(QPalette::Window, QApplication::palette().color(QPalette::Button));
    setPalette(face);
    setAutoFillBackground(true);
    setCursor(Qt::PointingHandCursor);

    ui_.picture->setGeometry(0, 0, SplashWidth, SplashHeight);
    ui_.picture->setCursor(Qt::PointingHandCursor);
    ui_.picture->Events.Click = [this](QObject*) { Dismiss(); };
    router_->WindowEvents.Click = [this](QObject*) { Dismiss(); };

    ui_.closeTimer->setInterval(design::SplashTimeMs);
    ui_.closeTimer->setTimerType(Qt::PreciseTimer);
    connect(ui_.closeTimer, &QTimer::timeout, this, [this] { HandleEvent([this] { Dismiss(); }); });
}

void SplashWindow::LoadPicture(const PictureFile& file) { ui_.picture->LoadFromFile(file); }

void SplashWindow::Dismiss() {
    // The timer repeats, so it is stopped here and does not fire again on a closed window.
    ui_.closeTimer->stop();
    reject();
}

// Centred where the desktop lets a window place itself (X11). On Wayland the compositor alone
// places windows, and the splash comes before the main window it could be a child of.
int SplashWindow::RunModal() {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // On a 1920 x 1080 screen at the origin this gives (800, 420). A screen smaller than the
    // window gives offset 0, keeping the top left corner visible.
    move(screen.x() + std::max(0, (screen.width() - SplashWidth) / 2),
         screen.y() + std::max(0, (screen.height() - SplashHeight) / 2));
    return exec();
}

// The three seconds count from the window's own showing, not from a return to it.
void SplashWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) HandleEvent([this] { ui_.closeTimer->start(); });
}

}  // namespace pixaro
