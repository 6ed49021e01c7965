#pragma once

#include <QAbstractListModel>
#include <QAccessible>
#include <QColor>
#include <QImage>
#include <QListView>
#include <QWidget>
#include <cstdint>
#include <exception>
#include <functional>
#include <string_view>

#include "picture/Picture.h"

namespace pixaro {

// The design's texts, which are UTF-8, for the toolkit.
inline QString Utf8Text(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

inline const QColor TextWhite{255, 255, 255};
inline const QColor TextYellow{255, 255, 0};
inline const QColor TextRed{255, 0, 0};

// The keys and mouse buttons held at the moment of a pointer event.
struct PointerState {
    Qt::MouseButtons Buttons;
    Qt::KeyboardModifiers Keys;
    bool operator==(const PointerState&) const = default;
};

using ControlHandler = std::function<void(QObject* sender)>;
using ButtonHandler =
    std::function<void(QObject* sender, Qt::MouseButton button, PointerState held, int x, int y)>;
using MoveHandler = std::function<void(QObject* sender, PointerState held, int x, int y)>;

// The pointer events one control (or a window itself) can have handlers for.
struct PointerHandlers {
    ControlHandler Click;
    ControlHandler DoubleClick;
    ButtonHandler Press;
    MoveHandler Move;
    ButtonHandler Release;
};

// A control without a window of its own: it paints onto its parent and takes pointer events
// only through the window's PointerRouter, never straight from the toolkit (whose implicit grab
// follows any button).
class DrawnControl : public QWidget {
  public:
    explicit DrawnControl(QWidget* parent);
    PointerHandlers Events;
    // Shown as a tooltip by the router after the pointer rests on the control; empty: none.
    QString Hint;
    // What a screen reader is told the control is; NoRole leaves the toolkit's default.
    QAccessible::Role AccessibleRole = QAccessible::NoRole;
    // What a screen reader's press action runs; empty: the control offers none.
    ControlHandler OnPress;
};

// A transparent text label: it draws only its text, never a background. A screen reader reads
// its caption unless it has an accessible name of its own.
class TextLabel : public DrawnControl {
  public:
    explicit TextLabel(QWidget* parent);
    QString Caption() const { return caption_; }
    void SetCaption(const QString& caption);
    QColor FontColor() const { return color_; }
    // Repaints only when the colour really changes.
    void SetFontColor(const QColor& color);
    Qt::Alignment Alignment = Qt::AlignLeft;
    bool WordWrap = false;
    // Sizes the label to its text whenever caption or font change.
    void SetAutoSize(bool autoSize);

  protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* event) override;

  private:
    void AdjustSize();
    QString caption_;
    QColor color_;
    bool autoSize_ = false;
};

// A shape with clear pen and brush: it draws nothing and only takes pointer events.
class HotArea : public DrawnControl {
  public:
    using DrawnControl::DrawnControl;
};

// An image control. It shows either a loaded picture (Picture) or its own drawing surface
// (the canvas). Centred controls place what they show at natural size in their middle, the
// half-differences truncated toward zero; the others at their top-left corner.
class PictureView : public DrawnControl {
  public:
    PictureView(QWidget* parent, bool centred);
    // Replaces the picture on success; on failure the error passes on and nothing changes.
    // A picture that fails when first drawn (damaged after its header) is reported once by
    // the default error dialog and then shown as if it had never been loaded.
    void LoadFromFile(const PictureFile& file);
    // Holds a picture loaded elsewhere, as LoadFromFile would have loaded it.
    void UsePicture(pixaro::Picture picture);
    // Shows the given pixels at natural size in place of the loaded picture.
    void SetBitmap(QImage bitmap);
    void ClearPicture();
    // The drawing surface: made on first use as a white bitmap of the control's current size,
    // in the device pixels of its screen; painters on it work in the control's own pixels.
    QImage& Canvas();
    bool Empty() const { return surface_.isNull() && picture_.Empty(); }
    bool HasCanvas() const { return !surface_.isNull(); }
    const pixaro::Picture& Picture() const { return picture_; }

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    QPoint Origin(QSize content) const;
    // What shows until the new picture is drawn, and its repaint.
    void ShowNewPicture();
    void GiveUpPicture(const std::exception& error);
    pixaro::Picture picture_;
    QImage surface_;
    // What showed before a picture was loaded: shown again should that picture fail to draw.
    QImage shownBeforeLoad_;
    bool centred_;
};

// The list's entries without holding them: the optional prize entry, then the numbered ones.
class ListEntriesModel : public QAbstractListModel {
  public:
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    void Clear();
    void AppendPrizeEntry();
    void AppendNumberedEntries(std::uint16_t count);

  private:
    bool prize_ = false;
    std::uint16_t count_ = 0;
};

// The picture list: single selection, fixed item height, entries from ListEntriesModel.
class PictureList : public QListView {
  public:
    PictureList(QWidget* parent, int itemHeight);
    ListEntriesModel Items;
    // The selected row, -1 when nothing is selected.
    int ItemIndex() const;
    void SetItemIndex(int index);
    // Runs on every change of the selection, by mouse or keyboard.
    ControlHandler SelectionChanged;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace pixaro
