#include "output/PicturePreview.h"

#include <QFileInfo>
#include <QPainter>

#include "base/Error.h"
#include "catalogue/FitRect.h"

namespace pixaro {

PicturePreview::PicturePreview(QWidget* parent) : QWidget(parent) {
    setMinimumSize(160, 160);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
}

void PicturePreview::ShowFile(const QString& path) {
    picture_ = Picture();
    if (QFileInfo(path).isFile()) {
        try {
            picture_.LoadFromFile(PictureFileAt(path.toStdString()));
        } catch (const std::exception&) {
            // Not a picture we can show: the pane stays empty.
        }
    }
    update();
}

void PicturePreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (picture_.Empty() || picture_.Height() == 0) return;
    try {
        const FitRectangle fit =
            FitRect(picture_.Width(), picture_.Height(), width(), height(), Placement::Centred);
        picture_.graphic()->Draw(
            painter, QRect(fit.Left, fit.Top, fit.Right - fit.Left, fit.Bottom - fit.Top));
    } catch (const std::exception&) {
        // A picture damaged after its header shows what was drawn before the damage.
    }
}

}  // namespace pixaro
