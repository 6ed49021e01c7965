#include "ui/DefaultErrorDialog.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <new>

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

QString ErrorMessage(const std::exception& error) {
    if (dynamic_cast<const std::bad_alloc*>(&error))
        return QStringLiteral("Zu wenig Arbeitsspeicher");
    return QString::fromUtf8(error.what());
}

void ShowDefaultErrorDialog(const std::exception& error) {
    Dialogs().ShowMessage(ApplicationTitle(QCoreApplication::applicationFilePath()),
                          DefaultErrorText(ErrorMessage(error)), QMessageBox::Critical);
}

}  // namespace pixaro
