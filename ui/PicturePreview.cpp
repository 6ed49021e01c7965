#include "ui/PicturePreview.h"

#include <QFileInfo>
#include <QPainter>

#include "base/Error.h"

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
    try {
        DrawCentred(picture_, painter, width(), height());
    } catch (const std::exception&) {
        // A picture damaged after its header shows what was drawn before the damage.
    }
}

}  // namespace pixaro
