#pragma once

#include <QMouseEvent>
#include <QPointingDevice>
#include <QtTest>
#include <map>
#include <memory>

#include "harness/AnsweringDialogs.h"
#include "harness/ContentFixture.h"
#include "session/StartUpPictures.h"
#include "ui/Dialogs.h"
#include "ui/MainWindow.h"
#include "ui/SplashWindow.h"

namespace pixaro::test {

// The program's dialogs answered and recorded for as long as the fixture lives.
class RecordedDialogs : public AnsweringDialogs {
  public:
    RecordedDialogs() { SetDialogs(this); }
    ~RecordedDialogs() override { SetDialogs(nullptr); }
};

// Both windows in the program's creation order, the splash window handed to the main one, and
// the first pictures drawn at start-up as the program draws them.
struct Windows {
    explicit Windows(const ContentFolder& content)
        : startUp(std::make_unique<StartUpPictures>(content.Folder())),
          main(std::make_unique<MainWindow>(content.Folder(), startUp.get())),
          splash(std::make_unique<SplashWindow>()) {
        main->UseSplashWindow(*splash);
    }
    ~Windows() {
        splash.reset();
        main.reset();
    }
    std::unique_ptr<StartUpPictures> startUp;
    std::unique_ptr<MainWindow> main;
    std::unique_ptr<SplashWindow> splash;
};

// A started main window over a content folder; its message boxes are recorded.
struct StartedWindow {
    explicit StartedWindow(const ContentFolder& content) : windows(content), form(*windows.main) {
        form.ShowMainWindow();
    }
    RecordedDialogs dialogs;
    Windows windows;
    MainWindow& form;
};

// A pointer event at a window position, delivered to `target` (a window or a list viewport).
inline void SendMouse(QWidget* target, QEvent::Type type, QPoint pos, Qt::MouseButton button,
                      Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(pos), QPointF(target->mapToGlobal(pos)), button, held,
                      Qt::NoModifier, QPointingDevice::primaryPointingDevice());
    QApplication::sendEvent(target, &event);
}

inline void Click(QWidget* window, QPoint pos) {
    SendMouse(window, QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton);
    SendMouse(window, QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton);
}

// A left click on a navigation label-button ("<<", "<", ">", ">>"), through the window's routing.
inline void Press(MainWindow& form, const QString& label) {
    const std::map<QString, QPoint> places{
        {"<<", {30, 275}}, {"<", {100, 275}}, {">", {160, 275}}, {">>", {230, 275}}};
    Click(&form, places.at(label));
}

// The preview's pixels as drawn.
inline QImage Preview(MainWindow& form) {
    return form.Parts().preview->Canvas().convertToFormat(QImage::Format_RGB32);
}

}  // namespace pixaro::test
