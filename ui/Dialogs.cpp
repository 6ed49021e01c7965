/*
 * Gives the program one place to ask for its dialogs, which a replacement can take over at run
 * time.
 */
#include "ui/Dialogs.h"

namespace pixaro {

namespace {

UserDialogs* replacementDialogs = nullptr;

}  // namespace

UserDialogs& Dialogs() {
    static ToolkitDialogs toolkitDialogs;
    return replacementDialogs ? *replacementDialogs : toolkitDialogs;
}

// Keeps only the pointer, so the replacement must live until it is taken back.
void SetDialogs(UserDialogs* replacement) { replacementDialogs = replacement; }

}  // namespace pixaro
