#include "output/CopyPicture.h"

#include "output/NoReplaceCopy.h"
#include "output/UserDialogs.h"

namespace pixaro {

std::optional<CopyDialogSetup> CopySetupFor(const PictureFile& shown) {
    if (!shown.Type) return std::nullopt;
    return CopyDialogSetup{std::string(FileNamePart(shown.Path)),
                           std::string(FileExtension(shown.Path)),
                           std::string(PictureTypes[*shown.Type].Filter)};
}

std::string DialogNameFilter(const std::string& filter) {
    const auto bar = filter.find('|');
    if (bar == std::string::npos) return filter;
    const std::string description = filter.substr(0, bar);
    const std::string pattern = filter.substr(bar + 1);
    if (description.ends_with("(" + pattern + ")")) return description;
    return description + " (" + pattern + ")";
}

std::string CopySucceededText(const std::string& currentFile, const std::string& target) {
    return currentFile + " wurde nach " + target + " kopiert.";
}

std::string CopyFailedText(const std::string& currentFile, const std::string& target) {
    return currentFile + " konnte nicht nach " + target + " kopiert werden!";
}

void CopyShownPicture(const PictureFile& shown, UserDialogs& dialogs) {
    const std::optional<CopyDialogSetup> setup = CopySetupFor(shown);
    if (!setup) {
        dialogs.ShowMessage(QString::fromUtf8(NoPictureCaption), QString::fromUtf8(NoPictureText),
                            QMessageBox::NoIcon);
        return;
    }
    const std::optional<std::string> target = dialogs.AskCopyTarget(*setup);
    if (!target) return;
    const bool copied = shown.Exists() && CopyFileNoReplace(shown.OnDisk, *target);
    const std::string text =
        copied ? CopySucceededText(shown.Path, *target) : CopyFailedText(shown.Path, *target);
    dialogs.ShowMessage(QStringLiteral("Info"), QString::fromStdString(text), QMessageBox::NoIcon);
}

}  // namespace pixaro
