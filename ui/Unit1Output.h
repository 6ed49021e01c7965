#pragma once

#include <QObject>
#include <functional>
#include <optional>
#include <string>

#include "output/CopyPicture.h"
#include "output/OutputDialogs.h"
#include "output/PrintPicture.h"

class QPrinter;
class QWidget;

namespace pixaro {

// The main window's save-picture dialog "Kopieren nach". Execute shows the real dialog modal
// to the window; a test sets Answer to answer in the user's place.
class TSavePictureDialog : public QObject {
  public:
    explicit TSavePictureDialog(QWidget* owner);
    // The full path chosen, nothing when the user cancels.
    std::optional<std::string> Execute(const CopyDialogSetup& setup);
    std::function<std::optional<std::string>(const CopyDialogSetup&)> Answer;
    // Where the dialog opens: the pictures folder at first, then the folder last chosen.
    std::string InitialDir;

  private:
    QWidget* owner_;
};

// The main window's print dialog, on the printer it is given; Answer as above.
class TPrintDialog : public QObject {
  public:
    explicit TPrintDialog(QWidget* owner);
    // True when the user confirms; the printer then carries the choice.
    bool Execute(QPrinter& printer);
    std::function<bool(QPrinter&)> Answer;

  private:
    QWidget* owner_;
};

// How copy and print talk to the user in the main window: its two dialogs and the program's
// plain message boxes. It keeps the printer of the program's run.
class WindowOutput : public OutputDialogs {
  public:
    WindowOutput(TSavePictureDialog& copyPicture, TPrintDialog& printDialog);
    std::optional<std::string> AskCopyTarget(const CopyDialogSetup& setup) override;
    bool ChoosePrinter(QPrinter& printer) override;
    void ShowMessage(const std::string& text, const std::string& caption) override;
    PicturePrinting& Printing() { return printing_; }

  private:
    TSavePictureDialog& copyPicture_;
    TPrintDialog& printDialog_;
    PicturePrinting printing_{*this};
};

}  // namespace pixaro
