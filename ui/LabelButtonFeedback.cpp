// The label-buttons' colour feedback, Info and Exit.
#include "ui/Dialogs.h"
#include "ui/Unit1.h"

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

void TForm1::SBFirstMouseMove(QObject* Sender, TShiftState, int, int) {
    for (TLabel* button : LabelButtons())
        button->SetFontColor(button == Sender ? clYellow : clWhite);
}

void TForm1::SBFirstMouseDown(QObject* Sender, TMouseButton, TShiftState, int, int) {
    if (auto* button = dynamic_cast<TLabel*>(Sender)) button->SetFontColor(clRed);
}

void TForm1::BackgMouseMove(QObject*, TShiftState, int, int) {
    for (TLabel* button : LabelButtons()) button->SetFontColor(clWhite);
}

void TForm1::SBInfoClick(QObject*) {
    Dialogs().ShowMessage(QStringLiteral("Info"), InfoText, QMessageBox::NoIcon);
}

void TForm1::SBExitClick(QObject*) { close(); }

}  // namespace pixaro
