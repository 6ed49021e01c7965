#include "picture/metafile/TextLayout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <mutex>

#include <QFontMetricsF>
#include <QLineF>

namespace pixaro::metafile {

namespace {

constexpr double DefaultFontHeight = 12;
constexpr double MeasuringSize = 1000;

// Weights of 'a'..'z' and then the space, summing to 1000.
constexpr std::array<int, 27> LetterWeights = {64, 14, 27, 35, 100, 20, 14, 42, 63,
                                               3,  6,  35, 20, 56,  56, 17, 4,  49,
                                               56, 71, 31, 10, 18,  3,  18, 2,  166};

struct FamilyMetrics {
    double cellPerEm = 1;     // ascent plus descent
    double averagePerEm = 0;  // GDI's average character width
};

FamilyMetrics MeasureFamily(const QString& family, int weight, bool italic) {
    QFont font(family);
    font.setPixelSize(static_cast<int>(MeasuringSize));
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setItalic(italic);
    const QFontMetricsF metrics(font);
    const double cell = metrics.ascent() + metrics.descent();
    return {cell > 0 ? cell / MeasuringSize : 1, AverageCharWidthPerEm(font)};
}

const FamilyMetrics& MetricsOf(const QString& family, int weight, bool italic) {
    static std::mutex mutex;
    static std::map<std::tuple<QString, int, bool>, FamilyMetrics> known;
    const std::lock_guard lock(mutex);
    const auto key = std::make_tuple(family, weight, italic);
    const auto found = known.find(key);
    if (found != known.end()) return found->second;
    return known[key] = MeasureFamily(family, weight, italic);
}

QFont FontAt(const QString& family, const LogicalFont& logical, int weight, int pixelSize) {
    QFont font(family);
    font.setPixelSize(pixelSize);
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setItalic(logical.italic);
    font.setUnderline(logical.underline);
    font.setStrikeOut(logical.strikeOut);
    font.setKerning(false);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

}  // namespace

double AverageCharWidthPerEm(const QFont& font) {
    const QFontMetricsF metrics(font);
    double sum = LetterWeights.back() * metrics.horizontalAdvance(QChar(' '));
    for (int letter = 0; letter < 26; ++letter)
        sum += LetterWeights[static_cast<std::size_t>(letter)] *
               metrics.horizontalAdvance(QChar('a' + letter));
    const double em = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF();
    return em > 0 ? sum / 1000 / em : 0;
}

std::optional<TextLayout> LayOutText(const QString& text, const std::vector<double>& advances,
                                     const TextStyle& style, const QTransform& mapping,
                                     QPointF reference) {
    const LogicalFont& logical = style.font;
    const double xAxis = QLineF(mapping.map(QPointF(0, 0)), mapping.map(QPointF(1, 0))).length();
    const double yAxis = QLineF(mapping.map(QPointF(0, 0)), mapping.map(QPointF(0, 1))).length();
    const QString family = MappedFamily(logical);
    const int weight = std::clamp(logical.weight ? logical.weight : 400, 100, 900);
    const FamilyMetrics& familyMetrics = MetricsOf(family, weight, logical.italic);
    const double height = logical.height == 0 ? DefaultFontHeight : std::abs(logical.height);
    // A positive height is the cell height, a negative one the em size.
    const double em = logical.height > 0 ? height / familyMetrics.cellPerEm : height;
    const double emPixels = em * yAxis;
    if (!std::isfinite(emPixels) || emPixels < 0.5 || emPixels > MaxFontPixels) return {};

    TextLayout layout;
    const int pixelSize = std::max(1, static_cast<int>(std::lround(emPixels)));
    const double fine = emPixels / pixelSize;
    layout.font = FontAt(family, logical, weight, pixelSize);
    const QFontMetricsF metrics(layout.font);

    // An explicit width is compared with the average character width of the font's em, each
    // mapped along its own axis; without one the glyphs keep their shape whatever the mapping.
    double stretch = 1;
    const double natural =
        OwnAverageWidthPerEm(logical).value_or(familyMetrics.averagePerEm) * emPixels;
    if (logical.width != 0 && natural > 0)
        stretch = std::clamp(std::abs(logical.width) * xAxis / natural, 0.05, 20.0);
    // Glyph units per logical unit along the baseline.
    const double perLogical = xAxis / (fine * stretch);

    double total = 0;
    const bool placed = advances.size() >= static_cast<std::size_t>(text.size());
    const int breaks = style.breakCount > 0 ? style.breakCount : 0;
    const bool spaced = style.charExtra != 0 || (breaks > 0 && style.breakExtra != 0);
    if (placed || spaced) {
        const double breakShare = breaks > 0 ? style.breakExtra / breaks : 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            layout.offsets.push_back(total);
            if (placed) {
                total += advances[static_cast<std::size_t>(i)] * perLogical;
                continue;
            }
            total += metrics.horizontalAdvance(text[i]) + style.charExtra * perLogical;
            if (text[i] == QChar(' ')) total += breakShare * perLogical;
        }
    } else {
        total = metrics.horizontalAdvance(text);
    }

    double x = 0;
    if ((style.align & TaCenter) == TaCenter)
        x = -total / 2;
    else if (style.align & TaRight)
        x = -total;
    double y = 0;
    if ((style.align & TaBaseline) == TaBaseline)
        y = 0;
    else if (style.align & TaBottom)
        y = -metrics.descent();
    else
        y = metrics.ascent();
    layout.start = QPointF(x, y);
    layout.background =
        QRectF(x, y - metrics.ascent(), total, metrics.ascent() + metrics.descent());
    layout.logicalAdvance = total / perLogical;

    const QPointF anchor = mapping.map(reference);
    if (!Drawable(QRectF(anchor, QSizeF(0, 0)))) return {};
    layout.toDevice.translate(anchor.x(), anchor.y());
    // The escapement turns counter-clockwise in logical space; a mapping that flips one
    // axis turns it the other way on the device.
    const double turn = logical.escapement / 10;
    layout.toDevice.rotate(mapping.determinant() < 0 ? turn : -turn);
    layout.toDevice.scale(fine * stretch, fine);
    return layout;
}

}  // namespace pixaro::metafile
