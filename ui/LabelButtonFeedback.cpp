// The label-buttons' colour feedback, Info and Exit.
#include "catalogue/WindowDesign.h"
#include "ui/Dialogs.h"
#include "ui/MainWindow.h"

namespace pixaro {

namespace {

// One line a paragraph, each ended by a carriage return but the last.
QString InfoText() {
    QString text;
    for (std::string_view line : design::InfoLines) {
        if (!text.isEmpty()) text += QLatin1Char('\r');
        text += QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
    }
    return text;
}

}  // namespace

void MainWindow::HighlightButton(QObject* button) {
    for (TextLabel* each : LabelButtons())
        each->SetFontColor(each == button ? TextYellow : TextWhite);
}

void MainWindow::MarkPressed(QObject* button) {
    if (auto* label = dynamic_cast<TextLabel*>(button)) label->SetFontColor(TextRed);
}

void MainWindow::ResetButtonColours() {
    for (TextLabel* button : LabelButtons()) button->SetFontColor(TextWhite);
}

void MainWindow::ShowInfo() {
    Dialogs().ShowMessage(QString::fromUtf8(design::InfoCaption.data()), InfoText(),
                          QMessageBox::NoIcon);
}

void MainWindow::Exit() { close(); }

}  // namespace pixaro
