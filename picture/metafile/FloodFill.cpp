#include "picture/metafile/FloodFill.h"

#include <cstdint>
#include <vector>

namespace pixaro::metafile {

QRegion FloodRegion(const QImage& image, QPoint start, QRgb colour, bool surface,
                    const QRegion& within, std::size_t& budget) {
    const QRect area = within.boundingRect().intersected(image.rect());
    if (!area.contains(start)) return {};
    const bool rectangular = within.rectCount() == 1;
    const auto index = [&](QPoint p) {
        return static_cast<std::size_t>(p.y() - area.top()) *
                   static_cast<std::size_t>(area.width()) +
               static_cast<std::size_t>(p.x() - area.left());
    };
    const auto fills = [&](QPoint p) {
        if (budget == 0) return false;
        --budget;
        if (!area.contains(p) || (!rectangular && !within.contains(p))) return false;
        const bool same = (image.pixel(p) & 0xFFFFFF) == (colour & 0xFFFFFF);
        return surface == same;
    };
    if (!fills(start)) return {};

    std::vector<std::uint8_t> filled(static_cast<std::size_t>(area.width()) *
                                     static_cast<std::size_t>(area.height()));
    std::vector<QPoint> pending = {start};
    filled[index(start)] = 1;
    while (!pending.empty()) {
        const QPoint p = pending.back();
        pending.pop_back();
        for (const QPoint step : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
            const QPoint next = p + step;
            if (!area.contains(next) || filled[index(next)] || !fills(next)) continue;
            filled[index(next)] = 1;
            pending.push_back(next);
        }
    }

    if (budget == 0) return {};

    // One rectangle for each run of a row, in the order a region keeps its bands.
    std::vector<QRect> runs;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            if (!filled[index(QPoint(x, y))]) continue;
            const int first = x;
            while (x + 1 <= area.right() && filled[index(QPoint(x + 1, y))]) ++x;
            runs.emplace_back(QPoint(first, y), QPoint(x, y));
        }
    QRegion region;
    region.setRects(runs.data(), static_cast<int>(runs.size()));
    return region;
}

}  // namespace pixaro::metafile
