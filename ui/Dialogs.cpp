#include "ui/Dialogs.h"

#include <QApplication>

namespace pixaro {

namespace {

class ToolkitMessageBoxes : public MessageBoxes {
  public:
    void Show(const QString& caption, const QString& text, QMessageBox::Icon icon) override {
        QMessageBox box(icon, caption, text, QMessageBox::Ok, QApplication::activeWindow());
        box.exec();
    }
};

MessageBoxes* replacementBoxes = nullptr;

}  // namespace

MessageBoxes& Dialogs() {
    static ToolkitMessageBoxes toolkitBoxes;
    return replacementBoxes ? *replacementBoxes : toolkitBoxes;
}

void SetDialogs(MessageBoxes* replacement) { replacementBoxes = replacement; }

}  // namespace pixaro
