#include "ui/DefaultErrorDialog.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "ui/Dialogs.h"

namespace pixaro {

QString ApplicationTitle(const QString& executablePath) {
    const QString name = QFileInfo(executablePath).fileName();
    const QString base = name.left(name.indexOf(u'.'));
    if (base.isEmpty()) return base;
    return base.left(1) + base.mid(1).toLower();
}

QString DefaultErrorText(const QString& message) {
    if (!message.isEmpty() && message.back() > u'.') return message + u'.';
    return message;
}

void ShowDefaultErrorDialog(const Error& error) {
    Dialogs().Show(ApplicationTitle(QCoreApplication::applicationFilePath()),
                   DefaultErrorText(QString::fromUtf8(error.what())), QMessageBox::Critical);
}

}  // namespace pixaro
