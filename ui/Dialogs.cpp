#include "ui/Dialogs.h"

#include <QApplication>

namespace pixaro {

namespace {

class ToolkitMessageBoxes : public MessageBoxes {
  public:
    void Show(const QString& caption, const QString& text, QMessageBox::Icon icon) override {
        // A lone carriage return separates lines in our messages; the box breaks at line feeds.
        QString lines = text;
        lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
        QMessageBox box(icon, caption, lines, QMessageBox::Ok, QApplication::activeWindow());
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
