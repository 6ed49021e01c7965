#pragma once

#include <optional>
#include <string>

#include "catalogue/ContentFolder.h"
#include "output/OutputTexts.h"

namespace pixaro {

class UserDialogs;

// What the copy dialog is set up with before it opens.
struct CopyDialogSetup {
    std::string FileName;    // name part of the shown file: "7.GIF"
    std::string DefaultExt;  // its extension as written, with the point: ".GIF"
    std::string Filter;      // the matching picture type's filter: "GIF Bilddatei (*.gif)|*.gif"
    bool operator==(const CopyDialogSetup&) const = default;
};

// The dialog setup for the shown file; empty when it has no picture type (which is the case
// exactly when no picture is on show).
std::optional<CopyDialogSetup> CopySetupFor(const PictureFile& shown);

// A "description|pattern" filter in the file dialog's form: "GIF Bilddatei (*.gif)".
std::string DialogNameFilter(const std::string& filter);

std::string CopySucceededText(const std::string& currentFile, const std::string& target);
std::string CopyFailedText(const std::string& currentFile, const std::string& target);

// The copy command: sets up and shows the copy dialog, copies the bytes of the shown file's
// entry on disk to the chosen path without ever replacing a file, and reports the outcome
// with the path as built.
void CopyShownPicture(const PictureFile& shown, UserDialogs& dialogs);

}  // namespace pixaro
