// The keyboard's way to the label-buttons and to zoom and pan. The list keeps the focus and
// every key it uses: these shortcuts take only keys it leaves alone.
#include <QKeySequence>
#include <QShortcut>

#include "ui/DefaultErrorDialog.h"
#include "ui/MainWindow.h"

namespace pixaro {

void MainWindow::CreateShortcuts() {
    auto bind = [this](const QKeySequence& keys, auto action) {
        auto* shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, [action] { HandleEvent(action); });
        return shortcut;
    };
    bind(Qt::Key_Left, [this] { LeftKey(); });
    bind(Qt::Key_Right, [this] { RightKey(); });
    bind(Qt::Key_Return, [this] { EnterKey(); });
    bind(Qt::Key_Enter, [this] { EnterKey(); });
    bind(Qt::CTRL | Qt::Key_P, [this] { PressLabelButton(ui_.printButton); });
    bind(Qt::CTRL | Qt::Key_S, [this] { PressLabelButton(ui_.copyButton); });
    bind(Qt::Key_F1, [this] { PressLabelButton(ui_.infoButton); });
    bind(QKeySequence::Close, [this] { Exit(); });
    zoomPanKeys_ = {bind(Qt::Key_Up, [this] { UpKey(); }),
                    bind(Qt::Key_Down, [this] { DownKey(); })};
    for (QShortcut* shortcut : zoomPanKeys_) shortcut->setEnabled(false);
}

void MainWindow::PressLabelButton(TextLabel* button) {
    if (button->isVisible() && button->Events.Click) button->Events.Click(button);
}

// In zoom an arrow key shows more of the picture on its side, as a scroll bar would.
void MainWindow::LeftKey() {
    if (zoom_.active)
        PanBy(PanStep, 0);
    else
        PressLabelButton(ui_.previousButton);
}

void MainWindow::RightKey() {
    if (zoom_.active)
        PanBy(-PanStep, 0);
    else
        PressLabelButton(ui_.nextButton);
}

void MainWindow::UpKey() {
    if (zoom_.active) PanBy(0, PanStep);
}

void MainWindow::DownKey() {
    if (zoom_.active) PanBy(0, -PanStep);
}

// Enter stands for the double-click on the preview; with nothing on show there is nothing
// to enlarge.
void MainWindow::EnterKey() {
    if (zoom_.active || !browsing_.PathOnShow().empty()) ToggleZoom();
}

}  // namespace pixaro
