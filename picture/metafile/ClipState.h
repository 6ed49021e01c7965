#pragma once

#include <cstdint>
#include <optional>

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRectF>
#include <QRegion>
#include <QTransform>

namespace pixaro::metafile {

enum class RegionMode { And = 1, Or = 2, Xor = 3, Diff = 4, Copy = 5 };

// The clipping region of a device context, in target pixels; unset means everything.
// Each change gives it a new generation, so a painter is only told again after a change,
// also when SaveDC and RestoreDC bring back an older copy.
class ClipState {
  public:
    void Reset();
    void Combine(const QRegion& region, RegionMode mode, const QRect& everything);
    void Offset(QPoint shift);
    // Sets the painter's clip unless it already has this one; `applied` remembers that.
    void ApplyTo(QPainter& painter, const QRect& target, std::uint64_t& applied) const;

  private:
    void Changed();

    std::optional<QRegion> region_;
    std::uint64_t generation_ = 0;  // 0: never set
};

// The toolkit's polygon regions give up on polygons taller than 100,000 rows and leak their
// edge tables when they do. A clip never reaches beyond the target's rows, so the polygon is
// cut to them first, in bands well below that height.
QRegion PolygonRegion(const QPolygonF& polygon, Qt::FillRule rule, const QRect& rows);

// A logical rectangle as the pixels it covers on the target, whose `rows` bound it.
QRegion MappedRect(const QTransform& mapping, const QRectF& box, const QRect& rows);

// Coordinates the raster engine can work with: finite and within a hundred million pixels.
bool Drawable(const QRectF& bounds);
inline bool Drawable(const QPainterPath& path) { return Drawable(path.controlPointRect()); }

}  // namespace pixaro::metafile
