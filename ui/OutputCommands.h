#pragma once

#include "output/PrintPicture.h"

namespace pixaro {

class ViewerSession;

// Copy and Print on the session's picture on show, asking the program's dialogs. The printer
// chosen stays for the run.
class OutputCommands {
  public:
    explicit OutputCommands(const ViewerSession& session) : session_(session) {}

    void Copy();
    void Print();

  private:
    const ViewerSession& session_;
    PicturePrinting printing_;
};

}  // namespace pixaro
