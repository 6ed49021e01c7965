#pragma once

#include <QObject>
#include <array>

#include "ui/Controls.h"

namespace pixaro {

// The label-buttons' colour feedback: yellow under the pointer, red when pressed, white
// elsewhere.
class LabelButtonFeedback {
  public:
    using Buttons = std::array<TextLabel*, 8>;
    explicit LabelButtonFeedback(Buttons buttons) : buttons_(buttons) {}

    void Highlight(QObject* button);
    void MarkPressed(QObject* button);
    void Reset();
    // In creation order.
    const Buttons& LabelButtons() const { return buttons_; }

  private:
    Buttons buttons_;
};

}  // namespace pixaro
