// The prize game's marquee and step, and the order form.
#include "ui/BusyCursor.h"
#include "ui/Editor.h"
#include "ui/Unit1.h"

namespace pixaro {

// One character moves from the front to the end: the invitation runs leftwards.
void TForm1::GewinnTimerTimer(QObject*) {
    const QString caption = Gewinn->Caption();
    Gewinn->SetCaption(caption.mid(1) + caption.left(1));
}

void TForm1::GewinnshapeMouseUp(QObject*, TMouseButton, TShiftState, int, int) {
    const BusyCursor busy;
    const std::string prize = PrizeFile;
    Beschr->SetFontColor(clWhite);
    BildNr->SetCaption(QString::fromStdString(CounterText(0, Numbers.PictureCount)));
    const std::string prizeText = PrizeTextPath(Folder);
    if (FileExists(prizeText)) StartEditor(Folder, prizeText);
    ShowPictureFile(PictureFileAt(prize));
}

// No existence test: the label shows only while the order form existed at the last test.
void TForm1::BestllgClick(QObject*) { StartEditor(Folder, OrderFormPath(Folder)); }

}  // namespace pixaro
