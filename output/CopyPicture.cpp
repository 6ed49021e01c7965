#include "output/CopyPicture.h"

#include "catalogue/ContentFolder.h"
#include "output/NoReplaceCopy.h"
#include "output/OutputDialogs.h"

namespace pixaro {

namespace {

std::string UpperAsciiLetters(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

}  // namespace

std::string FileNamePart(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FileExtension(const std::string& path) {
    const auto dot = path.find_last_of('.');
    const auto slash = path.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return path.substr(dot);
}

std::optional<CopyDialogSetup> CopySetupFor(const std::string& currentFile) {
    const std::string extension = FileExtension(currentFile);
    const std::string upper = UpperAsciiLetters(extension);
    for (const PictureType& type : PictureTypes)
        if (type.Ext == upper)
            return CopyDialogSetup{FileNamePart(currentFile), extension, std::string(type.Filter)};
    return std::nullopt;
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

void CopyShownPicture(const std::string& currentFile, OutputDialogs& dialogs) {
    const std::optional<CopyDialogSetup> setup = CopySetupFor(currentFile);
    if (!setup) {
        dialogs.ShowMessage(NoPictureText, "Fehler");
        return;
    }
    const std::optional<std::string> target = dialogs.AskCopyTarget(*setup);
    if (!target) return;
    const std::string source = ResolveOnDisk(currentFile);
    const bool copied = !source.empty() && CopyFileNoReplace(source, *target);
    dialogs.ShowMessage(
        copied ? CopySucceededText(currentFile, *target) : CopyFailedText(currentFile, *target),
        "Info");
}

}  // namespace pixaro
