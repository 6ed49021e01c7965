// The keyboard's way to the label-buttons and to zoom and pan. The list keeps the focus and
// every key it uses: these shortcuts take only keys it leaves alone.
#include <QKeySequence>
#include <QShortcut>

#include "ui/DefaultErrorDialog.h"
#include "ui/Unit1.h"

namespace pixaro {

void TForm1::CreateShortcuts() {
    auto bind = [this](const QKeySequence& keys, auto action) {
        auto* shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, [action] { HandleEvent(action); });
        return shortcut;
    };
    bind(Qt::Key_Left, [this] { FormKeyLeft(); });
    bind(Qt::Key_Right, [this] { FormKeyRight(); });
    bind(Qt::Key_Return, [this] { FormKeyEnter(); });
    bind(Qt::Key_Enter, [this] { FormKeyEnter(); });
    bind(Qt::CTRL | Qt::Key_P, [this] { PressLabelButton(SBPrint); });
    bind(Qt::CTRL | Qt::Key_S, [this] { PressLabelButton(SBCopy); });
    bind(Qt::Key_F1, [this] { PressLabelButton(SBInfo); });
    bind(QKeySequence::Close, [this] { SBExitClick(this); });
    zoomPanKeys_ = {bind(Qt::Key_Up, [this] { FormKeyUp(); }),
                    bind(Qt::Key_Down, [this] { FormKeyDown(); })};
    for (QShortcut* shortcut : zoomPanKeys_) shortcut->setEnabled(false);
}

void TForm1::PressLabelButton(TLabel* button) {
    if (button->isVisible() && button->Events.OnClick) button->Events.OnClick(button);
}

// In zoom an arrow key shows more of the picture on its side, as a scroll bar would.
void TForm1::FormKeyLeft() {
    if (ZoomActive)
        PanBy(PanStep, 0);
    else
        PressLabelButton(SBPrev);
}

void TForm1::FormKeyRight() {
    if (ZoomActive)
        PanBy(-PanStep, 0);
    else
        PressLabelButton(SBNext);
}

void TForm1::FormKeyUp() {
    if (ZoomActive) PanBy(0, PanStep);
}

void TForm1::FormKeyDown() {
    if (ZoomActive) PanBy(0, -PanStep);
}

// Enter stands for the double-click on the preview; with nothing on show there is nothing
// to enlarge.
void TForm1::FormKeyEnter() {
    if (ZoomActive || !CurrentFile.empty()) BildDblClick(Bild);
}

}  // namespace pixaro
