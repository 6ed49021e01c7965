#pragma once

#include <QApplication>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "UiFixture.h"

namespace pixaro::test {

// A started main window over a content folder; its message boxes are recorded.
struct StartedWindow {
    explicit StartedWindow(const ContentFolder& content) : windows(content), form(*windows.main) {
        form.ShowMainWindow();
    }
    RecordedDialogs dialogs;
    Windows windows;
    MainWindow& form;
};

// Left clicks on the label-buttons Copy and Print, through the window's pointer routing.
inline void ClickCopy(MainWindow& form) {
    Click(&form, form.Parts().copyButton->geometry().center());
}
inline void ClickPrint(MainWindow& form) {
    Click(&form, form.Parts().printButton->geometry().center());
}

// Works the next modal dialog as a user would, once it is open; until then it waits.
class DialogUser {
  public:
    explicit DialogUser(std::function<void(QWidget*)> work) : work_(std::move(work)) {
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (!dialog || !dialog->isVisible()) return;
            poll_.stop();
            came_ = true;
            work_(dialog);
        });
        poll_.start(10);
    }
    bool DialogCame() const { return came_; }

  private:
    std::function<void(QWidget*)> work_;
    QTimer poll_;
    bool came_ = false;
};

}  // namespace pixaro::test
