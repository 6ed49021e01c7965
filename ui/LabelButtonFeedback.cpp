// The label-buttons' colour feedback, Info and Exit.
#include "ui/Dialogs.h"
#include "ui/MainWindow.h"

namespace pixaro {

namespace {

const QString InfoText = QStringLiteral(
    "Sie können mit den Buttons '<' und '>' jeweils ein Bild vor bzw. zurück blättern.\r"
    "Durch einen Doppelklick auf die 'Bildvorschau' können Sie das gewählte Bild in "
    "Originalgröße betrachten.\r"
    "Bei gedrückter Maustaste läßt es sich dann so verschieben, daß auch Bereiche des Bildes "
    "außerhalb des Anzeigefeldesbetrachtet werden können.\r"
    "Ein erneuter Doppelklick verkleinert das Bild wieder.");

}  // namespace

// Every button is set on each move, so the one the pointer has just left turns white in the same
// pass. A sender that is no label-button turns them all white.
void MainWindow::HighlightButton(QObject* button) {
    for (TextLabel* each : LabelButtons())
        each->SetFontColor(each == button ? TextYellow : TextWhite);
}

// The cast gives null for a sender that is no TextLabel, which is then ignored. The red lasts
// until the next highlight or reset.
void MainWindow::MarkPressed(QObject* button) {
    if (auto* label = dynamic_cast<TextLabel*>(button)) label->SetFontColor(TextRed);
}

void MainWindow::ResetButtonColours() {
    for (TextLabel* button : LabelButtons()) button->SetFontColor(TextWhite);
}

void MainWindow::ShowInfo() {
    Dialogs().ShowMessage(QStringLiteral("Info"), InfoText, QMessageBox::NoIcon);
}

// Goes through the window's close event, as the title bar's button does.
void MainWindow::Exit() { close(); }

}  // namespace pixaro
