#pragma once

#include <QPrinter>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "output/CopyPicture.h"
#include "ui/ToolkitDialogs.h"

namespace pixaro::test {

// Answers the program's dialogs in the user's place and records what was asked and shown.
// A question left without an answer opens the real dialog, for a test to work as a user would.
class AnsweringDialogs : public UserDialogs {
  public:
    struct Box {
        QString Caption;
        QString Text;
        MessageIcon Icon;
        bool operator==(const Box&) const = default;
    };

    std::function<std::optional<std::string>(const CopyDialogSetup&)> CopyTarget;
    std::function<bool(QPrinter&)> PrinterChoice;

    std::vector<CopyDialogSetup> CopySetups;
    int PrinterDialogs = 0;
    std::vector<Box> Boxes;

    std::optional<std::string> AskCopyTarget(const CopyDialogSetup& setup) override {
        CopySetups.push_back(setup);
        return CopyTarget ? CopyTarget(setup) : real_.AskCopyTarget(setup);
    }
    bool ChoosePrinter(QPrinter& printer) override {
        ++PrinterDialogs;
        return PrinterChoice ? PrinterChoice(printer) : real_.ChoosePrinter(printer);
    }
    void ShowMessage(const QString& caption, const QString& text, MessageIcon icon) override {
        Boxes.push_back({caption, text, icon});
    }

  private:
    ToolkitDialogs real_;
};

}  // namespace pixaro::test
