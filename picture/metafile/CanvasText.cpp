// Text in the font, colours and alignment of the state.
#include "picture/metafile/Canvas.h"

#include <algorithm>

#include <QFontMetricsF>

#include "picture/metafile/PageMapping.h"

namespace pixaro::metafile {

void Canvas::Text(QPointF origin, const QString& text, const std::vector<double>& advances,
                  int options, const std::optional<QRectF>& box) {
    const QTransform mapping = Mapping();
    ApplyClip();
    // Comes before the test for empty text, so an opaque box with no characters still paints a
    // plain rectangle.
    if ((options & EtoOpaque) && box) {
        QPainterPath area;
        area.addRect(box->normalized());
        painter_.fillPath(Snapped(mapping.map(area)), state_.backgroundColor);
    }
    if (text.isEmpty()) return;
    // With TaUpdateCp the record's own origin is ignored and the text goes on from the current
    // position.
    const QPointF reference = (state_.textAlign & TaUpdateCp) ? state_.position : origin;
    const TextStyle style{state_.font, state_.textAlign, state_.charExtra, state_.breakExtra,
                          state_.breakCount};
    const std::optional<TextLayout> layout = LayOutText(text, advances, style, mapping, reference);
    if (!layout) return;
    // Advances even when DrawText finds the text off the target, so that following text still
    // lands in the right place. If the layout fails, the position stays.
    if (state_.textAlign & TaUpdateCp) state_.position.rx() += layout->logicalAdvance;
    // DrawText changes transform, font and pen without resetting them, and the clip may be
    // narrowed below; the restore undoes it all.
    painter_.save();
    if ((options & EtoClipped) && box) {
        QPainterPath area;
        area.addRect(box->normalized());
        painter_.setClipPath(Snapped(mapping.map(area)), Qt::IntersectClip);
    }
    DrawText(*layout, text);
    painter_.restore();
}

void Canvas::DrawText(const TextLayout& layout, const QString& text) {
    const QFontMetricsF metrics(layout.font);
    // Text that cannot reach the target is not laid out at all.
    double lowest = std::min(0.0, layout.background.width());
    // Advances may run backwards, so the extent spans both signs of the width and every offset.
    double highest = std::max(0.0, layout.background.width());
    for (double offset : layout.offsets) {
        lowest = std::min(lowest, offset);
        highest = std::max(highest, offset);
    }
    // The widest glyph is added because an offset marks only where a character starts: offsets up
    // to 20, a background of 30 and glyphs up to 12 give 42.
    const QRectF extent(layout.start.x() + lowest, layout.background.top(),
                        highest - lowest + metrics.maxWidth(), layout.background.height());
    const QRectF device = layout.toDevice.mapRect(extent);
    if (!Drawable(device) || !device.intersects(QRectF(target_))) return;
    // The layout's transform applies first, then the one already on the painter.
    painter_.setWorldTransform(layout.toDevice * painter_.worldTransform());
    if (state_.opaqueBackground) painter_.fillRect(layout.background, state_.backgroundColor);
    painter_.setFont(layout.font);
    painter_.setPen(state_.textColor);
    // Without offsets Qt spaces the whole run itself.
    if (layout.offsets.empty()) {
        painter_.drawText(layout.start, text);
        return;
    }
    // Offsets are indexed by UTF-16 unit, not by character, so there must be one for each unit of
    // the text.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isLowSurrogate()) continue;
        // A character beyond the first plane is two units, drawn together.
        const qsizetype units = text[i].isHighSurrogate() ? 2 : 1;
        painter_.drawText(layout.start + QPointF(layout.offsets[static_cast<std::size_t>(i)], 0),
                          text.mid(i, units));
    }
}

}  // namespace pixaro::metafile
