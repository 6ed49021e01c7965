// Copy and Print: the output commands on the picture on show, asking the program's dialogs.
#include "output/CopyPicture.h"
#include "output/PrintPicture.h"
#include "ui/Dialogs.h"
#include "ui/MainWindow.h"

namespace pixaro {

// Looked up afresh: the file may have changed since it was shown.
void MainWindow::CopyShown() { CopyShownPicture(PictureFileAt(browsing_.PathOnShow()), Dialogs()); }

void MainWindow::PrintShown() {
    printing_->PrintShownPicture(browsing_.PathOnShow(), ui_.pictureHolder->Picture().graphic(),
                                 Dialogs());
}

}  // namespace pixaro
