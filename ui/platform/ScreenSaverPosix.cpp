#include <QDBusConnection>
#include <QDBusMessage>

#include "catalogue/WindowDesign.h"
#include "ui/Controls.h"
#include "ui/ScreenSaver.h"

namespace pixaro {

namespace {

// A call to the desktops' common screen-saver service on the session bus.
QDBusMessage ScreenSaverCall(const QString& method, const QVariantList& arguments) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.ScreenSaver"),
                                       QStringLiteral("/org/freedesktop/ScreenSaver"),
                                       QStringLiteral("org.freedesktop.ScreenSaver"), method);
    call.setArguments(arguments);
    return call;
}

}  // namespace

void ScreenSaverHold::Hold() {
    if (held_) return;
    // A desktop without the service answers at once; one whose service hangs must not hold the
    // show up for long.
    constexpr int TimeoutMs = 2000;
    const QDBusMessage reply = QDBusConnection::sessionBus().call(
        ScreenSaverCall(QStringLiteral("Inhibit"),
                        {Utf8Text(design::WindowTitle), Utf8Text(design::SlideShowRunning)}),
        QDBus::Block, TimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1) return;
    cookie_ = reply.arguments().front().toUInt();
    held_ = true;
}

void ScreenSaverHold::Release() {
    if (!held_) return;
    held_ = false;
    QDBusConnection::sessionBus().send(ScreenSaverCall(QStringLiteral("UnInhibit"), {cookie_}));
}

}  // namespace pixaro
