#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRectF>

#include "picture/metafile/ClipState.h"
#include "picture/metafile/DeviceContext.h"
#include "picture/metafile/Gradient.h"
#include "picture/metafile/Header.h"
#include "picture/metafile/PageMapping.h"
#include "picture/metafile/PathRecorder.h"
#include "picture/metafile/RasterBlitter.h"
#include "picture/metafile/TextLayout.h"

namespace pixaro::metafile {

enum class ArcKind { Arc, ArcTo, Pie, Chord };

inline constexpr int EtoOpaque = 0x2, EtoClipped = 0x4;
inline constexpr std::uint32_t FloodFillSurface = 1;

// The device context of a playing metafile and its QPainter back end. Geometry comes in
// logical units and is mapped to the target rectangle here (window and viewport, map mode,
// world transform), then rounded to whole pixels as GDI rounds it; GDI's own drawing rules
// are kept where QPainter's differ. Every change of the state goes through a setter.
class Canvas {
  public:
    Canvas(QPainter& painter, const QRect& target, const Header& header);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    const DcState& State() const { return state_; }
    // Whether anything played so far mixes with the pixels beneath it, which only a target
    // that can be read back shows as GDI does.
    bool ReadsDestination() const { return readsDestination_; }
    ObjectTable& Objects() { return objects_; }
    // For the EMF+ records, which draw with their own state straight onto the target.
    QPainter& Painter() { return painter_; }
    const QRect& Target() const { return target_; }
    const QTransform& DeviceToTarget() const { return mapping_.DeviceToTarget(); }

    void SaveDc();
    // Negative: relative to the newest saved state; positive: the n-th saved state.
    void RestoreDc(int which);

    void Select(const GdiObject& object);
    void SelectFromTable(std::uint32_t index);

    // Attributes.
    void SetBackgroundMode(bool opaque) { state_.opaqueBackground = opaque; }
    void SetBackgroundColor(const QColor& colour) { state_.backgroundColor = colour; }
    void SetTextColor(const QColor& colour) { state_.textColor = colour; }
    void SetTextAlign(int align) { state_.textAlign = align; }
    void SetPolyFillMode(bool winding) { state_.windingFill = winding; }
    void SetRop2(int rop);
    void SetStretchMode(int mode) { state_.stretchMode = mode; }
    void SetArcDirection(bool clockwise) { state_.clockwiseArcs = clockwise; }
    void SetBrushOrigin(QPointF origin) { state_.brushOrigin = origin; }
    void SetCharExtra(double extra) { state_.charExtra = extra; }
    void SetTextJustification(double extra, int breaks);

    // Mapping.
    void SetMapMode(int mode);
    void SetWindowOrg(QPointF origin) { state_.windowOrg = origin; }
    void SetWindowExt(QPointF extent);
    void SetViewportOrg(QPointF origin) { state_.viewportOrg = origin; }
    void SetViewportExt(QPointF extent);
    void ScaleWindowExt(double xNum, double xDenom, double yNum, double yDenom);
    void ScaleViewportExt(double xNum, double xDenom, double yNum, double yDenom);
    void SetWorldTransform(const QTransform& transform);
    void ModifyWorldTransform(const QTransform& transform, int mode);
    QTransform Mapping() const;

    // Drawing, in logical units.
    void MoveTo(QPointF point);
    void LineTo(QPointF point);
    void Polyline(const QPolygonF& points);
    void PolylineTo(const QPolygonF& points);
    void PolyBezier(const QPolygonF& points);
    void PolyBezierTo(const QPolygonF& points);
    void Polygon(const QPolygonF& points);
    void PolyPolygon(const std::vector<QPolygonF>& polygons);
    void PolyPolyline(const std::vector<QPolygonF>& polylines);
    // Points with a kind each: move to, line to, Bézier to (three points), and the flag
    // that closes the figure.
    void PolyDraw(const QPolygonF& points, const std::vector<std::uint8_t>& types);
    void Rectangle(const QRectF& box);
    void RoundRect(const QRectF& box, QSizeF corner);
    void Ellipse(const QRectF& box);
    void Arc(const QRectF& box, QPointF start, QPointF end, ArcKind kind);
    void AngleArc(QPointF center, double radius, double startDegrees, double sweepDegrees);
    void SetPixel(QPointF point, const QColor& color);
    void Text(QPointF origin, const QString& text, const std::vector<double>& advances, int options,
              const std::optional<QRectF>& box);
    void Bitmap(const QRectF& destination, const QImage& image, const QRectF& source,
                std::uint32_t rop);
    // The source part of `image` onto the parallelogram whose upper-left, upper-right and
    // lower-left corners are given, copied.
    void ParallelogramBitmap(const std::array<QPointF, 3>& corners, const QImage& image,
                             const QRectF& source);
    // The source at `sourceOrigin`, as large as `destination`, through a monochrome mask
    // whose pixel `maskOrigin` lies on that origin: the raster operation's foreground code
    // where the mask is set, its background code (the top byte) where it is clear.
    void MaskBitmap(const QRectF& destination, const QImage& image, QPoint sourceOrigin,
                    const QImage& mask, QPoint maskOrigin, std::uint32_t rop4);
    void PatBlt(const QRectF& destination, std::uint32_t rop);
    // Fills with the brush from `start` out to the border `colour`, or with `surface` over
    // the pixels of that colour; only where the target can be read back.
    void FloodFill(QPointF start, const QColor& colour, bool surface);
    void GradientFill(const std::vector<GradientVertex>& vertices,
                      const std::vector<std::array<std::uint32_t, 3>>& shapes, GradientMode mode);
    // Regions in logical units, painted with a brush, framed or inverted.
    void FillRegion(const Region& region, const Brush& brush);
    void FrameRegion(const Region& region, const Brush& brush, QSizeF frame);
    void InvertRegion(const Region& region);

    // Clipping. Clip regions of EMF records are in reference device pixels.
    void IntersectClipRect(const QRectF& box);
    void ExcludeClipRect(const QRectF& box);
    void SelectClipRegion(const Region& region, RegionMode mode, bool deviceUnits);
    void OffsetClip(QPointF offset);

    // Paths.
    void BeginPath() { recorder_.Begin(); }
    void EndPath() { recorder_.End(); }
    void AbortPath() { recorder_.Abort(); }
    void CloseFigure() { recorder_.CloseFigure(); }
    void FillPath();
    void StrokePath();
    void StrokeAndFillPath();
    void SelectClipPath(RegionMode mode);

  private:
    enum class Ink { Stroke, Fill, FillAndStroke };

    void Emit(const QPainterPath& device, Ink ink, bool continues = false);
    void EmitLogical(const QPainterPath& logical, Ink ink, bool continues = false);
    void EmitBox(const QRectF& box, const QPainterPath& shape, Ink ink);
    void Paint(const QPainterPath& path, Ink ink);
    void FillDevicePath(const QPainterPath& path, const Brush& brush);
    bool MixBitmap(const std::pair<QPointF, QPointF>& corners, const QImage& source,
                   const QRectF& from, const QImage& mask, QPoint maskShift, std::uint8_t fore,
                   std::uint8_t back);
    QPen DevicePen() const;
    bool SetCompositionForRop2();
    void ApplyClip();
    QRegion DeviceRegion(const Region& region, bool deviceUnits) const;
    QPainterPath ArcPath(const QRectF& box, QPointF start, QPointF end, ArcKind kind) const;
    void DrawText(const TextLayout& layout, const QString& text);
    void DrawBitmap(const QTransform& unit, const QImage& image, const QRectF& from,
                    std::uint32_t rop);

    QPainter& painter_;
    QRect target_;
    PageMapping mapping_;
    RasterBlitter blitter_;
    DcState state_;
    std::vector<DcState> saved_;
    ObjectTable objects_;
    PathRecorder recorder_;
    std::uint64_t appliedClip_ = 0;
    bool readsDestination_ = false;
    bool boxesKeepLowerRight_ = false;
};

}  // namespace pixaro::metafile
