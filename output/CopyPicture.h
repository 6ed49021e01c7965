#pragma once

#include <optional>
#include <string>

namespace pixaro {

class OutputDialogs;

// What the copy dialog is set up with before it opens.
struct CopyDialogSetup {
    std::string FileName;    // name part of the shown file: "7.GIF"
    std::string DefaultExt;  // its extension as written, with the point: ".GIF"
    std::string Filter;      // the matching picture type's filter: "GIF Bilddatei (*.gif)|*.gif"
    bool operator==(const CopyDialogSetup&) const = default;
};

// Everything after the last "/".
std::string FileNamePart(const std::string& path);
// From the last point to the end, the point included, when that point lies in the name part;
// otherwise empty.
std::string FileExtension(const std::string& path);

// The dialog setup for the shown file; empty when its extension names no picture type (which
// is the case exactly when no picture is on show).
std::optional<CopyDialogSetup> CopySetupFor(const std::string& currentFile);

// A "description|pattern" filter in the file dialog's form: "GIF Bilddatei (*.gif)".
std::string DialogNameFilter(const std::string& filter);

std::string CopySucceededText(const std::string& currentFile, const std::string& target);
std::string CopyFailedText(const std::string& currentFile, const std::string& target);
inline constexpr const char* NoPictureText = "Bild konnte nicht gefunden werden!";

// The copy command: sets up and shows the copy dialog, copies the shown file's bytes to the
// chosen path without ever replacing a file, and reports the outcome. `currentFile` is the
// path as built; the file copied is the one it names on disk.
void CopyShownPicture(const std::string& currentFile, OutputDialogs& dialogs);

}  // namespace pixaro
