/*
 * Builds the copy and print dialogs, runs them and turns the outcome into plain results: a target
 * path or nothing, a yes or no. The Make functions only set a dialog up; the class's methods
 * choose its parent and run it. Paths pass between UTF-8 strings and the toolkit's strings through
 * two small helpers. The folder of an accepted copy target is kept and opens the next copy dialog.
 */
#include "ui/ToolkitDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QMessageBox>
#include <QPrintDialog>
#include <QStandardPaths>

#include "output/CopyPicture.h"
#include "output/OutputTexts.h"
#include "ui/PicturePreview.h"

namespace pixaro {

namespace {

// Paths are bytes on disk; the dialogs show them in the locale's file-name encoding.
// The program keeps paths in UTF-8 with the system's own separators.
QString PathText(const std::string& path) { return QString::fromStdString(path); }
std::string PathBytes(const QString& path) { return QDir::toNativeSeparators(path).toStdString(); }

void AddPreviewPane(QFileDialog& dialog) {
    // Without a grid layout the cast gives null, and the dialog simply goes without a preview.
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    if (!grid) return;
    auto* preview = new PicturePreview(&dialog);
    preview->setObjectName("CopyPreview");
    // Columns count from 0, so the column count is the index of a new column at the right: with 3
    // columns the pane goes into column 3, spanning every row.
    grid->addWidget(preview, 0, grid->columnCount(), grid->rowCount(), 1);
    QObject::connect(&dialog, &QFileDialog::currentChanged, preview, &PicturePreview::ShowFile);
}

}  // namespace

std::string PicturesFolder() {
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // The toolkit may name a pictures folder that does not exist, hence the test on disk.
    const QString folder = QFileInfo(pictures).isDir() ? pictures : QDir::homePath();
    return PathBytes(folder);
}

std::string FolderOf(const std::string& path) {
    return PathBytes(QFileInfo(PathText(path)).absolutePath());
}

std::unique_ptr<QFileDialog> MakeCopyDialog(const CopyDialogSetup& setup, QWidget* parent,
                                            const std::string& folder) {
    auto dialog = std::make_unique<QFileDialog>(parent, QString::fromUtf8(CopyDialogTitle));
    dialog->setObjectName(QStringLiteral("CopyPicture"));
    // Set before the other properties, which apply to the dialog kind in use; the preview pane
    // needs the widget dialog's layout.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(QString::fromStdString(DialogNameFilter(setup.Filter)));
    dialog->setDefaultSuffix(QString::fromStdString(setup.DefaultExt));
    if (!folder.empty()) dialog->setDirectory(PathText(folder));
    // Comes after the folder, because a bare file name is taken relative to the dialog's
    // directory.
    dialog->selectFile(PathText(setup.FileName));
    AddPreviewPane(*dialog);
    return dialog;
}

std::unique_ptr<QPrintDialog> MakePrintDialog(QPrinter& printer, QWidget* parent) {
    auto dialog = std::make_unique<QPrintDialog>(&printer, parent);
    dialog->setObjectName(QStringLiteral("PrintDialog1"));
    dialog->setOption(QAbstractPrintDialog::PrintToFile, false);
    dialog->setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog->setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog->setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    return dialog;
}

ToolkitDialogs::ToolkitDialogs(QWidget* parent) : parent_(parent), copyFolder_(PicturesFolder()) {}

// Asked anew for each dialog, so without a fixed parent the window active at that moment counts.
QWidget* ToolkitDialogs::Parent() const { return parent_ ? parent_ : QApplication::activeWindow(); }

std::optional<std::string> ToolkitDialogs::AskCopyTarget(const CopyDialogSetup& setup) {
    const auto dialog = MakeCopyDialog(setup, Parent(), copyFolder_);
    if (dialog->exec() != QDialog::Accepted) return std::nullopt;
    const QStringList chosen = dialog->selectedFiles();
    if (chosen.isEmpty()) return std::nullopt;
    std::string target = PathBytes(chosen.first());
    // Reached only with a chosen file; cancelling keeps the earlier folder.
    copyFolder_ = FolderOf(target);
    return target;
}

bool ToolkitDialogs::ChoosePrinter(QPrinter& printer) {
    return MakePrintDialog(printer, Parent())->exec() == QDialog::Accepted;
}

void ToolkitDialogs::ShowMessage(const QString& caption, const QString& text, MessageIcon icon) {
    // A lone carriage return separates lines in our messages; the box breaks at line feeds.
    QString lines = text;
    // Pairs go first: otherwise "a\r\nb" would become two line feeds and show a blank line.
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    QMessageBox box(icon == MessageIcon::Stop ? QMessageBox::Critical : QMessageBox::NoIcon,
                    caption, lines, QMessageBox::Ok, Parent());
    box.exec();
}

}  // namespace pixaro
