#pragma once

#include <memory>
#include <optional>
#include <string>

#include "output/UserDialogs.h"

class QFileDialog;
class QPrintDialog;
class QWidget;

namespace pixaro {

// The real dialogs, modal to `parent`, or to the active window when it is null. The copy
// dialog opens in the pictures folder at first, then in the folder last chosen.
class ToolkitDialogs : public UserDialogs {
  public:
    explicit ToolkitDialogs(QWidget* parent = nullptr);
    std::optional<std::string> AskCopyTarget(const CopyDialogSetup& setup) override;
    bool ChoosePrinter(QPrinter& printer) override;
    void ShowMessage(const QString& caption, const QString& text, MessageIcon icon) override;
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
