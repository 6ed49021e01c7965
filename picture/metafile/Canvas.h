#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRectF>

#include "picture/metafile/DeviceContext.h"
#include "picture/metafile/Header.h"

namespace pixaro::metafile {

enum class ArcKind { Arc, ArcTo, Pie, Chord };

enum class RegionMode { And = 1, Or = 2, Xor = 3, Diff = 4, Copy = 5 };

inline constexpr int EtoOpaque = 0x2, EtoClipped = 0x4;

// The device context of a playing metafile and its QPainter back end. Geometry comes in
// logical units and is mapped to the target rectangle here (window and viewport, map mode,
// world transform); GDI's own drawing rules are kept where QPainter's differ.
class Canvas {
  public:
    Canvas(QPainter& painter, const QRect& target, const Header& header);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    DcState& State() { return state_; }
    ObjectTable& Objects() { return objects_; }

    void SaveDc();
    // Negative: relative to the newest saved state; positive: the n-th saved state.
    void RestoreDc(int which);

    void Select(const GdiObject& object);
    void SelectFromTable(std::uint32_t index);

    // Mapping.
    void SetMapMode(int mode);
    void SetWindowOrg(QPointF origin) { state_.windowOrg = origin; }
    void SetWindowExt(QPointF extent);
    void SetViewportOrg(QPointF origin) { state_.viewportOrg = origin; }
    void SetViewportExt(QPointF extent);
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
    void PatBlt(const QRectF& destination, std::uint32_t rop);
    // A region in logical units (WMF) or reference device pixels (EMF), painted with a brush.
    void FillRegion(const Region& region, const Brush& brush, bool deviceUnits);

    // Clipping.
    void IntersectClipRect(const QRectF& box);
    void ExcludeClipRect(const QRectF& box);
    void SelectClipRegion(const Region& region, RegionMode mode, bool deviceUnits);
    void OffsetClip(QPointF offset);

    // Paths.
    void BeginPath();
    void EndPath() { recording_ = false; }
    void AbortPath();
    void CloseFigure();
    void FillPath();
    void StrokePath();
    void StrokeAndFillPath();
    void SelectClipPath(RegionMode mode);

  private:
    QTransform PageTransform() const;
    double LinearScale(const QTransform& mapping) const;
    void Shape(const QPainterPath& logical, bool fill, bool stroke);
    void PaintDevicePath(const QPainterPath& path, bool fill, bool stroke);
    void FillDevicePath(const QPainterPath& path, const Brush& brush);
    QPen DevicePen() const;
    bool SetCompositionForRop2();
    void ApplyClip();
    void CombineClip(const QRegion& region, RegionMode mode);
    QRegion DeviceRegion(const Region& region, bool deviceUnits) const;
    QPainterPath ArcPath(const QRectF& box, QPointF start, QPointF end, ArcKind kind) const;
    double CellToEm(const QString& family);
    void DrawTextRun(const QString& text, const std::vector<double>& advances, QPointF reference);

    QPainter& painter_;
    QRect target_;
    Header header_;
    QTransform deviceToTarget_;
    DcState state_;
    std::vector<DcState> saved_;
    ObjectTable objects_;
    bool recording_ = false;
    QPainterPath path_;  // the path being recorded, in target pixels
    std::uint64_t clipVersion_ = 1;
    std::uint64_t appliedClipVersion_ = 0;
    std::map<QString, double> cellToEm_;  // ascent plus descent per em, by family
};

}  // namespace pixaro::metafile
