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

namespace {

// The report with %1 and %2 filled in, each once.
std::string Report(std::string_view report, const std::string& currentFile,
                   const std::string& target) {
    std::string text(report);
    text.replace(text.find("%1"), 2, currentFile);
    text.replace(text.find("%2"), 2, target);
    return text;
}

}  // namespace

std::string CopySucceededText(const std::string& currentFile, const std::string& target) {
    return Report(CopySucceededReport, currentFile, target);
}

std::string CopyFailedText(const std::string& currentFile, const std::string& target) {
    return Report(CopyFailedReport, currentFile, target);
}

void CopyShownPicture(const PictureFile& shown, UserDialogs& dialogs) {
    const std::optional<CopyDialogSetup> setup = CopySetupFor(shown);
    if (!setup) {
        dialogs.ShowMessage(QString::fromUtf8(NoPictureCaption), QString::fromUtf8(NoPictureText),
                            MessageIcon::None);
        return;
    }
    const std::optional<std::string> target = dialogs.AskCopyTarget(*setup);
    if (!target) return;
    const bool copied = shown.Exists() && CopyFileNoReplace(shown.OnDisk, *target);
    const std::string text =
        copied ? CopySucceededText(shown.Path, *target) : CopyFailedText(shown.Path, *target);
    dialogs.ShowMessage(QString::fromUtf8(CopyReportCaption), QString::fromStdString(text),
                        MessageIcon::None);
}

}  // namespace pixaro
