#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include <QBrush>
#include <QImage>
#include <QPainterPath>
#include <QPen>
#include <QTransform>

#include "picture/ByteView.h"
#include "picture/metafile/Canvas.h"
#include "picture/metafile/EmfPlusObjects.h"

namespace pixaro::metafile {

// Whether the records after the header draw anything through GDI themselves; state,
// object and comment records do not count.
bool HasGdiDrawing(const ByteView& file, const Header& header);

// Whether an EMR_COMMENT record carries EMF+ records.
bool IsEmfPlusComment(const ByteView& record);

// Plays the EMF+ records of a file that has no GDI drawing of its own. Coordinates reach the
// target through the world and page transform and the reference device, as GDI+ drew them on
// the device the metafile was recorded for.
class EmfPlusPlayer {
  public:
    explicit EmfPlusPlayer(Canvas& canvas);
    EmfPlusPlayer(const EmfPlusPlayer&) = delete;
    EmfPlusPlayer& operator=(const EmfPlusPlayer&) = delete;

    // Plays the EMF+ records of one EMR_COMMENT. A record shorter than its contents is
    // skipped; after the EMF+ end record or one that breaks the framing nothing more plays.
    void PlayComment(const ByteView& record);

  private:
    struct Saved {
        std::uint32_t index;
        QTransform world;
        QTransform page;
        std::optional<QPainterPath> clip;
    };
    using Object = std::variant<std::monostate, QBrush, QPen, QPainterPath, QImage, emfplus::Font>;

    void Play(std::uint16_t type, std::uint16_t flags, const ByteView& data);
    // False for a record that is not a drawing.
    bool PlayDrawing(std::uint16_t type, std::uint16_t flags, const ByteView& data);
    // Transforms, clipping, saved states, objects and the header.
    void PlayState(std::uint16_t type, std::uint16_t flags, const ByteView& data);
    void ReadObject(std::uint16_t flags, const ByteView& data);
    // The source part of an image onto the parallelogram of its upper-left, upper-right and
    // lower-left corners.
    void DrawImage(std::uint32_t id, const QRectF& source, const QPolygonF& corners);
    QBrush BrushOf(std::uint16_t flags, std::uint32_t id) const;
    QPen PenAt(std::uint32_t id) const;
    template <typename T>
    const T& ObjectAt(std::uint32_t id) const;

    void SetPageTransform(std::uint32_t unit, double scale);
    void MultiplyWorld(const QTransform& transform, std::uint16_t flags);
    void Clip(const QPainterPath& area, std::uint16_t flags);
    void Save(std::uint32_t index);
    void Restore(std::uint32_t index);
    void DrawString(std::uint16_t flags, const ByteView& data);

    void Fill(const QPainterPath& path, const QBrush& brush);
    void Stroke(const QPainterPath& path, const QPen& pen);
    void Begin();
    void End();
    // Saves the painter and sets it up for world coordinates (after `inner`), clipped to the
    // target and the clip region; the caller restores it.
    void BeginShape(const QTransform& inner = QTransform());

    QPainter& painter_;
    QTransform deviceToTarget_;
    QRect target_;
    double dpiX_ = 96;
    double dpiY_ = 96;
    bool ended_ = false;
    QTransform world_;
    QTransform page_;
    std::optional<QPainterPath> clip_;  // in target pixels
    std::vector<Saved> saved_;
    std::array<Object, 64> objects_;
};

}  // namespace pixaro::metafile
