/*
 * Takes the place of the user: each call is logged before it is answered from a member that the
 * test may set beforehand, so no window opens. The logs only grow, so their counts cover the
 * object's whole life.
 */
#pragma once

#include <QPrinter>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "output/CopyPicture.h"
#include "output/OutputDialogs.h"

// Answers the modal dialogs as the test tells and records what was asked and shown.
class AnsweringDialogs : public pixaro::OutputDialogs {
  public:
    using Message = std::pair<std::string, std::string>;  // text, caption

    std::optional<std::string> copyTarget;  // empty: cancel
    // Must hold a callable: calling an empty std::function throws std::bad_function_call.
    std::function<bool(QPrinter&)> printerChoice = [](QPrinter&) { return true; };

    std::vector<pixaro::CopyDialogSetup> copySetups;
    int printerDialogs = 0;
    std::vector<Message> messages;

    std::optional<std::string> AskCopyTarget(const pixaro::CopyDialogSetup& setup) override {
        copySetups.push_back(setup);
        return copyTarget;
    }
    bool ChoosePrinter(QPrinter& printer) override {
        ++printerDialogs;
        return printerChoice(printer);
    }
    void ShowMessage(const std::string& text, const std::string& caption) override {
        messages.emplace_back(text, caption);
    }
};
