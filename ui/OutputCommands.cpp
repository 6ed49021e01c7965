/*
 * Passes the session's picture on show to the output code: its file for copying, its path and
 * graphic for printing.
 */
#include "ui/OutputCommands.h"

#include "output/CopyPicture.h"
#include "session/ViewerSession.h"
#include "ui/Dialogs.h"

namespace pixaro {

void OutputCommands::Copy() { CopyShownPicture(session_.FileOnShow(), Dialogs()); }

void OutputCommands::Print() {
    printing_.PrintShownPicture(session_.PathOnShow(), session_.PictureOnShow().graphic(),
                                Dialogs());
}

}  // namespace pixaro
