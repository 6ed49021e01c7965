#pragma once

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QRegion>
#include <QTransform>

#include "picture/metafile/ClipState.h"
#include "picture/metafile/Fonts.h"

namespace pixaro::metafile {

// Pen styles and flags as the records give them.
inline constexpr int PsSolid = 0, PsDash = 1, PsDot = 2, PsDashDot = 3, PsDashDotDot = 4,
                     PsNull = 5, PsInsideFrame = 6, PsUserStyle = 7;
inline constexpr std::uint32_t PsStyleMask = 0x0F, PsEndCapMask = 0x0F00, PsJoinMask = 0xF000,
                               PsGeometric = 0x10000;
inline constexpr std::uint32_t PsEndCapSquare = 0x0100, PsEndCapFlat = 0x0200, PsJoinBevel = 0x1000,
                               PsJoinMiter = 0x2000;

inline constexpr int BsSolid = 0, BsNull = 1, BsHatched = 2, BsPattern = 3, BsDibPattern = 5,
                     BsDibPatternPt = 6;

struct Brush {
    int style = BsSolid;
    QColor color = Qt::white;
    int hatch = 0;
    QImage pattern;  // BS_PATTERN / BS_DIBPATTERN*
};

// A logical brush as GDI creates it: hatch styles past the diagonal cross (6 to 11) make a
// solid brush.
Brush LogicalBrush(int style, const QColor& color, int hatch);

struct Pen {
    std::uint32_t style = PsSolid;  // style, end cap, join and type bits
    double width = 0;               // logical units; 0 is one device pixel
    QColor color = Qt::black;
    std::vector<double> userDashes;  // PS_USERSTYLE, in logical units
    std::optional<Brush> pattern;    // a hatched or pattern brush that paints the stroke
};

// A clipping or filling region as a list of rectangles in the units it was recorded in.
struct Region {
    std::vector<QRectF> rects;
};

// A region keeps at most this many rectangles of those its record lists.
inline constexpr std::size_t MaxRegionRects = 4096;

struct Palette {};

// What a create record that cannot be read leaves in its slot: the slot is taken, as GDI
// takes it, and selecting it changes nothing.
struct Unreadable {};

using GdiObject = std::variant<Pen, Brush, LogicalFont, Region, Palette, Unreadable>;

// The metafile's object table. WMF puts each new object into the lowest free slot, EMF names
// the slot. Bad indexes find nothing; the table never grows beyond MaxObjects slots.
class ObjectTable {
  public:
    static constexpr std::size_t MaxObjects = 65536;

    void AddAtLowestFree(GdiObject object);
    void Put(std::uint32_t index, GdiObject object);
    const GdiObject* Find(std::uint32_t index) const;
    // The object at `index` when it is a T.
    template <typename T>
    const T* FindAs(std::uint32_t index) const {
        const GdiObject* object = Find(index);
        return object ? std::get_if<T>(object) : nullptr;
    }
    void Erase(std::uint32_t index);

  private:
    std::vector<std::optional<GdiObject>> slots_;
    std::size_t lowestFree_ = 0;  // no free slot below this one
};

inline constexpr int MmText = 1, MmLoMetric = 2, MmHiMetric = 3, MmLoEnglish = 4, MmHiEnglish = 5,
                     MmTwips = 6, MmIsotropic = 7, MmAnisotropic = 8;

// The binary raster operations, 1 to 16.
inline constexpr int R2Black = 1, R2NotMergePen = 2, R2MaskNotPen = 3, R2NotCopyPen = 4,
                     R2MaskPenNot = 5, R2Not = 6, R2XorPen = 7, R2NotMaskPen = 8, R2MaskPen = 9,
                     R2NotXorPen = 10, R2Nop = 11, R2MergeNotPen = 12, R2CopyPen = 13,
                     R2MergePenNot = 14, R2MergePen = 15, R2White = 16;

// Saved states beyond this many, of GDI's SaveDC and of EMF+'s Save alike, are not kept.
inline constexpr std::size_t MaxSavedStates = 1024;

// Everything SaveDC keeps and RestoreDC brings back.
struct DcState {
    Pen pen;
    Brush brush;
    LogicalFont font;
    QColor textColor = Qt::black;
    QColor backgroundColor = Qt::white;
    bool opaqueBackground = true;
    int textAlign = 0;
    bool windingFill = false;
    int rop2 = R2CopyPen;
    int stretchMode = 1;
    int mapMode = MmText;
    bool clockwiseArcs = false;
    QPointF windowOrg{0, 0};
    QPointF windowExt{1, 1};
    QPointF viewportOrg{0, 0};
    QPointF viewportExt{1, 1};
    bool viewportExtSet = false;  // placeable WMF: the file chose its own viewport extent
    QTransform world;
    QPointF position;
    QPointF brushOrigin{0, 0};  // device pixels where hatches and patterns start
    double charExtra = 0;       // logical units added after every character
    double breakExtra = 0;      // logical units spread over the breaks of the next text
    int breakCount = 0;
    ClipState clip;
};

}  // namespace pixaro::metafile
