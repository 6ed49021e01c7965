#include "output/OutputDialogs.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QMessageBox>
#include <QPrintDialog>
#include <QStandardPaths>

#include "output/CopyPicture.h"
#include "output/PicturePreview.h"

namespace pixaro {

namespace {

// Paths are bytes on disk; the dialogs show them in the locale's file-name encoding.
QString PathText(const std::string& path) { return QFile::decodeName(path.c_str()); }

void AddPreviewPane(QFileDialog& dialog) {
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    if (!grid) return;
    auto* preview = new PicturePreview(&dialog);
    preview->setObjectName("CopyPreview");
    grid->addWidget(preview, 0, grid->columnCount(), grid->rowCount(), 1);
    QObject::connect(&dialog, &QFileDialog::currentChanged, preview, &PicturePreview::ShowFile);
}

}  // namespace

std::string PicturesFolder() {
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    const QString folder = QFileInfo(pictures).isDir() ? pictures : QDir::homePath();
    return QFile::encodeName(folder).toStdString();
}

std::string FolderOf(const std::string& path) {
    return QFile::encodeName(QFileInfo(PathText(path)).absolutePath()).toStdString();
}

std::unique_ptr<QFileDialog> MakeCopyDialog(const CopyDialogSetup& setup, QWidget* parent,
                                            const std::string& folder) {
    auto dialog = std::make_unique<QFileDialog>(parent, QString::fromUtf8("Kopieren nach"));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(QString::fromStdString(DialogNameFilter(setup.Filter)));
    dialog->setDefaultSuffix(QString::fromStdString(setup.DefaultExt));
    if (!folder.empty()) dialog->setDirectory(PathText(folder));
    dialog->selectFile(PathText(setup.FileName));
    AddPreviewPane(*dialog);
    return dialog;
}

std::unique_ptr<QPrintDialog> MakePrintDialog(QPrinter& printer, QWidget* parent) {
    auto dialog = std::make_unique<QPrintDialog>(&printer, parent);
    dialog->setOption(QAbstractPrintDialog::PrintToFile, false);
    dialog->setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog->setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog->setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    return dialog;
}

std::optional<std::string> QtOutputDialogs::AskCopyTarget(const CopyDialogSetup& setup) {
    const auto dialog = MakeCopyDialog(setup, parent_, copyFolder_);
    if (dialog->exec() != QDialog::Accepted) return std::nullopt;
    const QStringList chosen = dialog->selectedFiles();
    if (chosen.isEmpty()) return std::nullopt;
    return QFile::encodeName(chosen.first()).toStdString();
}

bool QtOutputDialogs::ChoosePrinter(QPrinter& printer) {
    return MakePrintDialog(printer, parent_)->exec() == QDialog::Accepted;
}

void QtOutputDialogs::ShowMessage(const std::string& text, const std::string& caption) {
    QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(caption),
                    QString::fromStdString(text), QMessageBox::Ok, parent_);
    box.exec();
}

}  // namespace pixaro
