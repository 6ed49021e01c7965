/*
 * Chooses between the real dialogs and a replacement at each call, and shows the Info text through
 * that choice.
 */
#include "ui/Dialogs.h"

#include "catalogue/WindowDesign.h"
#include "ui/Controls.h"

namespace pixaro {

namespace {

UserDialogs* replacementDialogs = nullptr;

// Each paragraph ended by a carriage return but the last.
QString InfoText() {
    QString text;
    for (std::string_view line : design::InfoLines) {
        if (!text.isEmpty()) text += QLatin1Char('\r');
        text += Utf8Text(line);
    }
    return text;
}

}  // namespace

UserDialogs& Dialogs() {
    static ToolkitDialogs toolkitDialogs;
    return replacementDialogs ? *replacementDialogs : toolkitDialogs;
}

// The replacement is not owned: it must outlive its use here, until another call puts nullptr or a
// different one in place.
void SetDialogs(UserDialogs* replacement) { replacementDialogs = replacement; }

void ShowInfoMessage() {
    Dialogs().ShowMessage(Utf8Text(design::InfoCaption), InfoText(), MessageIcon::None);
}

}  // namespace pixaro
