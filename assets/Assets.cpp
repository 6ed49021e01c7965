#include "assets/Assets.h"

#include <QFile>
#include <QPixmap>

// The resources live in a static library: their registration must be pulled in by hand,
// from the global namespace.
static void RegisterAssetResources() { Q_INIT_RESOURCE(assets); }

namespace pixaro {

namespace {

void EnsureResources() {
    static const bool registered = (RegisterAssetResources(), true);
    (void)registered;
}

}  // namespace

QByteArray BuiltInBackgroundJpeg() {
    EnsureResources();
    QFile file(QStringLiteral(":/pixaro/background.jpg"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

QIcon ProgramIcon() {
    EnsureResources();
    QIcon icon;
    icon.addFile(QStringLiteral(":/pixaro/icon16.png"), QSize(16, 16));
    icon.addFile(QStringLiteral(":/pixaro/icon32.png"), QSize(32, 32));
    return icon;
}

}  // namespace pixaro
