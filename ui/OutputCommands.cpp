// Copy and Print: the output commands on the picture on show, asking the program's dialogs.
#include "output/CopyPicture.h"
#include "output/PrintPicture.h"
#include "ui/Dialogs.h"
#include "ui/Unit1.h"

namespace pixaro {

// Looked up afresh: the file may have changed since it was shown.
void TForm1::SBCopyClick(QObject*) { CopyShownPicture(PictureFileAt(CurrentFile), Dialogs()); }

void TForm1::SBPrintClick(QObject*) {
    printing_->PrintShownPicture(CurrentFile, Bildorg->Picture().graphic(), Dialogs());
}

}  // namespace pixaro
