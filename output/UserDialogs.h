#pragma once

#include <QMessageBox>
#include <QString>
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

// Everything that asks the user and waits: the copy dialog, the print dialog and the message
// boxes. The program asks one of these (ui/Dialogs.h); tests answer in the user's place.
class UserDialogs {
  public:
    virtual ~UserDialogs() = default;
    // The path chosen in the copy dialog; empty when the user cancels.
    virtual std::optional<std::string> AskCopyTarget(const CopyDialogSetup& setup) = 0;
    // Lets the user choose printer and settings on `printer`; false when cancelled.
    virtual bool ChoosePrinter(QPrinter& printer) = 0;
    // A message box with the caption, the text, the icon and a single OK button. A lone
    // carriage return in the text breaks the line.
    virtual void ShowMessage(const QString& caption, const QString& text,
                             QMessageBox::Icon icon) = 0;
};

// The real dialogs, modal to `parent`, or to the active window when it is null. The copy
// dialog opens in the pictures folder at first, then in the folder last chosen.
class ToolkitDialogs : public UserDialogs {
  public:
    explicit ToolkitDialogs(QWidget* parent = nullptr);
    std::optional<std::string> AskCopyTarget(const CopyDialogSetup& setup) override;
    bool ChoosePrinter(QPrinter& printer) override;
    void ShowMessage(const QString& caption, const QString& text, QMessageBox::Icon icon) override;
    // Where the copy dialog opens next.
    const std::string& CopyFolder() const { return copyFolder_; }

  private:
    QWidget* Parent() const;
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
