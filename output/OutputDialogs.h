#pragma once

#include <memory>
#include <optional>
#include <string>

class QFileDialog;
class QPrinter;
class QPrintDialog;
class QWidget;

namespace pixaro {

struct CopyDialogSetup;

// The modal parts of copy and print, so that tests can answer them.
class OutputDialogs {
  public:
    virtual ~OutputDialogs() = default;
    // The path chosen in the copy dialog; empty when the user cancels.
    virtual std::optional<std::string> AskCopyTarget(const CopyDialogSetup& setup) = 0;
    // Lets the user choose printer and settings on `printer`; false when cancelled.
    virtual bool ChoosePrinter(QPrinter& printer) = 0;
    // A plain message box: the text, the caption, an OK button and no icon.
    virtual void ShowMessage(const std::string& text, const std::string& caption) = 0;
};

// The real dialogs, modal to `parent`.
class QtOutputDialogs : public OutputDialogs {
  public:
    explicit QtOutputDialogs(QWidget* parent) : parent_(parent) {}
    std::optional<std::string> AskCopyTarget(const CopyDialogSetup& setup) override;
    bool ChoosePrinter(QPrinter& printer) override;
    void ShowMessage(const std::string& text, const std::string& caption) override;

  private:
    QWidget* parent_;
};

// The copy dialog "Kopieren nach": a save dialog offering only the picture's own type, with
// the file name preset, no overwrite question, no folder check, and a preview pane showing
// the picture file selected in it.
std::unique_ptr<QFileDialog> MakeCopyDialog(const CopyDialogSetup& setup, QWidget* parent);

// The print dialog on `printer`, offering no page range, selection or print to file.
std::unique_ptr<QPrintDialog> MakePrintDialog(QPrinter& printer, QWidget* parent);

}  // namespace pixaro
