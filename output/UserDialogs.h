#pragma once

#include <QString>
#include <optional>
#include <string>

class QPrinter;

namespace pixaro {

struct CopyDialogSetup;

// The message boxes' icons: none for reports, the stop sign for errors.
enum class MessageIcon { None, Stop };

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
    virtual void ShowMessage(const QString& caption, const QString& text, MessageIcon icon) = 0;
};

}  // namespace pixaro
