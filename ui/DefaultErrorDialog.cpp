/*
 * Turns an exception into the message box the user sees, captioned with a name derived from the
 * executable and sent to whichever dialogs are in force.
 */
#include "ui/DefaultErrorDialog.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "ui/Dialogs.h"

namespace pixaro {

QString ApplicationTitle(const QString& executablePath) {
    const QString name = QFileInfo(executablePath).fileName();
    // Without a point indexOf gives -1, and left(-1) keeps the whole name. KIOSK.EXE becomes
    // Kiosk.
    const QString base = name.left(name.indexOf(u'.'));
    if (base.isEmpty()) return base;
    return base.left(1) + base.mid(1).toLower();
}

QString DefaultErrorText(const QString& message) {
    return QString::fromStdString(WithFullStop(message.toStdString()));
}

QString ErrorMessage(const std::exception& error) {
    return QString::fromStdString(ErrorText(error));
}

void ShowDefaultErrorDialog(const std::exception& error) {
    Dialogs().ShowMessage(ApplicationTitle(QCoreApplication::applicationFilePath()),
                          DefaultErrorText(ErrorMessage(error)), MessageIcon::Stop);
}

}  // namespace pixaro
