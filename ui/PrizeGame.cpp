// The prize game's marquee and step, and the order form.
#include "ui/BusyCursor.h"
#include "ui/Editor.h"
#include "ui/MainWindow.h"

namespace pixaro {

// One character moves from the front to the end: the invitation runs leftwards.
void MainWindow::TurnMarquee() {
    const QString caption = ui_.prizeMarquee->Caption();
    ui_.prizeMarquee->SetCaption(caption.mid(1) + caption.left(1));
}

// The current number stays: ">" goes on from the picture shown before the game.
void MainWindow::PlayPrizeGame() {
    const BusyCursor busy;
    ui_.captionLabel->SetFontColor(TextWhite);
    ui_.counterLabel->SetCaption(QString::fromStdString(browsing_.PrizeCounter()));
    const std::string& folder = browsing_.Folder();
    const std::string prizeText = PrizeTextPath(folder);
    if (FileExists(prizeText)) StartEditor(folder, prizeText);
    ShowPicture(browsing_.PrizePicture());
}

// No existence test: the label shows only while the order form existed at the last test.
void MainWindow::OpenOrderForm() {
    StartEditor(browsing_.Folder(), OrderFormPath(browsing_.Folder()));
}

}  // namespace pixaro
