/*
 * Connects the window's copy and print buttons to the code that does the work. A click passes the
 * current file on; questions come back through WindowOutput, which forwards them to the two dialog
 * objects, and each of these asks its Answer function if set, else the real dialog.
 */
#include "ui/Unit1Output.h"

#include <QWidget>

#include "ui/Dialogs.h"
#include "ui/Unit1.h"

namespace pixaro {

TSavePictureDialog::TSavePictureDialog(QWidget* owner)
    : QObject(owner), InitialDir(PicturesFolder()), owner_(owner) {}

std::optional<std::string> TSavePictureDialog::Execute(const CopyDialogSetup& setup) {
    std::optional<std::string> chosen =
        Answer ? Answer(setup) : QtOutputDialogs(owner_, InitialDir).AskCopyTarget(setup);
    // A cancel keeps the old folder; a choice, even one from Answer, moves it for the next call.
    if (chosen) InitialDir = FolderOf(*chosen);
    return chosen;
}

TPrintDialog::TPrintDialog(QWidget* owner) : QObject(owner), owner_(owner) {}

bool TPrintDialog::Execute(QPrinter& printer) {
    if (Answer) return Answer(printer);
    return QtOutputDialogs(owner_).ChoosePrinter(printer);
}

// Holds references only, so both dialogs must outlive this object.
WindowOutput::WindowOutput(TSavePictureDialog& copyPicture, TPrintDialog& printDialog)
    : copyPicture_(copyPicture), printDialog_(printDialog) {}

std::optional<std::string> WindowOutput::AskCopyTarget(const CopyDialogSetup& setup) {
    return copyPicture_.Execute(setup);
}

bool WindowOutput::ChoosePrinter(QPrinter& printer) { return printDialog_.Execute(printer); }

void WindowOutput::ShowMessage(const std::string& text, const std::string& caption) {
    Dialogs().Show(QString::fromStdString(caption), QString::fromStdString(text),
                   QMessageBox::NoIcon);
}

void TForm1::SBCopyClick(QObject*) { CopyShownPicture(CurrentFile, *output_); }

// Printing also gets the picture Bildorg already holds; copying gets the path alone.
void TForm1::SBPrintClick(QObject*) {
    output_->Printing().PrintShownPicture(CurrentFile, Bildorg->Picture().graphic());
}

}  // namespace pixaro
