/*
 * Recolours the label-buttons and keeps no record of which one is lit: Highlight whitens all the
 * others, so a pressed button's red lasts until the next Highlight or Reset.
 */
#include "ui/LabelButtonFeedback.h"

namespace pixaro {

void LabelButtonFeedback::Highlight(QObject* button) {
    for (TextLabel* each : buttons_) each->SetFontColor(each == button ? TextYellow : TextWhite);
}

void LabelButtonFeedback::MarkPressed(QObject* button) {
    if (auto* label = dynamic_cast<TextLabel*>(button)) label->SetFontColor(TextRed);
}

void LabelButtonFeedback::Reset() {
    for (TextLabel* button : buttons_) button->SetFontColor(TextWhite);
}

}  // namespace pixaro
