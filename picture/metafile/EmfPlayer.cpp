#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include "picture/metafile/Dib.h"
#include "picture/metafile/EmfFields.h"
#include "picture/metafile/EmfPlusPlayer.h"
#include "picture/metafile/Players.h"
#include "picture/metafile/RecordTypes.h"

namespace pixaro::metafile {

namespace {

using namespace emf;

constexpr std::size_t MaxUserDashes = 16;

bool IsCreateRecord(std::uint32_t type) {
    switch (type) {
        case EmrCreatePen:
        case EmrCreateBrushIndirect:
        case EmrCreatePalette:
        case EmrExtCreateFontIndirectW:
        case EmrCreateMonoBrush:
        case EmrCreateDibPatternBrushPt:
        case EmrExtCreatePen:
            return true;
        default:
            return false;
    }
}

class EmfPlayer {
  public:
    explicit EmfPlayer(Canvas& canvas) : canvas_(canvas) {}
    // False for a record we do not play.
    bool Play(std::uint32_t type, const ByteView& r);

  private:
    bool PlayState(std::uint32_t type, const ByteView& r);
    bool PlayObject(std::uint32_t type, const ByteView& r);
    bool PlayDrawing(std::uint32_t type, const ByteView& r);
    bool PlayPath(std::uint32_t type, const ByteView& r);
    bool PlayBitmap(std::uint32_t type, const ByteView& r);
    // One EMRTEXT structure of a text record, starting at `at`.
    void Text(const ByteView& r, std::size_t at, bool wide);
    void PolyText(const ByteView& r, bool wide);
    void PolyDraw(const ByteView& r, bool small);
    void SmallText(const ByteView& r);
    void GradientFill(const ByteView& r);
    void BlendedBitmap(std::uint32_t type, const ByteView& r);
    void MaskedBitmap(const ByteView& r);
    void ParallelogramBitmap(const ByteView& r);
    void CreateExtPen(const ByteView& r);
    void ClipRegion(const ByteView& r);

    Canvas& canvas_;
};

bool EmfPlayer::Play(std::uint32_t type, const ByteView& r) {
    // EMF+ comments and records we do not play draw nothing.
    return PlayState(type, r) || PlayObject(type, r) || PlayDrawing(type, r) || PlayPath(type, r) ||
           PlayBitmap(type, r);
}

bool EmfPlayer::PlayState(std::uint32_t type, const ByteView& r) {
    switch (type) {
        case EmrSetWindowExtEx:
            canvas_.SetWindowExt(PointL(r, 8));
            return true;
        case EmrSetWindowOrgEx:
            canvas_.SetWindowOrg(PointL(r, 8));
            return true;
        case EmrSetViewportExtEx:
            canvas_.SetViewportExt(PointL(r, 8));
            return true;
        case EmrSetViewportOrgEx:
            canvas_.SetViewportOrg(PointL(r, 8));
            return true;
        case EmrScaleViewportExtEx:
            canvas_.ScaleViewportExt(r.I32(8), r.I32(12), r.I32(16), r.I32(20));
            return true;
        case EmrScaleWindowExtEx:
            canvas_.ScaleWindowExt(r.I32(8), r.I32(12), r.I32(16), r.I32(20));
            return true;
        case EmrSetBrushOrgEx:
            canvas_.SetBrushOrigin(PointL(r, 8));
            return true;
        case EmrSetTextJustification:
            canvas_.SetTextJustification(r.I32(8), r.I32(12));
            return true;
        case EmrSetMapMode:
            canvas_.SetMapMode(r.I32(8));
            return true;
        case EmrSetBkMode:
            canvas_.SetBackgroundMode(r.U32(8) == 2);
            return true;
        case EmrSetPolyFillMode:
            canvas_.SetPolyFillMode(r.U32(8) == 2);
            return true;
        case EmrSetRop2:
            canvas_.SetRop2(r.I32(8));
            return true;
        case EmrSetStretchBltMode:
            canvas_.SetStretchMode(r.I32(8));
            return true;
        case EmrSetTextAlign:
            canvas_.SetTextAlign(r.I32(8));
            return true;
        case EmrSetTextColor:
            canvas_.SetTextColor(ColorRef(r.U32(8)));
            return true;
        case EmrSetBkColor:
            canvas_.SetBackgroundColor(ColorRef(r.U32(8)));
            return true;
        case EmrSetArcDirection:
            canvas_.SetArcDirection(r.U32(8) == 2);
            return true;
        case EmrSaveDc:
            canvas_.SaveDc();
            return true;
        case EmrRestoreDc:
            canvas_.RestoreDc(r.I32(8));
            return true;
        case EmrSetWorldTransform:
            canvas_.SetWorldTransform(XFormAt(r, 8));
            return true;
        case EmrModifyWorldTransform:
            canvas_.ModifyWorldTransform(XFormAt(r, 8), r.I32(32));
            return true;
        case EmrExcludeClipRect:
            canvas_.ExcludeClipRect(RectL(r, 8));
            return true;
        case EmrIntersectClipRect:
            canvas_.IntersectClipRect(RectL(r, 8));
            return true;
        case EmrOffsetClipRgn:
            canvas_.OffsetClip(PointL(r, 8));
            return true;
        case EmrExtSelectClipRgn:
            ClipRegion(r);
            return true;
        default:
            return false;
    }
}

bool EmfPlayer::PlayObject(std::uint32_t type, const ByteView& r) {
    switch (type) {
        case EmrSelectObject: {
            const std::uint32_t index = r.U32(8);
            if (index & StockObject)
                canvas_.Select(StockObjectFor(index));
            else
                canvas_.SelectFromTable(index);
            return true;
        }
        case EmrDeleteObject:
            canvas_.Objects().Erase(r.U32(8));
            return true;
        case EmrCreatePen: {
            Pen pen;
            pen.style = r.U32(12);
            pen.width = r.I32(16);
            pen.color = ColorRef(r.U32(24));
            canvas_.Objects().Put(r.U32(8), pen);
            return true;
        }
        case EmrExtCreatePen:
            CreateExtPen(r);
            return true;
        case EmrCreateBrushIndirect:
            canvas_.Objects().Put(r.U32(8),
                                  LogicalBrush(static_cast<int>(r.U32(12)), ColorRef(r.U32(16)),
                                               static_cast<int>(r.U32(20))));
            return true;
        case EmrCreateMonoBrush:
        case EmrCreateDibPatternBrushPt: {
            Brush brush;
            brush.style = BsDibPatternPt;
            brush.color = Qt::black;
            brush.pattern = BitmapOf(r, 16, 24);
            canvas_.Objects().Put(r.U32(8), brush);
            return true;
        }
        case EmrCreatePalette:
            canvas_.Objects().Put(r.U32(8), Palette{});
            return true;
        case EmrExtCreateFontIndirectW:
            canvas_.Objects().Put(r.U32(8), ReadLogFont(r.From(12), EmfLogFont));
            return true;
        default:
            return false;
    }
}

bool EmfPlayer::PlayDrawing(std::uint32_t type, const ByteView& r) {
    switch (type) {
        case EmrMoveToEx:
            canvas_.MoveTo(PointL(r, 8));
            return true;
        case EmrLineTo:
            canvas_.LineTo(PointL(r, 8));
            return true;
        case EmrPolyline:
            canvas_.Polyline(PolyPoints(r, false));
            return true;
        case EmrPolyline16:
            canvas_.Polyline(PolyPoints(r, true));
            return true;
        case EmrPolylineTo:
            canvas_.PolylineTo(PolyPoints(r, false));
            return true;
        case EmrPolylineTo16:
            canvas_.PolylineTo(PolyPoints(r, true));
            return true;
        case EmrPolygon:
            canvas_.Polygon(PolyPoints(r, false));
            return true;
        case EmrPolygon16:
            canvas_.Polygon(PolyPoints(r, true));
            return true;
        case EmrPolyBezier:
            canvas_.PolyBezier(PolyPoints(r, false));
            return true;
        case EmrPolyBezier16:
            canvas_.PolyBezier(PolyPoints(r, true));
            return true;
        case EmrPolyBezierTo:
            canvas_.PolyBezierTo(PolyPoints(r, false));
            return true;
        case EmrPolyBezierTo16:
            canvas_.PolyBezierTo(PolyPoints(r, true));
            return true;
        case EmrPolyPolygon:
            canvas_.PolyPolygon(PolyPolyPoints(r, false));
            return true;
        case EmrPolyPolygon16:
            canvas_.PolyPolygon(PolyPolyPoints(r, true));
            return true;
        case EmrPolyPolyline:
            canvas_.PolyPolyline(PolyPolyPoints(r, false));
            return true;
        case EmrPolyPolyline16:
            canvas_.PolyPolyline(PolyPolyPoints(r, true));
            return true;
        case EmrRectangle:
            canvas_.Rectangle(RectL(r, 8));
            return true;
        case EmrRoundRect:
            canvas_.RoundRect(RectL(r, 8), QSizeF(r.I32(24), r.I32(28)));
            return true;
        case EmrEllipse:
            canvas_.Ellipse(RectL(r, 8));
            return true;
        case EmrArc:
            canvas_.Arc(RectL(r, 8), PointL(r, 24), PointL(r, 32), ArcKind::Arc);
            return true;
        case EmrArcTo:
            canvas_.Arc(RectL(r, 8), PointL(r, 24), PointL(r, 32), ArcKind::ArcTo);
            return true;
        case EmrChord:
            canvas_.Arc(RectL(r, 8), PointL(r, 24), PointL(r, 32), ArcKind::Chord);
            return true;
        case EmrPie:
            canvas_.Arc(RectL(r, 8), PointL(r, 24), PointL(r, 32), ArcKind::Pie);
            return true;
        case EmrAngleArc:
            canvas_.AngleArc(PointL(r, 8), r.U32(16), r.F32(20), r.F32(24));
            return true;
        case EmrSetPixelV:
            canvas_.SetPixel(PointL(r, 8), ColorRef(r.U32(16)));
            return true;
        case EmrExtFloodFill:
            canvas_.FloodFill(PointL(r, 8), ColorRef(r.U32(16)), r.U32(20) == FloodFillSurface);
            return true;
        case EmrExtTextOutA:
            Text(r, 36, false);
            return true;
        case EmrExtTextOutW:
            Text(r, 36, true);
            return true;
        case EmrFillRgn:
            if (const Brush* brush = canvas_.Objects().FindAs<Brush>(r.U32(28)))
                canvas_.FillRegion(RegionOf(r, 24, 32), *brush);
            return true;
        case EmrFrameRgn:
            if (const Brush* brush = canvas_.Objects().FindAs<Brush>(r.U32(28)))
                canvas_.FrameRegion(RegionOf(r, 24, 40), *brush, QSizeF(r.I32(32), r.I32(36)));
            return true;
        case EmrInvertRgn:
            canvas_.InvertRegion(RegionOf(r, 24, 28));
            return true;
        case EmrPaintRgn:
            canvas_.FillRegion(RegionOf(r, 24, 28), canvas_.State().brush);
            return true;
        case EmrGradientFill:
            GradientFill(r);
            return true;
        case EmrSmallTextOut:
            SmallText(r);
            return true;
        case EmrPolyTextOutA:
        case EmrPolyTextOutW:
            PolyText(r, type == EmrPolyTextOutW);
            return true;
        case EmrPolyDraw:
        case EmrPolyDraw16:
            PolyDraw(r, type == EmrPolyDraw16);
            return true;
        default:
            return false;
    }
}

bool EmfPlayer::PlayPath(std::uint32_t type, const ByteView& r) {
    switch (type) {
        case EmrBeginPath:
            canvas_.BeginPath();
            return true;
        case EmrEndPath:
            canvas_.EndPath();
            return true;
        case EmrCloseFigure:
            canvas_.CloseFigure();
            return true;
        case EmrAbortPath:
            canvas_.AbortPath();
            return true;
        case EmrFillPath:
            canvas_.FillPath();
            return true;
        case EmrStrokePath:
            canvas_.StrokePath();
            return true;
        case EmrStrokeAndFillPath:
            canvas_.StrokeAndFillPath();
            return true;
        case EmrSelectClipPath: {
            const std::uint32_t mode = r.U32(8);
            if (mode >= 1 && mode <= 5) canvas_.SelectClipPath(static_cast<RegionMode>(mode));
            return true;
        }
        default:
            return false;
    }
}

bool EmfPlayer::PlayBitmap(std::uint32_t type, const ByteView& r) {
    switch (type) {
        case EmrAlphaBlend:
        case EmrTransparentBlt:
            BlendedBitmap(type, r);
            return true;
        case EmrMaskBlt:
            MaskedBitmap(r);
            return true;
        case EmrPlgBlt:
            ParallelogramBitmap(r);
            return true;
        case EmrBitBlt:
        case EmrStretchBlt: {
            const QRectF destination(r.I32(24), r.I32(28), r.I32(32), r.I32(36));
            const std::uint32_t rop = r.U32(40);
            const QImage image = BitmapOf(r, 84, 92);
            if (image.isNull()) {
                canvas_.PatBlt(destination, rop);
                return true;
            }
            const QSizeF sourceSize =
                type == EmrStretchBlt ? QSizeF(r.I32(100), r.I32(104)) : destination.size();
            canvas_.Bitmap(destination, image, QRectF(QPointF(r.I32(44), r.I32(48)), sourceSize),
                           rop);
            return true;
        }
        case EmrStretchDiBits:
        case EmrSetDiBitsToDevice: {
            const QImage image = BitmapOf(r, 48, 56);
            if (image.isNull()) return true;
            const bool stretch = type == EmrStretchDiBits;
            const double sourceWidth = r.I32(40), sourceHeight = r.I32(44);
            const QRectF destination(r.I32(24), r.I32(28), stretch ? r.I32(72) : sourceWidth,
                                     stretch ? r.I32(76) : sourceHeight);
            // DIB source rectangles count rows from the bottom.
            const QRectF source(r.I32(32), image.height() - r.I32(36) - sourceHeight, sourceWidth,
                                sourceHeight);
            canvas_.Bitmap(destination, image, source, stretch ? r.U32(68) : 0xCC0020);
            return true;
        }
        default:
            return false;
    }
}

void EmfPlayer::CreateExtPen(const ByteView& r) {
    Pen pen;
    pen.style = r.U32(28);
    pen.width = r.U32(32);
    pen.color = ColorRef(r.U32(40));
    const std::uint32_t dashEntries = r.U32(48);
    if ((pen.style & PsStyleMask) == PsUserStyle) {
        const std::size_t entries = std::min<std::size_t>(dashEntries, MaxUserDashes);
        for (std::size_t i = 0; i < entries && r.Has(52 + 4 * i, 4); ++i)
            pen.userDashes.push_back(r.U32(52 + 4 * i));
    } else if (dashEntries != 0) {
        // GDI creates no pen from dash entries without the user-style flag; selecting the
        // slot leaves the previous pen.
        canvas_.Objects().Put(r.U32(8), Unreadable{});
        return;
    }
    const int brushStyle = static_cast<int>(r.U32(36));
    if (brushStyle == BsNull) pen.style = (pen.style & ~PsStyleMask) | PsNull;
    if (brushStyle == BsHatched) {
        const Brush brush = LogicalBrush(brushStyle, pen.color, static_cast<int>(r.U32(44)));
        if (brush.style == BsHatched) pen.pattern = brush;
    } else if (brushStyle == BsDibPattern || brushStyle == BsDibPatternPt) {
        const QImage bitmap = BitmapOf(r, 12, 20);
        if (!bitmap.isNull()) pen.pattern = Brush{brushStyle, pen.color, 0, bitmap};
    }
    canvas_.Objects().Put(r.U32(8), pen);
}

void EmfPlayer::ClipRegion(const ByteView& r) {
    const std::uint32_t mode = r.U32(12);
    if (mode < 1 || mode > 5) return;
    canvas_.SelectClipRegion(RegionOf(r, 8, 16), static_cast<RegionMode>(mode), true);
}

void EmfPlayer::Text(const ByteView& r, std::size_t at, bool wide) {
    const QPointF origin = PointL(r, at);
    const std::size_t count = r.U32(at + 8);
    const std::size_t offset = r.U32(at + 12);
    const int options = static_cast<int>(r.U32(at + 16));
    const QRectF box = RectL(r, at + 20);
    const std::size_t dxOffset = r.U32(at + 36);
    const std::size_t charSize = wide ? 2 : 1;
    if (count > r.Size() || !r.Has(offset, count * charSize)) throw OutOfBounds{};
    const DecodedText decoded = TextOf(r.Sub(offset, count * charSize), wide, canvas_.State().font);
    std::vector<double> advances;
    if (dxOffset && r.Has(dxOffset, count * 4)) {
        for (std::size_t i = 0; i < count; ++i) advances.push_back(r.I32(dxOffset + 4 * i));
        advances = AdvancesPerUnit(advances, decoded.bytesPerUnit);
    }
    const bool hasBox = box.width() != 0 && box.height() != 0;
    canvas_.Text(origin, decoded.text, advances, options,
                 hasBox ? std::optional<QRectF>(box) : std::nullopt);
}

void EmfPlayer::PolyText(const ByteView& r, bool wide) {
    constexpr std::size_t EmrTextSize = 40;
    const std::size_t strings = r.U32(36);
    for (std::size_t i = 0; i < strings && r.Has(40 + i * EmrTextSize, EmrTextSize); ++i)
        Text(r, 40 + i * EmrTextSize, wide);
}

void EmfPlayer::PolyDraw(const ByteView& r, bool small) {
    const std::size_t count = r.U32(24);
    const QPolygonF points = Points(r, 28, count, small);
    const std::size_t typesAt = 28 + count * (small ? 4 : 8);
    if (!r.Has(typesAt, count)) throw OutOfBounds{};
    std::vector<std::uint8_t> types;
    for (std::size_t i = 0; i < count; ++i) types.push_back(r.U8(typesAt + i));
    canvas_.PolyDraw(points, types);
}

void EmfPlayer::SmallText(const ByteView& r) {
    constexpr std::uint32_t NoRect = 0x100, SmallChars = 0x200;
    const QPointF origin = PointL(r, 8);
    const std::size_t count = r.U32(16);
    const std::uint32_t options = r.U32(20);
    std::size_t at = 36;
    std::optional<QRectF> box;
    if (!(options & NoRect)) {
        box = RectL(r, at);
        at += 16;
    }
    const bool wide = !(options & SmallChars);
    if (count > r.Size() || !r.Has(at, count * (wide ? 2 : 1))) throw OutOfBounds{};
    const QString text = TextOf(r.Sub(at, count * (wide ? 2 : 1)), wide, canvas_.State().font).text;
    canvas_.Text(origin, text, {}, static_cast<int>(options & (EtoOpaque | EtoClipped)), box);
}

void EmfPlayer::GradientFill(const ByteView& r) {
    constexpr std::size_t MaxVertices = 65536;
    const std::size_t vertexCount = r.U32(24), shapeCount = r.U32(28);
    const auto mode = r.U32(32);
    if (mode > 2 || vertexCount > MaxVertices || shapeCount > MaxVertices) return;
    std::vector<GradientVertex> vertices;
    for (std::size_t i = 0; i < vertexCount; ++i) {
        const std::size_t at = 36 + 16 * i;
        vertices.push_back(
            {PointL(r, at), QColor(r.U16(at + 8) >> 8, r.U16(at + 10) >> 8, r.U16(at + 12) >> 8)});
    }
    const std::size_t corners = mode == 2 ? 3 : 2;
    std::size_t at = 36 + 16 * vertexCount;
    std::vector<std::array<std::uint32_t, 3>> shapes;
    for (std::size_t i = 0; i < shapeCount; ++i, at += 4 * corners)
        shapes.push_back({r.U32(at), r.U32(at + 4), corners == 3 ? r.U32(at + 8) : 0});
    canvas_.GradientFill(vertices, shapes, static_cast<GradientMode>(mode));
}

// A blit through a mask with a four-part raster operation.
void EmfPlayer::MaskedBitmap(const ByteView& r) {
    const QRectF destination(r.I32(24), r.I32(28), r.I32(32), r.I32(36));
    const std::uint32_t rop = r.U32(40);
    const QImage image = BitmapOf(r, 84, 92);
    if (image.isNull()) {
        canvas_.PatBlt(destination, rop & 0xFFFFFF);
        return;
    }
    canvas_.MaskBitmap(destination, image, QPoint(r.I32(44), r.I32(48)), BitmapOf(r, 112, 120),
                       QPoint(r.I32(100), r.I32(104)), rop);
}

// A bitmap drawn onto a parallelogram: its corners upper left, upper right and lower left;
// a mask, when there is one, leaves the destination where it is clear.
void EmfPlayer::ParallelogramBitmap(const ByteView& r) {
    const QImage image = BitmapOf(r, 96, 104);
    if (image.isNull()) return;
    const std::array<QPointF, 3> corners = {PointL(r, 24), PointL(r, 32), PointL(r, 40)};
    const QPoint sourceOrigin(r.I32(48), r.I32(52));
    const QRectF source(sourceOrigin, QSizeF(r.I32(56), r.I32(60)));
    const QImage mask = BitmapOf(r, 124, 132);
    canvas_.ParallelogramBitmap(
        corners,
        mask.isNull() ? image
                      : Masked(image, mask, sourceOrigin, QPoint(r.I32(112), r.I32(116)), true),
        source);
}

// Alpha blends and transparent blits: a bitmap drawn over what is there.
void EmfPlayer::BlendedBitmap(std::uint32_t type, const ByteView& r) {
    constexpr int SourceAlpha = 1;
    QImage image = BitmapOf(r, 84, 92);
    if (image.isNull()) return;
    if (type == EmrAlphaBlend) {
        const std::size_t infoOffset = r.U32(84), infoSize = r.U32(88);
        const std::size_t bitsOffset = r.U32(92), bitsSize = r.U32(96);
        if (r.U8(43) == SourceAlpha && r.Has(infoOffset, infoSize) && r.Has(bitsOffset, bitsSize))
            image = WithDibAlpha(image, r.Sub(infoOffset, infoSize), r.Sub(bitsOffset, bitsSize));
        image = WithConstantAlpha(image, r.U8(42));
    } else {
        image = WithoutColour(image, ColorRef(r.U32(40)).rgb());
    }
    const QRectF destination(r.I32(24), r.I32(28), r.I32(32), r.I32(36));
    const QRectF source(r.I32(44), r.I32(48), r.I32(100), r.I32(104));
    canvas_.Bitmap(destination, image, source, 0xCC0020);
}

}  // namespace

void PlayEmf(const ByteView& file, const Header& header, Canvas& canvas, const RecordLog& log) {
    EmfPlayer player(canvas);
    // GDI+ records draw only where GDI draws nothing: a dual file's GDI records are its drawing.
    std::optional<EmfPlusPlayer> plus;
    if (!HasGdiDrawing(file, header)) plus.emplace(canvas);
    std::size_t at = header.firstRecord;
    while (file.Has(at, 8)) {
        const std::uint32_t type = file.U32(at);
        const std::size_t size = file.U32(at + 4);
        if (size < 8 || !file.Has(at, size)) break;
        if (type == EmrEof) break;
        RecordOutcome outcome = RecordOutcome::Played;
        if (type != EmrHeader) {
            const ByteView record = file.Sub(at, size);
            try {
                if (plus && type == EmrComment && IsEmfPlusComment(record))
                    plus->PlayComment(record);
                else if (!player.Play(type, record))
                    outcome = RecordOutcome::NotPlayed;
            } catch (const OutOfBounds&) {
                // A record shorter than its contents is skipped; a create record still takes
                // the slot it names.
                outcome = RecordOutcome::Damaged;
                if (IsCreateRecord(type) && record.Has(8, 4))
                    canvas.Objects().Put(record.U32(8), Unreadable{});
            }
        }
        if (log) log({at, type, outcome});
        at += size;
    }
}

}  // namespace pixaro::metafile
