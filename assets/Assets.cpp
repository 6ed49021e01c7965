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

QByteArray BuiltInBackgroundJpeg(int scale) {
    EnsureResources();
    QFile file(scale == 2 ? QStringLiteral(":/pixaro/background@2x.jpg")
                          : QStringLiteral(":/pixaro/background.jpg"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

QIcon ProgramIcon() {
    EnsureResources();
    QIcon icon;
    icon.addFile(QStringLiteral(":/pixaro/icon16.png"), QSize(16, 16));
    icon.addFile(QStringLiteral(":/pixaro/icon32.png"), QSize(32, 32));
    icon.addFile(QStringLiteral(":/pixaro/icon64.png"), QSize(64, 64));
    return icon;
}

}  // namespace pixaro
