#include "ui/Controls.h"

#include <QEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QtMath>
#include <utility>

#include "catalogue/Numbering.h"
#include "ui/DefaultErrorDialog.h"

namespace pixaro {

DrawnControl::DrawnControl(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

TextLabel::TextLabel(QWidget* parent) : DrawnControl(parent) {
    AccessibleRole = QAccessible::StaticText;
}

void TextLabel::SetCaption(const QString& caption) {
    if (caption == caption_) return;
    caption_ = caption;
    AdjustSize();
    update();
    if (accessibleName().isEmpty()) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

void TextLabel::SetFontColor(const QColor& color) {
    if (color == color_) return;
    color_ = color;
    update();
}

void TextLabel::SetAutoSize(bool autoSize) {
    autoSize_ = autoSize;
    AdjustSize();
}

void TextLabel::AdjustSize() {
    if (!autoSize_) return;
    const QFontMetrics metrics(font());
    resize(metrics.horizontalAdvance(caption_), metrics.height());
}

void TextLabel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) AdjustSize();
    DrawnControl::changeEvent(event);
}

void TextLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(color_);
    const int flags = static_cast<int>(Alignment | Qt::AlignTop) |
                      (WordWrap ? Qt::TextWordWrap : 0) | Qt::TextExpandTabs;
    painter.drawText(rect(), flags, caption_);
}

PictureView::PictureView(QWidget* parent, bool centred) : DrawnControl(parent), centred_(centred) {}

void PictureView::LoadFromFile(const PictureFile& file) {
    picture_.LoadFromFile(file);
    ShowNewPicture();
}

void PictureView::UsePicture(pixaro::Picture picture) {
    picture_ = std::move(picture);
    ShowNewPicture();
}

void PictureView::ShowNewPicture() {
    if (!surface_.isNull()) shownBeforeLoad_ = std::exchange(surface_, QImage());
    update();
}

void PictureView::SetBitmap(QImage bitmap) {
    picture_ = pixaro::Picture();
    surface_ = std::move(bitmap);
    shownBeforeLoad_ = QImage();
    update();
}

void PictureView::ClearPicture() {
    picture_ = pixaro::Picture();
    surface_ = QImage();
    shownBeforeLoad_ = QImage();
    update();
}

QImage& PictureView::Canvas() {
    if (surface_.isNull()) {
        picture_ = pixaro::Picture();
        surface_ = WhiteSurface(size(), devicePixelRatioF());
        shownBeforeLoad_ = QImage();
        update();
    }
    return surface_;
}

QPoint PictureView::Origin(QSize content) const {
    if (!centred_) return {0, 0};
    return {(width() - content.width()) / 2, (height() - content.height()) / 2};
}

void PictureView::paintEvent(QPaintEvent*) {
    if (Empty()) return;
    QPainter painter(this);
    if (!surface_.isNull()) {
        painter.drawImage(Origin(surface_.deviceIndependentSize().toSize()), surface_);
        return;
    }
    const QSize natural(picture_.Width(), picture_.Height());
    try {
        picture_.graphic()->Draw(painter, QRect(Origin(natural), natural));
    } catch (const std::exception& error) {
        GiveUpPicture(error);
    }
}

void PictureView::GiveUpPicture(const std::exception& error) {
    picture_ = pixaro::Picture();
    surface_ = std::exchange(shownBeforeLoad_, QImage());
    update();
    // Not from inside the paint: a modal dialog there would paint again before it returns.
    QTimer::singleShot(0, this, [message = ErrorMessage(error).toStdString()] {
        ShowDefaultErrorDialog(Error(message));
    });
}

int ListEntriesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ListEntryCount(prize_, count_);
}

QVariant ListEntriesModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount()) return {};
    return QString::fromStdString(ListEntry(prize_, index.row()));
}

void ListEntriesModel::Clear() {
    beginResetModel();
    prize_ = false;
    count_ = 0;
    endResetModel();
}

void ListEntriesModel::AppendPrizeEntry() {
    beginResetModel();
    prize_ = true;
    endResetModel();
}

void ListEntriesModel::AppendNumberedEntries(std::uint16_t count) {
    beginResetModel();
    count_ = count;
    endResetModel();
}

namespace {

class FixedHeightDelegate : public QStyledItemDelegate {
  public:
    FixedHeightDelegate(QObject* parent, int height)
        : QStyledItemDelegate(parent), height_(height) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width(), height_};
    }

  private:
    int height_;
};

}  // namespace

PictureList::PictureList(QWidget* parent, int itemHeight) : QListView(parent), Items(this) {
    setModel(&Items);
    setItemDelegate(new FixedHeightDelegate(this, itemHeight));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (SelectionChanged) HandleEvent([this] { SelectionChanged(this); });
    });
}

int PictureList::ItemIndex() const {
    const QModelIndexList selected = selectionModel()->selectedRows();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void PictureList::SetItemIndex(int index) {
    const QModelIndex item = Items.index(index);
    if (!item.isValid()) {
        selectionModel()->clearSelection();
        return;
    }
    selectionModel()->setCurrentIndex(item, QItemSelectionModel::ClearAndSelect);
}

void PictureList::keyPressEvent(QKeyEvent* event) {
    // With nothing selected the first arrow key selects the first entry.
    const bool arrow = event->key() == Qt::Key_Down || event->key() == Qt::Key_Up;
    if (arrow && !selectionModel()->hasSelection() && Items.rowCount() > 0) {
        SetItemIndex(0);
        return;
    }
    QListView::keyPressEvent(event);
}

}  // namespace pixaro
