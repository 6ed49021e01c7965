#pragma once

#include <optional>
#include <utility>

#include <QPainterPath>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QTransform>

#include "picture/metafile/DeviceContext.h"
#include "picture/metafile/Header.h"

namespace pixaro::metafile {

// How logical units reach the target: window and viewport, map mode and world transform of
// a device context, over the picture's header and the target rectangle. Pure: the state
// it maps comes with every call.
class PageMapping {
  public:
    PageMapping(const Header& header, const QRect& target);

    // Logical units to target pixels.
    QTransform Mapping(const DcState& state) const { return state.world * Page(state); }
    // Page units (after the world transform) to target pixels.
    QTransform Page(const DcState& state) const;
    // Pixels of the EMF reference device to target pixels; identity for a placeable WMF.
    const QTransform& DeviceToTarget() const { return deviceToTarget_; }
    // Where hatches and patterns start on the target, in whole pixels.
    QPointF PatternOrigin(QPointF brushOrigin) const;

    // The mapping part of the state changes as GDI changes it, ignoring what GDI ignores.
    static void SetMapMode(DcState& state, int mode);
    static void SetWindowExt(DcState& state, QPointF extent);
    static void SetViewportExt(DcState& state, QPointF extent);
    static void ScaleWindowExt(DcState& state, double xNum, double xDenom, double yNum,
                               double yDenom);
    void ScaleViewportExt(DcState& state, double xNum, double xDenom, double yNum,
                          double yDenom) const;
    static void SetWorldTransform(DcState& state, const QTransform& transform);
    static void ModifyWorldTransform(DcState& state, const QTransform& transform, int mode);

  private:
    QTransform PlaceablePage(const DcState& state) const;
    QTransform EnhancedPage(const DcState& state) const;

    Header header_;
    QRect target_;
    QTransform deviceToTarget_;
};

bool Finite(const QTransform& transform);

// Device coordinates are whole pixels, as GDI rounds them after mapping.
QPointF Rounded(QPointF point);
QPainterPath Snapped(QPainterPath path);

// GDI's boxes leave out their right and bottom edge: the box's corners, rounded on the
// device, with the larger of each pair one pixel in. An inside-frame pen's outline moves it
// `insideMargin` pixels further in on every side. None when the mapping turns the box.
std::optional<QTransform> BoxToDevice(const QTransform& mapping, const QRectF& box,
                                      std::optional<double> insideMargin);

// A bitmap destination's corners on whole device pixels, in the order the file gives them
// (a negative extent mirrors); none when the mapping turns the picture.
std::optional<std::pair<QPointF, QPointF>> DeviceCorners(const QTransform& mapping,
                                                         const QRectF& destination);

}  // namespace pixaro::metafile
