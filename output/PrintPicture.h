#pragma once

#include <memory>
#include <string>

class QPrinter;

namespace pixaro {

class Graphic;
class UserDialogs;

// Prints `picture` on one page of `printer`: fitted into the printable area with top-left
// placement, with no margin beyond the printer's own unprintable border. The job is always
// ended, also when drawing throws (the error then propagates).
// Throws pixaro::Error "Ausgewählter Drucker ist ungültig" when the printer cannot be opened.
void PrintGraphic(const Graphic& picture, QPrinter& printer);

// The print command with the printer kept for the program's run: the printer and settings
// chosen in the print dialog stay selected for later prints.
class PicturePrinting {
  public:
    PicturePrinting();
    ~PicturePrinting();
    PicturePrinting(const PicturePrinting&) = delete;
    PicturePrinting& operator=(const PicturePrinting&) = delete;

    // Does nothing when `currentFile` is empty or nothing is held. Throws pixaro::Error
    // "Zur Zeit ist kein Standard-Drucker gewählt" before the dialog when the first print of
    // the run finds no default printer; a cancelled dialog prints nothing.
    void PrintShownPicture(const std::string& currentFile, const Graphic* held,
                           UserDialogs& dialogs);

    // The kept printer; null before the first print.
    QPrinter* Printer() const { return printer_.get(); }

  private:
    std::unique_ptr<QPrinter> printer_;
};

}  // namespace pixaro
