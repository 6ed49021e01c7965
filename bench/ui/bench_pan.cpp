// One pan step (a pointer move during a drag in zoom mode) on a 24-megapixel picture, against
// one fitted redraw of the same decoded picture into the preview. Target: ratio < 0.05.
// Also shown: the step together with the window's repaint it causes, and a redraw of the
// picture at its natural size, which is what panning would cost if it drew the picture.
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPointingDevice>

#include "BenchFolder.h"
#include "catalogue/FitRect.h"
#include "ui/Fonts.h"
#include "ui/MainWindow.h"
#include "ui/SplashWindow.h"

using namespace pixaro;
using namespace pixaro::bench;

namespace {

void Send(QWidget* window, QEvent::Type type, QPoint pos, Qt::MouseButton button,
          Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(pos), QPointF(window->mapToGlobal(pos)), button, held,
                      Qt::NoModifier, QPointingDevice::primaryPointingDevice());
    QApplication::sendEvent(window, &event);
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    InstallFontSubstitutions();
    QTemporaryDir root;
    QDir(root.path()).mkpath("Bilder");
    if (!Scene(6000, 4000).save(root.filePath("Bilder/1.JPG"), "JPG", 90)) return 2;

    MainWindow form(root.path().toStdString() + "/");
    SplashWindow splash;
    form.UseSplashWindow(splash);
    form.ShowMainWindow();
    QCoreApplication::processEvents();
    const Picture& held = form.Session().PictureOnShow();
    if (held.Width() != 6000) return 2;

    // Baseline: the picture already decoded, stretched into the preview's box once.
    const FitRectangle fit = FitRect(6000, 4000, 338, 456, Placement::Centred);
    const QRect box(QPoint(fit.Left, fit.Top), QSize(fit.Right - fit.Left, fit.Bottom - fit.Top));
    auto redraw = [&](QSize size, QRect target) {
        std::vector<double> times;
        for (int round = 0; round < 7; ++round)
            times.push_back(Milliseconds([&] {
                QImage surface(size, QImage::Format_RGB32);
                surface.fill(Qt::white);
                QPainter painter(&surface);
                held.graphic()->Draw(painter, target);
            }));
        return Median(times);
    };
    const double fitted = redraw({338, 456}, box);
    const double natural = redraw({6000, 4000}, QRect(0, 0, 6000, 4000));

    // Into zoom mode by the toolkit's double-click, then one drag.
    const QPoint onPreview(400, 200);
    Send(&form, QEvent::MouseButtonPress, onPreview, Qt::LeftButton, Qt::LeftButton);
    Send(&form, QEvent::MouseButtonRelease, onPreview, Qt::LeftButton, Qt::NoButton);
    Send(&form, QEvent::MouseButtonDblClick, onPreview, Qt::LeftButton, Qt::LeftButton);
    Send(&form, QEvent::MouseButtonRelease, onPreview, Qt::LeftButton, Qt::NoButton);
    if (!form.Zoom().Active() || form.Parts().preview->width() != 6000) return 2;
    form.repaint();
    Send(&form, QEvent::MouseButtonPress, {600, 440}, Qt::LeftButton, Qt::LeftButton);
    std::vector<double> steps;
    std::vector<double> repainted;
    for (int step = 1; step <= 200; ++step) {
        const QPoint to(600 - step * 2, 440 - step);
        steps.push_back(Milliseconds(
            [&] { Send(&form, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton); }));
        repainted.push_back(Milliseconds([&] { form.repaint(); }) + steps.back());
    }
    Send(&form, QEvent::MouseButtonRelease, {200, 240}, Qt::LeftButton, Qt::NoButton);
    if (form.Parts().preview->pos() != QPoint(-400, -200)) return 2;

    const double pan = Median(steps);
    std::printf(
        "pan step with the window's repaint: %.3f ms, ratio to the fitted redraw %.3f, "
        "to a redraw at natural size (%.1f ms) %.4f\n",
        Median(repainted), Median(repainted) / fitted, natural, Median(repainted) / natural);
    return Report("pan step (24 MP picture)", pan, "fitted redraw", fitted, 0.05 * fitted,
                  "< 0.05");
}
