/*
 * Turns raw metafile bytes into values the players can use, and record type numbers into text for
 * logs. The two readers work on a view of bytes: one assembles a logical font whose field
 * positions follow from the layout it is given, the other builds a transform from six floats at an
 * offset. The naming function rests on two constant tables, one indexed directly by EMF type and
 * one searched by WMF function. The functions do not call one another and keep nothing between
 * calls, so they can be used in any order.
 */
#include "picture/metafile/Records.h"

#include <array>
#include <string_view>
#include <utility>

#include "picture/metafile/RecordTypes.h"

namespace pixaro::metafile {

// One routine serves both formats because every offset is computed from the two sizes in `layout`.
// With WmfLogFont the five numbers fill bytes 0 to 9, the eight single bytes start at 10 and the
// face name at 18, ending by byte 50. With EmfLogFont the same parts start at 0, 20 and 28, and
// the name ends by byte 92. A change to the field order here therefore affects both formats at
// once.
LogicalFont ReadLogFont(const ByteView& bytes, LogFontLayout layout) {
    // Counted in characters, not bytes: the name takes at most 32 bytes in the WMF layout and 64
    // in the EMF one.
    constexpr std::size_t FaceLength = 32;
    // Takes the index of a number, not a byte offset, so the calls below read the same for both
    // layouts: index 4 lies at byte 8 with 16-bit numbers and at byte 16 with 32-bit ones. Both
    // reads are signed and widen to 32 bits, so a negative value stays negative.
    const auto number = [&](std::size_t field) -> std::int32_t {
        const std::size_t at = field * layout.numberSize;
        return layout.numberSize == 2 ? bytes.I16(at) : bytes.I32(at);
    };
    LogicalFont font;
    // The sign must survive, since a LOGFONT uses it to tell two kinds of height apart: negative
    // for the character height, positive for the cell height. Nothing is scaled here; the numbers
    // stay in the record's own units.
    font.height = number(0);
    font.width = number(1);
    // Kept as stored, in the tenths of a degree a LOGFONT uses: 900 is a quarter turn. Whoever
    // turns it into a rotation has to divide by ten.
    font.escapement = number(2);
    font.weight = number(4);  // after the orientation, which we do not use
    // Eight bytes follow the numbers: italic, underline, strike-out, character set, three we
    // do not use, pitch and family.
    const std::size_t flags = 5 * layout.numberSize;
    // These bytes are read without asking Has first, unlike the face name below. The numbers and
    // flags belong to every LOGFONT, while the name may be cut short by the end of the bytes.
    font.italic = bytes.U8(flags);
    font.underline = bytes.U8(flags + 1);
    font.strikeOut = bytes.U8(flags + 2);
    font.charset = bytes.U8(flags + 3);
    // Offsets `flags + 4` to `flags + 6` are the three unused bytes, so this is the last of the
    // eight: byte 17 in the WMF layout, byte 27 in the EMF one.
    font.pitchAndFamily = bytes.U8(flags + 7);
    // The fixed upper limit matters for a name that fills its whole field, since such a name has
    // no terminator to stop at. A short one stops earlier: "Arial" in the WMF layout is read from
    // bytes 18 to 22, and the zero at byte 23 ends the loop.
    for (std::size_t i = 0; i < FaceLength; ++i) {
        const std::size_t at = flags + 8 + i * layout.charSize;
        // Asks for a whole character, so a single byte left over at the end of a UTF-16 name is
        // dropped instead of being read as half a unit. The characters gathered so far are kept.
        if (!bytes.Has(at, layout.charSize)) break;
        // An 8-bit character becomes the UTF-16 unit with the same number, which amounts to
        // reading the name as Latin-1. The character set read above plays no part in this.
        const char16_t unit = layout.charSize == 1 ? bytes.U8(at) : bytes.U16(at);
        // Whatever stands in the field after the terminator is left out, as the rest of a
        // fixed-size name field need not be cleared.
        if (unit == 0) break;
        font.face.append(QChar(unit));
    }
    // The face is empty when the first character is already the terminator or when no bytes follow
    // the flags, so users of the font must cope with a nameless one.
    return font;
}

// Reads 24 bytes from `offset`. The stored order is the one QTransform's six-number constructor
// takes, two rows of the matrix and then the translation, and both treat points as row vectors, so
// nothing is transposed. The floats 2, 0, 0, 2, 10, 5 map the point (1, 1) to (12, 7). The values
// are not examined here, so a caller that needs a finite or invertible matrix has to test for that
// itself.
QTransform XFormAt(const ByteView& bytes, std::size_t offset) {
    return QTransform(bytes.F32(offset), bytes.F32(offset + 4), bytes.F32(offset + 8),
                      bytes.F32(offset + 12), bytes.F32(offset + 16), bytes.F32(offset + 20));
}

namespace {

// EMR_ names by record type, 1 to 122.
constexpr std::array<const char*, 122> EmfNames = {"HEADER",
                                                   "POLYBEZIER",
                                                   "POLYGON",
                                                   "POLYLINE",
                                                   "POLYBEZIERTO",
                                                   "POLYLINETO",
                                                   "POLYPOLYLINE",
                                                   "POLYPOLYGON",
                                                   "SETWINDOWEXTEX",
                                                   "SETWINDOWORGEX",
                                                   "SETVIEWPORTEXTEX",
                                                   "SETVIEWPORTORGEX",
                                                   "SETBRUSHORGEX",
                                                   "EOF",
                                                   "SETPIXELV",
                                                   "SETMAPPERFLAGS",
                                                   "SETMAPMODE",
                                                   "SETBKMODE",
                                                   "SETPOLYFILLMODE",
                                                   "SETROP2",
                                                   "SETSTRETCHBLTMODE",
                                                   "SETTEXTALIGN",
                                                   "SETCOLORADJUSTMENT",
                                                   "SETTEXTCOLOR",
                                                   "SETBKCOLOR",
                                                   "OFFSETCLIPRGN",
                                                   "MOVETOEX",
                                                   "SETMETARGN",
                                                   "EXCLUDECLIPRECT",
                                                   "INTERSECTCLIPRECT",
                                                   "SCALEVIEWPORTEXTEX",
                                                   "SCALEWINDOWEXTEX",
                                                   "SAVEDC",
                                                   "RESTOREDC",
                                                   "SETWORLDTRANSFORM",
                                                   "MODIFYWORLDTRANSFORM",
                                                   "SELECTOBJECT",
                                                   "CREATEPEN",
                                                   "CREATEBRUSHINDIRECT",
                                                   "DELETEOBJECT",
                                                   "ANGLEARC",
                                                   "ELLIPSE",
                                                   "RECTANGLE",
                                                   "ROUNDRECT",
                                                   "ARC",
                                                   "CHORD",
                                                   "PIE",
                                                   "SELECTPALETTE",
                                                   "CREATEPALETTE",
                                                   "SETPALETTEENTRIES",
                                                   "RESIZEPALETTE",
                                                   "REALIZEPALETTE",
                                                   "EXTFLOODFILL",
                                                   "LINETO",
                                                   "ARCTO",
                                                   "POLYDRAW",
                                                   "SETARCDIRECTION",
                                                   "SETMITERLIMIT",
                                                   "BEGINPATH",
                                                   "ENDPATH",
                                                   "CLOSEFIGURE",
                                                   "FILLPATH",
                                                   "STROKEANDFILLPATH",
                                                   "STROKEPATH",
                                                   "FLATTENPATH",
                                                   "WIDENPATH",
                                                   "SELECTCLIPPATH",
                                                   "ABORTPATH",
                                                   "UNUSED_69",
                                                   "COMMENT",
                                                   "FILLRGN",
                                                   "FRAMERGN",
                                                   "INVERTRGN",
                                                   "PAINTRGN",
                                                   "EXTSELECTCLIPRGN",
                                                   "BITBLT",
                                                   "STRETCHBLT",
                                                   "MASKBLT",
                                                   "PLGBLT",
                                                   "SETDIBITSTODEVICE",
                                                   "STRETCHDIBITS",
                                                   "EXTCREATEFONTINDIRECTW",
                                                   "EXTTEXTOUTA",
                                                   "EXTTEXTOUTW",
                                                   "POLYBEZIER16",
                                                   "POLYGON16",
                                                   "POLYLINE16",
                                                   "POLYBEZIERTO16",
                                                   "POLYLINETO16",
                                                   "POLYPOLYLINE16",
                                                   "POLYPOLYGON16",
                                                   "POLYDRAW16",
                                                   "CREATEMONOBRUSH",
                                                   "CREATEDIBPATTERNBRUSHPT",
                                                   "EXTCREATEPEN",
                                                   "POLYTEXTOUTA",
                                                   "POLYTEXTOUTW",
                                                   "SETICMMODE",
                                                   "CREATECOLORSPACE",
                                                   "SETCOLORSPACE",
                                                   "DELETECOLORSPACE",
                                                   "GLSRECORD",
                                                   "GLSBOUNDEDRECORD",
                                                   "PIXELFORMAT",
                                                   "DRAWESCAPE",
                                                   "EXTESCAPE",
                                                   "UNUSED_107",
                                                   "SMALLTEXTOUT",
                                                   "FORCEUFIMAPPING",
                                                   "NAMEDESCAPE",
                                                   "COLORCORRECTPALETTE",
                                                   "SETICMPROFILEA",
                                                   "SETICMPROFILEW",
                                                   "ALPHABLEND",
                                                   "SETLAYOUT",
                                                   "TRANSPARENTBLT",
                                                   "UNUSED_117",
                                                   "GRADIENTFILL",
                                                   "SETLINKEDUFIS",
                                                   "SETTEXTJUSTIFICATION",
                                                   "COLORMATCHTOTARGETW",
                                                   "CREATECOLORSPACEW"};

// The names stand in the order of the type numbers.
static_assert(std::string_view(EmfNames[emf::EmrSetTextJustification - 1]) ==
              "SETTEXTJUSTIFICATION");

// Pairs instead of an indexed array, because WMF function numbers are scattered over 16 bits while
// EMF types run on without gaps. The search in RecordName takes the first entry that matches, so
// entries may stand in any order as long as no number occurs twice. A function without an entry is
// still reported, by its number.
constexpr std::pair<wmf::Function, const char*> WmfNames[] = {
    {wmf::Eof, "EOF"},
    {wmf::RealizePalette, "REALIZEPALETTE"},
    {wmf::SetPalEntries, "SETPALENTRIES"},
    {wmf::CreatePalette, "CREATEPALETTE"},
    {wmf::SaveDc, "SAVEDC"},
    {wmf::SetBkMode, "SETBKMODE"},
    {wmf::SetMapMode, "SETMAPMODE"},
    {wmf::SetRop2, "SETROP2"},
    {wmf::SetRelAbs, "SETRELABS"},
    {wmf::SetPolyFillMode, "SETPOLYFILLMODE"},
    {wmf::SetStretchBltMode, "SETSTRETCHBLTMODE"},
    {wmf::SetTextCharExtra, "SETTEXTCHAREXTRA"},
    {wmf::RestoreDc, "RESTOREDC"},
    {wmf::InvertRegion, "INVERTREGION"},
    {wmf::PaintRegion, "PAINTREGION"},
    {wmf::SelectClipRegion, "SELECTCLIPREGION"},
    {wmf::SelectObject, "SELECTOBJECT"},
    {wmf::SetTextAlign, "SETTEXTALIGN"},
    {wmf::ResizePalette, "RESIZEPALETTE"},
    {wmf::DibCreatePatternBrush, "DIBCREATEPATTERNBRUSH"},
    {wmf::SetLayout, "SETLAYOUT"},
    {wmf::DeleteObject, "DELETEOBJECT"},
    {wmf::CreatePatternBrush, "CREATEPATTERNBRUSH"},
    {wmf::SetBkColor, "SETBKCOLOR"},
    {wmf::SetTextColor, "SETTEXTCOLOR"},
    {wmf::SetTextJustification, "SETTEXTJUSTIFICATION"},
    {wmf::SetWindowOrg, "SETWINDOWORG"},
    {wmf::SetWindowExt, "SETWINDOWEXT"},
    {wmf::SetViewportOrg, "SETVIEWPORTORG"},
    {wmf::SetViewportExt, "SETVIEWPORTEXT"},
    {wmf::OffsetWindowOrg, "OFFSETWINDOWORG"},
    {wmf::OffsetViewportOrg, "OFFSETVIEWPORTORG"},
    {wmf::LineTo, "LINETO"},
    {wmf::MoveTo, "MOVETO"},
    {wmf::OffsetClipRgn, "OFFSETCLIPRGN"},
    {wmf::FillRegion, "FILLREGION"},
    {wmf::SetMapperFlags, "SETMAPPERFLAGS"},
    {wmf::SelectPalette, "SELECTPALETTE"},
    {wmf::CreatePenIndirect, "CREATEPENINDIRECT"},
    {wmf::CreateFontIndirect, "CREATEFONTINDIRECT"},
    {wmf::CreateBrushIndirect, "CREATEBRUSHINDIRECT"},
    {wmf::Polygon, "POLYGON"},
    {wmf::Polyline, "POLYLINE"},
    {wmf::ScaleWindowExt, "SCALEWINDOWEXT"},
    {wmf::ScaleViewportExt, "SCALEVIEWPORTEXT"},
    {wmf::ExcludeClipRect, "EXCLUDECLIPRECT"},
    {wmf::IntersectClipRect, "INTERSECTCLIPRECT"},
    {wmf::Ellipse, "ELLIPSE"},
    {wmf::FloodFill, "FLOODFILL"},
    {wmf::Rectangle, "RECTANGLE"},
    {wmf::SetPixel, "SETPIXEL"},
    {wmf::FrameRegion, "FRAMEREGION"},
    {wmf::AnimatePalette, "ANIMATEPALETTE"},
    {wmf::TextOut, "TEXTOUT"},
    {wmf::PolyPolygon, "POLYPOLYGON"},
    {wmf::ExtFloodFill, "EXTFLOODFILL"},
    {wmf::RoundRect, "ROUNDRECT"},
    {wmf::PatBlt, "PATBLT"},
    {wmf::Escape, "ESCAPE"},
    {wmf::CreateRegion, "CREATEREGION"},
    {wmf::Arc, "ARC"},
    {wmf::Pie, "PIE"},
    {wmf::Chord, "CHORD"},
    {wmf::BitBlt, "BITBLT"},
    {wmf::DibBitBlt, "DIBBITBLT"},
    {wmf::ExtTextOut, "EXTTEXTOUT"},
    {wmf::StretchBlt, "STRETCHBLT"},
    {wmf::DibStretchBlt, "DIBSTRETCHBLT"},
    {wmf::SetDibToDev, "SETDIBTODEV"},
    {wmf::StretchDib, "STRETCHDIB"},
};

}  // namespace

// Looks the type up in the table of its format and returns from inside the branch on a hit; a miss
// in either table falls through to the hexadecimal form at the end, so the result is never empty.
// EMF type 14 reads EmfNames[13] and gives "EMR_EOF".
QString RecordName(Format format, std::uint32_t type) {
    // The format has to be settled first, as a number alone does not say which of the two
    // numberings it belongs to. Any format other than Emf is looked up among the WMF functions.
    if (format == Format::Emf) {
        // Both ends need the test. The index is the type less one, so type 0 would wrap round to a
        // huge unsigned index, and 123 would read just past the 122 names.
        if (type >= 1 && type <= EmfNames.size())
            return QStringLiteral("EMR_") + QLatin1String(EmfNames[type - 1]);
    } else {
        // The type is compared at its full 32 bits, not cut down to 16, so a larger number cannot
        // pass for a function that shares its low half.
        for (const auto& [function, name] : WmfNames)
            if (function == type) return QStringLiteral("META_") + QLatin1String(name);
    }
    // At least four digits, padded with zeros, which is the full width of a WMF function number;
    // larger numbers are printed whole. An EMF type of 123 becomes "0x007b" and 0x12345 stays
    // "0x12345".
    return QStringLiteral("0x%1").arg(type, 4, 16, QLatin1Char('0'));
}

}  // namespace pixaro::metafile
