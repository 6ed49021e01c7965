#include "ui/Unit2.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>
#include <algorithm>

#include "ui/DefaultErrorDialog.h"

namespace pixaro {

TForm2* Form2 = nullptr;

namespace {

constexpr int SplashWidth = 320;
constexpr int SplashHeight = 240;
constexpr int SplashTime = 3000;

}  // namespace

TForm2::TForm2(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      Backgr(new TImage(this, false)),
      SplashTimer(new QTimer(this)),
      router_(new PointerRouter(this)) {
    setFixedSize(SplashWidth, SplashHeight);
    setModal(true);
    QPalette face = palette();
    face.setColor(QPalette::Window, QApplication::palette().color(QPalette::Button));
    setPalette(face);
    setAutoFillBackground(true);
    setCursor(Qt::PointingHandCursor);

    Backgr->setGeometry(0, 0, SplashWidth, SplashHeight);
    Backgr->setCursor(Qt::PointingHandCursor);
    Backgr->Events.OnClick = [this](QObject* sender) { FormClick(sender); };
    router_->WindowEvents.OnClick = [this](QObject* sender) { FormClick(sender); };

    SplashTimer->setInterval(SplashTime);
    SplashTimer->setTimerType(Qt::PreciseTimer);
    connect(SplashTimer, &QTimer::timeout, this,
            [this] { HandleEvent([this] { FormClick(SplashTimer); }); });
    if (!Form2) Form2 = this;
}

TForm2::~TForm2() {
    if (Form2 == this) Form2 = nullptr;
}

void TForm2::FormShow(QObject*) { SplashTimer->start(); }

void TForm2::FormClick(QObject*) {
    SplashTimer->stop();
    reject();
}

int TForm2::ShowModal() {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    move(screen.x() + std::max(0, (screen.width() - SplashWidth) / 2),
         screen.y() + std::max(0, (screen.height() - SplashHeight) / 2));
    return exec();
}

void TForm2::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) HandleEvent([this] { FormShow(this); });
}

}  // namespace pixaro
