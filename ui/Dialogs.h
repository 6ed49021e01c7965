#pragma once

#include <QMessageBox>
#include <QString>

namespace pixaro {

// Every message box of the program goes through here, so tests can watch and answer them.
// All boxes have a single OK button.
class MessageBoxes {
  public:
    virtual ~MessageBoxes() = default;
    virtual void Show(const QString& caption, const QString& text, QMessageBox::Icon icon) = 0;
};

// The boxes in use: the toolkit's modal message box unless a replacement is set.
MessageBoxes& Dialogs();
// nullptr puts the toolkit's boxes back.
void SetDialogs(MessageBoxes* replacement);

}  // namespace pixaro
