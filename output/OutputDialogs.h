#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>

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

// The real dialogs, modal to `parent`; the copy dialog opens in `copyFolder`.
class QtOutputDialogs : public OutputDialogs {
  public:
    explicit QtOutputDialogs(QWidget* parent, std::string copyFolder = {})
        : parent_(parent), copyFolder_(std::move(copyFolder)) {}
    std::optional<std::string> AskCopyTarget(const CopyDialogSetup& setup) override;
    bool ChoosePrinter(QPrinter& printer) override;
    void ShowMessage(const std::string& text, const std::string& caption) override;

  private:
    QWidget* parent_;
    std::string copyFolder_;
};

// Where a person keeps pictures: the desktop's pictures folder, the home folder when there is
// none.
std::string PicturesFolder();
// The folder part of a chosen path.
std::string FolderOf(const std::string& path);

// The copy dialog "Kopieren nach": a save dialog offering only the picture's own type, with
// the file name preset, no overwrite question, no folder check, and a preview pane showing
// the picture file selected in it. It opens in `folder`, or where the toolkit likes when empty.
std::unique_ptr<QFileDialog> MakeCopyDialog(const CopyDialogSetup& setup, QWidget* parent,
                                            const std::string& folder = {});

// The print dialog on `printer`, offering no page range, selection or print to file.
std::unique_ptr<QPrintDialog> MakePrintDialog(QPrinter& printer, QWidget* parent);

}  // namespace pixaro
