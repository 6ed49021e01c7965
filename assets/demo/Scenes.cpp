/*
 * Draws the demo pictures from code alone. Paint creates the image and hands a painter to the
 * scene that matches the subject; the scenes work from back to front, so later shapes cover what
 * should not show of earlier ones. Positions follow the width and height, while some details, such
 * as shadows and confetti, have fixed pixel sizes. Random numbers are hashed from an index and a
 * seed instead of running state, so the order of calls does not change them. Helpers leave their
 * pen and brush set on the shared painter, so the next step has to set what it needs. PaintTitle
 * stands apart and draws on a painter supplied by the caller.
 */
#include "assets/demo/Scenes.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace pixaro::demo {

namespace {

constexpr double kPi = std::numbers::pi;

// Deterministic pseudo-random numbers in [0, 1): the same picture on every run.
double Random(std::uint32_t index, std::uint32_t seed) {
    // Unsigned arithmetic wraps, which the hash relies on. Index and seed are multiplied by
    // different odd constants before they are combined, so swapping the two gives another number.
    std::uint32_t h = index * 0x9E3779B1u ^ seed * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    // The low 24 bits divided by 2^24: the largest result is 0xFFFFFF / 0x1000000, just below 1.
    // Callers that scale the result to an array index depend on 1 being out of reach.
    return (h & 0xFFFFFFu) / double(0x1000000);
}

// Smooth one-dimensional noise in [0, 1], summed over a few octaves.
double Ridge(double x, std::uint32_t seed) {
    double sum = 0.0;
    double amplitude = 0.5;
    // Each octave doubles the frequency and halves the weight, so the first gives the broad shape
    // and the later ones the small jags.
    for (std::uint32_t octave = 0; octave < 5; ++octave) {
        const double cell = std::floor(x);
        const double t = x - cell;
        // Smoothstep: the slope is zero at both ends of a cell, so neighbouring cells join without
        // a kink. For t = 0.25 it gives 0.0625 * 2.5 = 0.15625.
        const double smooth = t * t * (3.0 - 2.0 * t);
        // The cast goes through a signed type because converting a negative double straight to
        // unsigned is undefined. The offset keeps indices positive for cells down to -1000. Cell i
        // ends on the value with which cell i + 1 begins, which makes the curve continuous.
        const auto i = static_cast<std::uint32_t>(static_cast<std::int64_t>(cell) + 1000);
        sum +=
            amplitude * std::lerp(Random(i, seed + octave), Random(i + 1, seed + octave), smooth);
        x *= 2.0;
        amplitude *= 0.5;
    }
    // The weights 0.5 + 0.25 + 0.125 + 0.0625 + 0.03125 add up to 0.96875; dividing by that
    // stretches the range back to 0 to 1.
    return sum / 0.96875;
}

// The two heights are painter coordinates, not relative to the filled shape, so shapes with equal
// heights share one continuous gradient. Beyond either end the end colour carries on.
QLinearGradient Vertical(double top, double bottom, const QColor& from, const QColor& to) {
    QLinearGradient gradient(0, top, 0, bottom);
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    return gradient;
}

// The glow reaches four radii and fades from a translucent tint of the sun's colour to nothing;
// the solid disc goes on top of it.
void PaintSun(QPainter& painter, QPointF centre, double radius, const QColor& colour) {
    QRadialGradient glow(centre, radius * 4);
    QColor halo = colour;
    halo.setAlpha(110);
    glow.setColorAt(0, halo);
    glow.setColorAt(1, Qt::transparent);
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    painter.drawEllipse(centre, radius * 4, radius * 4);
    painter.setBrush(colour);
    painter.drawEllipse(centre, radius, radius);
}

void PaintStars(QPainter& painter, int width, int height, std::uint32_t seed) {
    painter.setPen(Qt::NoPen);
    // One star per 2500 pixels keeps the density equal at any size: 640 x 480 gives 307200 / 2500
    // = 122 stars.
    const int count = width * height / 2500;
    for (int i = 0; i < count; ++i) {
        const auto n = static_cast<std::uint32_t>(i);
        // Each star uses three consecutive indices, for x, y and size, so no two stars share a
        // number. The factor 0.6 keeps them in the upper part of the sky.
        const QPointF at(Random(n * 3, seed) * width, Random(n * 3 + 1, seed) * height * 0.6);
        const double size = 0.6 + Random(n * 3 + 2, seed) * 1.6;
        // Larger stars are also brighter: radii from 0.6 to 2.2 give an alpha from 150 to just
        // under 230, within the limit of 255.
        painter.setBrush(QColor(255, 255, 230, 120 + static_cast<int>(size * 50)));
        painter.drawEllipse(at, size, size);
    }
}

// A mountain ridge from the left edge to the right, filled down to the bottom.
void PaintRidge(QPainter& painter, int width, int height, double base, double amplitude,
                double roughness, const QBrush& brush, std::uint32_t seed) {
    // Starts and ends in the bottom corners so that the closed outline encloses everything below
    // the crest. The crest has a fixed 240 segments whatever the width.
    QPainterPath path;
    path.moveTo(0, height);
    const int steps = 240;
    for (int i = 0; i <= steps; ++i) {
        const double x = width * i / double(steps);
        // The noise position runs from 0 to roughness across the picture, so roughness is the
        // number of broad noise cells from edge to edge; a larger value gives more peaks.
        const double peak = Ridge(i * roughness / steps, seed);
        // The noise lies between 0 and 1 and y grows downwards, so the crest stays between base -
        // amplitude and base. With base 0.56 h and amplitude 0.26 h that is 0.30 h to 0.56 h.
        path.lineTo(x, base - amplitude * peak);
    }
    path.lineTo(width, height);
    path.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(brush);
    painter.drawPath(path);
}

// The foot is the bottom centre of the trunk. The trunk is 0.18 of the height and the lowest tier,
// drawn later, begins at 0.12, so no gap shows between them.
void PaintPine(QPainter& painter, QPointF foot, double height, const QColor& colour) {
    const double width = height * 0.42;
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour.darker(160));
    painter.drawRect(
        QRectF(foot.x() - width * 0.06, foot.y() - height * 0.18, width * 0.12, height * 0.18));
    painter.setBrush(colour);
    for (int tier = 0; tier < 3; ++tier) {
        // The tiers start at 0.12, 0.37 and 0.62 of the height, and each is 0.45 tall, so they
        // overlap and the tip ends at 1.07 times the nominal height. Their half widths shrink from
        // 0.5 to 0.38 and 0.26 of the width.
        const double bottom = foot.y() - height * (0.12 + 0.25 * tier);
        const double spread = width * (0.5 - 0.12 * tier);
        QPolygonF triangle;
        triangle << QPointF(foot.x() - spread, bottom) << QPointF(foot.x() + spread, bottom)
                 << QPointF(foot.x(), bottom - height * 0.45);
        painter.drawPolygon(triangle);
    }
}

// Paint fills this by position, so reordering the fields would silently swap colours. Offsets are
// added to the seed to give the ridges, ripples and trees their own patterns.
struct MountainStyle {
    QColor skyTop, skyHorizon, sun;
    QColor far, middle, near;
    QColor water;
    bool stars;
    std::uint32_t seed;
};

// Paints sky, stars, sun, two ridges, lake, near ridge and pines in that order. The ridges are
// filled down to the bottom edge, so the lake has to follow the first two to cover their lower
// part.
void PaintMountains(QPainter& painter, int w, int h, const MountainStyle& style) {
    painter.fillRect(QRect(0, 0, w, h), Vertical(0, h * 0.7, style.skyTop, style.skyHorizon));
    if (style.stars) PaintStars(painter, w, h, style.seed);
    // Measuring by the shorter side keeps the sun from outgrowing a narrow or flat picture.
    const double unit = std::min(w, h);
    PaintSun(painter, QPointF(w * 0.68, h * 0.3), unit * 0.06, style.sun);
    PaintRidge(painter, w, h, h * 0.56, h * 0.26, 6,
               Vertical(h * 0.3, h * 0.6, style.far.lighter(115), style.far), style.seed + 1);
    PaintRidge(painter, w, h, h * 0.66, h * 0.18, 9, style.middle, style.seed + 2);
    // The lake mirrors the sky; a few bright streaks stand for ripples.
    const double shore = h * 0.72;
    // The sky gradient turned upside down: the water colour lies at the shore and the sky's top
    // colour at the bottom edge.
    painter.fillRect(QRectF(0, shore, w, h - shore), Vertical(shore, h, style.water, style.skyTop));
    painter.setPen(QPen(style.sun.lighter(110), std::max(1.0, unit / 300)));
    for (int i = 0; i < 14; ++i) {
        const auto n = static_cast<std::uint32_t>(i);
        // Ripples lie between 5% and 55% of the way down the lake and are centred on the sun's x,
        // 0.68 w, so they read as its reflection.
        const double y = shore + (h - shore) * (0.05 + 0.5 * Random(n, style.seed + 5));
        const double half = w * (0.02 + 0.05 * Random(n + 40, style.seed + 5));
        painter.drawLine(QPointF(w * 0.68 - half, y), QPointF(w * 0.68 + half, y));
    }
    // Its crest lies between 0.81 h and 0.93 h, so it hides the lake's lower part and gives the
    // pines ground to stand on.
    PaintRidge(painter, w, h, h * 0.93, h * 0.12, 4, style.near, style.seed + 3);
    for (int i = 0; i < 9; ++i) {
        const auto n = static_cast<std::uint32_t>(i);
        // The random shift of at most 0.05 w is smaller than the step of 0.11 w, so the trees keep
        // their order and their distance. The first stands between 0.03 w and 0.08 w, the last
        // between 0.91 w and 0.96 w.
        const double x = w * (0.03 + 0.11 * i + 0.05 * Random(n, style.seed + 7));
        PaintPine(painter, QPointF(x, h * (0.97 + 0.03 * Random(n + 9, style.seed))),
                  h * (0.14 + 0.1 * Random(n + 20, style.seed + 7)), style.near.lighter(130));
    }
}

// Filled by position like MountainStyle; the near sea colour comes before the far one.
struct SeaStyle {
    QColor skyTop, skyHorizon, sun, seaNear, seaFar, sail;
    std::uint32_t seed;
};

// Three overlapping ellipses around the given point, wider than tall. They are slightly
// translucent, so the sky tints them and the overlaps look a little denser.
void PaintCloud(QPainter& painter, QPointF at, double size) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 215));
    painter.drawEllipse(at, size, size * 0.45);
    painter.drawEllipse(at + QPointF(-size * 0.55, size * 0.1), size * 0.6, size * 0.32);
    painter.drawEllipse(at + QPointF(size * 0.35, -size * 0.22), size * 0.55, size * 0.4);
}

// Sky, sun and clouds come first, then the water from 0.58 h down, the waves and finally the boat.
// The water covers whatever of the sun's glow reaches below the horizon.
void PaintSea(QPainter& painter, int w, int h, const SeaStyle& style) {
    const double horizon = h * 0.58;
    const double unit = std::min(w, h);
    painter.fillRect(QRectF(0, 0, w, horizon),
                     Vertical(0, horizon, style.skyTop, style.skyHorizon));
    PaintSun(painter, QPointF(w * 0.25, h * 0.28), unit * 0.07, style.sun);
    for (int i = 0; i < 4; ++i) {
        const auto n = static_cast<std::uint32_t>(i);
        // The clouds are spread evenly at 0.15, 0.39, 0.63 and 0.87 of the width; height and size
        // are random.
        PaintCloud(painter,
                   QPointF(w * (0.15 + 0.24 * i), h * (0.12 + 0.18 * Random(n, style.seed))),
                   unit * (0.07 + 0.05 * Random(n + 5, style.seed)));
    }
    painter.fillRect(QRectF(0, horizon, w, h - horizon),
                     Vertical(horizon, h, style.seaFar, style.seaNear));
    // Waves: short arcs, larger and further apart towards the viewer.
    painter.setBrush(Qt::NoBrush);
    for (int i = 0; i < 160; ++i) {
        const auto n = static_cast<std::uint32_t>(i);
        const double depth = Random(n, style.seed + 1);
        // Squaring the depth crowds the waves towards the horizon, and the size follows the same
        // square. A depth of 0.5 lands a quarter of the way down with a half width of 0.0225
        // units, against 0.06 at the very front.
        const double y = horizon + (h - horizon) * depth * depth;
        const double size = unit * (0.01 + 0.05 * depth * depth);
        const double x = Random(n + 500, style.seed + 1) * w;
        painter.setPen(QPen(QColor(255, 255, 255, 90 + static_cast<int>(100 * depth)),
                            std::max(1.0, size / 6)));
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock: from
        // 20 degrees over the next 140, the upper side of the ellipse.
        painter.drawArc(QRectF(x - size, y - size * 0.3, size * 2, size * 0.6), 20 * 16, 140 * 16);
    }
    // A sailing boat on the right.
    const QPointF boat(w * 0.66, horizon + (h - horizon) * 0.45);
    // The boat's length, by which its parts are scaled. The point named boat is the middle of the
    // deck, so negative y offsets go up to the mast and sails, and positive ones down to the keel.
    const double s = unit * 0.22;
    QPolygonF hull;
    hull << boat + QPointF(-s * 0.5, 0) << boat + QPointF(s * 0.5, 0)
         << boat + QPointF(s * 0.36, s * 0.14) << boat + QPointF(-s * 0.4, s * 0.14);
    painter.setPen(QPen(QColor(40, 30, 30), std::max(1.0, s / 60)));
    painter.setBrush(QColor(150, 60, 40));
    painter.drawPolygon(hull);
    painter.drawLine(boat + QPointF(0, 0), boat + QPointF(0, -s * 0.95));
    QPolygonF mainSail;
    // Each sail stands 0.03 s away from the mast, which leaves the mast line visible between them.
    mainSail << boat + QPointF(s * 0.03, -s * 0.92) << boat + QPointF(s * 0.03, -s * 0.06)
             << boat + QPointF(s * 0.42, -s * 0.06);
    QPolygonF foreSail;
    foreSail << boat + QPointF(-s * 0.03, -s * 0.8) << boat + QPointF(-s * 0.03, -s * 0.08)
             << boat + QPointF(-s * 0.36, -s * 0.08);
    painter.setBrush(style.sail);
    painter.drawPolygon(mainSail);
    painter.drawPolygon(foreSail);
}

// Three hills from back to front, each followed by its own trees, so that a nearer hill covers the
// feet of the trees behind it. Bases sink from 0.5 h to 0.65 h and 0.8 h while the colours darken.
void PaintForest(QPainter& painter, int w, int h) {
    painter.fillRect(QRect(0, 0, w, h),
                     Vertical(0, h * 0.6, QColor(150, 200, 240), QColor(250, 236, 200)));
    PaintSun(painter, QPointF(w * 0.7, h * 0.18), std::min(w, h) * 0.07, QColor(255, 230, 140));
    const QColor hills[] = {QColor(120, 160, 120), QColor(70, 130, 70), QColor(40, 96, 50)};
    for (int layer = 0; layer < 3; ++layer) {
        const double base = h * (0.5 + 0.15 * layer);
        const auto seed = static_cast<std::uint32_t>(31 + layer);
        PaintRidge(painter, w, h, base, h * 0.08, 3, hills[layer], seed);
        const int trees = 7 + 3 * layer;
        for (int i = 0; i < trees; ++i) {
            const auto n = static_cast<std::uint32_t>(i);
            // Each tree gets its own strip of the width and a random place within it, which avoids
            // both clumps and a regular row. With 10 trees, number 2 stands between 0.2 w and 0.3
            // w.
            const double x = w * (i + Random(n, seed)) / trees;
            // The size grows with the layer and varies by 20% either way: 0.064 h to 0.096 h at
            // the back, 0.16 h to 0.24 h in front.
            const double size = h * (0.08 + 0.06 * layer) * (0.8 + 0.4 * Random(n + 50, seed));
            PaintPine(painter, QPointF(x, base + h * 0.02 - h * 0.05 * Random(n + 90, seed)), size,
                      hills[layer].darker(125));
        }
    }
}

// The last two entries are white and near-black; PaintSplash counts on them staying behind the six
// vivid ones.
const QColor kBright[] = {QColor(230, 57, 70),   QColor(241, 180, 52), QColor(42, 157, 143),
                          QColor(38, 70, 140),   QColor(244, 162, 97), QColor(131, 56, 236),
                          QColor(255, 255, 255), QColor(20, 24, 40)};
constexpr std::uint32_t kBrightCount = sizeof(kBright) / sizeof(kBright[0]);

const QColor& Bright(std::uint32_t index, std::uint32_t seed) {
    // Random stays below 1, so the index ends at 7: 0.99 * 8 = 7.92 is cut to 7. The returned
    // reference points into the constant table and stays valid.
    return kBright[static_cast<std::uint32_t>(Random(index, seed) * kBrightCount)];
}

// Squares of concentric rings in flat colours.
void PaintRings(QPainter& painter, int w, int h) {
    const int columns = 4;
    const int rows = 3;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            // Dividing as double lets the cells meet exactly when the size is not a multiple: a
            // width of 250 gives columns of 62.5.
            const QRectF cell(w * column / double(columns), h * row / double(rows),
                              w / double(columns), h / double(rows));
            // Ten indices are set aside per cell and five are used, one for the ground and four
            // for the rings, so cells draw their colours independently.
            const auto n = static_cast<std::uint32_t>(row * columns + column) * 10;
            painter.fillRect(cell, Bright(n, 7));
            const double radius = std::min(cell.width(), cell.height()) * 0.45;
            painter.setPen(Qt::NoPen);
            for (int ring = 0; ring < 4; ++ring) {
                painter.setBrush(Bright(n + 1 + static_cast<std::uint32_t>(ring), 7));
                // Largest first, otherwise the outer disc would cover the inner ones. The factors
                // are 1, 0.76, 0.52 and 0.28.
                const double r = radius * (1.0 - ring * 0.24);
                painter.drawEllipse(cell.center(), r, r);
            }
        }
    }
}

// Tiles of quarter and half circles, turned at random.
void PaintMosaic(QPainter& painter, int w, int h) {
    // The grid is six by six whatever the proportions, so in a picture that is not square the
    // tiles and their circles are stretched.
    const int tiles = 6;
    const double size = w / double(tiles);
    painter.setPen(Qt::NoPen);
    for (int row = 0; row < tiles; ++row) {
        for (int column = 0; column < tiles; ++column) {
            // Four indices per tile: ground, colour shift, corner and choice of shape.
            const auto n = static_cast<std::uint32_t>(row * tiles + column) * 4;
            const QRectF tile(column * size, row * h / double(tiles), size, h / double(tiles));
            painter.save();
            // Clipping reduces an ellipse centred on a corner to the quarter inside the tile. The
            // surrounding save and restore lift the clip again before the next tile.
            painter.setClipRect(tile);
            // The shape's colour is never the tile's own.
            const auto ground = static_cast<std::uint32_t>(Random(n, 21) * kBrightCount);
            // The shift is 1 to 7 and the table has 8 entries, so the sum wraps to some other
            // entry: ground 6 with shift 5 gives 11 % 8 = 3.
            const auto shift =
                1 + static_cast<std::uint32_t>(Random(n + 1, 22) * (kBrightCount - 1));
            painter.fillRect(tile, kBright[ground]);
            painter.setBrush(kBright[(ground + shift) % kBrightCount]);
            const int corner = static_cast<int>(Random(n + 2, 23) * 4);
            const QPointF centres[] = {tile.topLeft(), tile.topRight(), tile.bottomRight(),
                                       tile.bottomLeft()};
            // About six tiles in ten get a quarter ellipse that spans the whole tile, the others a
            // smaller one in the middle.
            if (Random(n + 3, 24) < 0.6) {
                painter.drawEllipse(centres[corner], tile.width(), tile.height());
            } else {
                painter.drawEllipse(tile.center(), tile.width() * 0.35, tile.height() * 0.35);
            }
            painter.restore();
        }
    }
}

void PaintSunburst(QPainter& painter, int w, int h) {
    const QPointF centre(w / 2.0, h / 2.0);
    // The full diagonal is about twice the distance from the centre to a corner, so the straight
    // outer edges of the rays fall outside the picture.
    const double reach = std::hypot(w, h);
    painter.setPen(Qt::NoPen);
    // Has to be even for the two colours to alternate all the way round, including where the last
    // ray meets the first.
    const int rays = 36;
    for (int i = 0; i < rays; ++i) {
        const double a0 = 2 * kPi * i / rays;
        const double a1 = 2 * kPi * (i + 1) / rays;
        QPolygonF ray;
        ray << centre << centre + reach * QPointF(std::cos(a0), std::sin(a0))
            << centre + reach * QPointF(std::cos(a1), std::sin(a1));
        painter.setBrush(i % 2 ? QColor(250, 200, 60) : QColor(245, 130, 40));
        painter.drawPolygon(ray);
    }
    // Rings of petals, each ring turned half a petal against the one outside it.
    const double unit = std::min(w, h) / 2.0;
    const QColor petals[] = {QColor(200, 40, 80), QColor(120, 40, 160), QColor(40, 110, 190),
                             QColor(30, 160, 140)};
    for (int ring = 0; ring < 4; ++ring) {
        // Outer ring first, so inner petals lie on top. The radii are 0.8, 0.62, 0.44 and 0.26
        // units with 16, 14, 12 and 10 petals.
        const double radius = unit * (0.8 - 0.18 * ring);
        const int count = 16 - 2 * ring;
        for (int i = 0; i < count; ++i) {
            // Half a petal's angle is added per ring: ring 1 has 14 petals and starts at 360 * 0.5
            // / 14, about 12.9 degrees.
            const double angle = 360.0 * (i + 0.5 * ring) / count;
            painter.save();
            // With the origin at the centre and the axes turned, each petal and its gradient can
            // be described along the x axis. The restore below undoes this before the next petal.
            painter.translate(centre);
            painter.rotate(angle);
            QRadialGradient shade(QPointF(radius * 0.6, 0), radius * 0.45);
            shade.setColorAt(0, petals[ring].lighter(150));
            shade.setColorAt(1, petals[ring]);
            painter.setBrush(shade);
            painter.setPen(QPen(petals[ring].darker(150), unit / 200));
            // A petal reaches from 0.18 to 1.02 of the ring's radius. Its half breadth is
            // inversely proportional to the count, about 0.17 radii for 16 petals and 0.28 for 10,
            // so sparser rings still close up.
            painter.drawEllipse(QPointF(radius * 0.6, 0), radius * 0.42,
                                radius * 0.42 * 3.0 / count * 2.2);
            painter.restore();
        }
    }
    // Drawn last to cover the middle, where the inner petals meet.
    QRadialGradient heart(centre, unit * 0.16);
    heart.setColorAt(0, QColor(255, 250, 210));
    heart.setColorAt(1, QColor(250, 190, 40));
    painter.setBrush(heart);
    painter.setPen(QPen(QColor(150, 90, 20), unit / 150));
    painter.drawEllipse(centre, unit * 0.16, unit * 0.16);
}

// Sky, clouds and balloon in flat colours without gradients, which keeps the palette small.
void PaintBalloon(QPainter& painter, int w, int h) {
    painter.fillRect(QRect(0, 0, w, h), QColor(120, 190, 240));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPointF(w * 0.2, h * 0.75), w * 0.2, h * 0.05);
    painter.drawEllipse(QPointF(w * 0.8, h * 0.62), w * 0.18, h * 0.04);
    painter.drawEllipse(QPointF(w * 0.5, h * 0.92), w * 0.3, h * 0.05);
    // The envelope in coloured gores, clipped to its outline.
    const QPointF top(w * 0.5, h * 0.42);
    const double radius = w * 0.32;
    QPainterPath envelope;
    // Two mirrored curves run from the left of the mouth over the crown to its right; closing the
    // path adds the straight edge of the mouth.
    envelope.moveTo(top + QPointF(-radius * 0.35, radius * 1.05));
    envelope.cubicTo(top + QPointF(-radius * 1.3, radius * 0.2),
                     top + QPointF(-radius * 1.1, -radius * 1.2), top + QPointF(0, -radius * 1.1));
    envelope.cubicTo(top + QPointF(radius * 1.1, -radius * 1.2),
                     top + QPointF(radius * 1.3, radius * 0.2),
                     top + QPointF(radius * 0.35, radius * 1.05));
    envelope.closeSubpath();
    painter.save();
    painter.setClipPath(envelope);
    const QColor gores[] = {QColor(230, 57, 70), QColor(250, 200, 50), QColor(42, 157, 143)};
    for (int i = 0; i < 7; ++i) {
        painter.setBrush(gores[i % 3]);
        // Seven stripes cover 1.2 radii to each side, more than the envelope's widest point. The
        // extra pixel makes neighbours overlap, so no seam of sky shows through.
        painter.drawRect(
            QRectF(top.x() - radius * 1.2 + i * radius * 2.4 / 7, 0, radius * 2.4 / 7 + 1, h));
    }
    // The clip has to go before the outline is drawn, or the outer half of its line would be cut
    // away.
    painter.restore();
    painter.setPen(QPen(QColor(60, 40, 30), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(envelope);
    const QRectF basket(top.x() - radius * 0.2, top.y() + radius * 1.35, radius * 0.4,
                        radius * 0.3);
    // The ropes run from just inside the mouth's corners to the basket's upper corners, 0.3 radii
    // further down.
    painter.drawLine(top + QPointF(-radius * 0.33, radius * 1.05), basket.topLeft());
    painter.drawLine(top + QPointF(radius * 0.33, radius * 1.05), basket.topRight());
    painter.setBrush(QColor(150, 100, 50));
    painter.drawRect(basket);
}

// The size is in pixels rather than points, so the text scales with the picture and not with the
// screen's resolution. The lower limit of 8 also keeps it positive, as Qt requires. Qt substitutes
// another font if the family is not installed.
QFont TitleFont(double pixels, bool bold = true) {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(std::max(8, static_cast<int>(pixels)));
    font.setBold(bold);
    return font;
}

void PaintSplash(QPainter& painter, int w, int h) {
    painter.fillRect(QRect(0, 0, w, h), Vertical(0, h, QColor(20, 40, 90), QColor(20, 130, 140)));
    // A fan of little framed pictures behind the title.
    for (int i = 0; i < 5; ++i) {
        painter.save();
        // The frames are centred from 0.18 w to 0.82 w and tilted from -14 to 14 degrees in steps
        // of 7. Each is 0.14 w wide at a spacing of 0.16 w.
        painter.translate(w * (0.18 + 0.16 * i), h * 0.74);
        painter.rotate(-14 + 7 * i);
        const QRectF frame(-w * 0.07, -h * 0.1, w * 0.14, h * 0.2);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 70));
        painter.drawRect(frame.translated(3, 3));
        painter.setBrush(Qt::white);
        painter.drawRect(frame);
        // Leaves a white border of 4 pixels. Taking the remainder by 6 keeps the lower colour
        // among the vivid ones, and since it is two entries further on, it differs from the upper
        // colour.
        painter.fillRect(frame.adjusted(4, 4, -4, -4),
                         Vertical(frame.top(), frame.bottom(), kBright[i], kBright[(i + 2) % 6]));
        painter.restore();
    }
    painter.setFont(TitleFont(h * 0.24));
    painter.setPen(QColor(0, 0, 0, 110));
    const QRectF titleBox(0, h * 0.1, w, h * 0.34);
    // Text drawn first in translucent black and shifted gives the shadow for the white text above
    // it.
    painter.drawText(titleBox.translated(3, 3), Qt::AlignCenter, QStringLiteral("Pixaro"));
    painter.setPen(Qt::white);
    painter.drawText(titleBox, Qt::AlignCenter, QStringLiteral("Pixaro"));
    painter.setFont(TitleFont(h * 0.075, false));
    painter.setPen(QColor(255, 240, 170));
    painter.drawText(QRectF(0, h * 0.42, w, h * 0.1), Qt::AlignCenter,
                     QStringLiteral("Bildkatalog – Demo"));
}

// Background, confetti, cup and caption, in that order, so the confetti stays behind the cup and
// the words.
void PaintPrize(QPainter& painter, int w, int h) {
    const QPointF centre(w / 2.0, h * 0.48);
    QRadialGradient burst(centre, std::hypot(w, h) / 2);
    burst.setColorAt(0, QColor(255, 90, 90));
    burst.setColorAt(1, QColor(110, 10, 60));
    painter.fillRect(QRect(0, 0, w, h), burst);
    for (int i = 0; i < 120; ++i) {
        const auto n = static_cast<std::uint32_t>(i);
        painter.save();
        // Offsets of 200 in the index are larger than the 120 pieces, so x, y and angle come from
        // separate numbers. Turning by up to 180 degrees is enough, as a rectangle looks the same
        // after half a turn.
        painter.translate(Random(n, 70) * w, Random(n + 200, 70) * h);
        painter.rotate(Random(n + 400, 70) * 180);
        painter.fillRect(QRectF(-4, -2, 8, 4), Bright(n, 71));
        painter.restore();
    }
    // A golden cup.
    const double s = h * 0.5;
    // The brightest stop lies left of the middle at 40%, which makes the flat shape look like
    // rounded metal. The gradient ends 0.4 s to each side, just beyond the rim at 0.38 s.
    QLinearGradient gold(centre.x() - s * 0.4, 0, centre.x() + s * 0.4, 0);
    gold.setColorAt(0, QColor(190, 130, 20));
    gold.setColorAt(0.4, QColor(255, 225, 110));
    gold.setColorAt(1, QColor(170, 110, 10));
    QPainterPath cup;
    // All of the cup is placed relative to the middle of its rim. The rim lies at 0.48 h - 0.225 h
    // = 0.255 h and the plinth ends 1.02 s lower at 0.765 h, above the caption, which starts at
    // 0.8 h.
    const QPointF rim = centre + QPointF(0, -s * 0.45);
    cup.moveTo(rim + QPointF(-s * 0.38, 0));
    cup.lineTo(rim + QPointF(s * 0.38, 0));
    cup.cubicTo(rim + QPointF(s * 0.38, s * 0.45), rim + QPointF(s * 0.15, s * 0.6),
                rim + QPointF(s * 0.06, s * 0.62));
    cup.lineTo(rim + QPointF(s * 0.06, s * 0.8));
    cup.lineTo(rim + QPointF(s * 0.25, s * 0.9));
    cup.lineTo(rim + QPointF(-s * 0.25, s * 0.9));
    cup.lineTo(rim + QPointF(-s * 0.06, s * 0.8));
    cup.lineTo(rim + QPointF(-s * 0.06, s * 0.62));
    cup.cubicTo(rim + QPointF(-s * 0.15, s * 0.6), rim + QPointF(-s * 0.38, s * 0.45),
                rim + QPointF(-s * 0.38, 0));
    cup.closeSubpath();
    painter.setPen(QPen(QColor(110, 70, 0), std::max(1.5, s / 80), Qt::SolidLine, Qt::RoundCap,
                        Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    // The handles are full ellipses drawn before the cup, whose filled body then hides their inner
    // parts.
    painter.drawEllipse(rim + QPointF(-s * 0.42, s * 0.2), s * 0.12, s * 0.16);
    painter.drawEllipse(rim + QPointF(s * 0.42, s * 0.2), s * 0.12, s * 0.16);
    painter.setBrush(gold);
    painter.drawPath(cup);
    painter.drawRect(QRectF(rim + QPointF(-s * 0.3, s * 0.9), QSizeF(s * 0.6, s * 0.12)));
    painter.setFont(TitleFont(h * 0.12));
    painter.setPen(QColor(0, 0, 0, 120));
    const QRectF line(0, h * 0.8, w, h * 0.16);
    painter.drawText(line.translated(2, 2), Qt::AlignCenter, QStringLiteral("Gewinnspiel"));
    painter.setPen(QColor(255, 240, 150));
    painter.drawText(line, Qt::AlignCenter, QStringLiteral("Gewinnspiel"));
}

}  // namespace

// The caller decides on flat independently of the subject; it switches smoothing off but leaves
// the scene's own colours and gradients alone.
QImage Paint(Subject subject, int width, int height, bool flat) {
    QImage image(width, height, QImage::Format_RGB32);
    // A new QImage has undefined contents, so it is filled before any scene paints.
    image.fill(Qt::white);
    QPainter painter(&image);
    // Smoothed edges blend neighbouring colours into many new ones, which would use up a small
    // palette.
    painter.setRenderHint(QPainter::Antialiasing, !flat);
    painter.setRenderHint(QPainter::TextAntialiasing, !flat);
    switch (subject) {
        case Subject::SunsetMountains:
            // The colours follow the order of MountainStyle: sky top, horizon and sun, then the
            // far, middle and near ridge, then water.
            PaintMountains(painter, width, height,
                           {QColor(60, 40, 110), QColor(250, 150, 80), QColor(255, 220, 120),
                            QColor(150, 90, 130), QColor(90, 50, 90), QColor(35, 25, 45),
                            QColor(200, 110, 90), false, 11});
            break;
        case Subject::MorningLake:
            PaintMountains(painter, width, height,
                           {QColor(90, 160, 230), QColor(225, 240, 250), QColor(255, 250, 220),
                            QColor(150, 170, 200), QColor(80, 120, 110), QColor(30, 70, 40),
                            QColor(120, 170, 200), false, 12});
            break;
        case Subject::NightMountains:
            PaintMountains(
                painter, width, height,
                {QColor(5, 8, 30), QColor(30, 50, 100), QColor(240, 240, 220), QColor(50, 60, 100),
                 QColor(25, 32, 60), QColor(8, 12, 24), QColor(40, 60, 110), true, 13});
            break;
        case Subject::DuskSea:
            PaintSea(painter, width, height,
                     {QColor(90, 60, 140), QColor(255, 170, 110), QColor(255, 210, 120),
                      QColor(30, 40, 90), QColor(120, 90, 140), QColor(250, 240, 220), 14});
            break;
        case Subject::NoonSea:
            PaintSea(painter, width, height,
                     {QColor(40, 120, 220), QColor(190, 225, 250), QColor(255, 250, 200),
                      QColor(10, 60, 120), QColor(40, 140, 190), QColor(255, 255, 255), 15});
            break;
        case Subject::Forest:
            PaintForest(painter, width, height);
            break;
        case Subject::Rings:
            PaintRings(painter, width, height);
            break;
        case Subject::Mosaic:
            PaintMosaic(painter, width, height);
            break;
        case Subject::Sunburst:
            PaintSunburst(painter, width, height);
            break;
        case Subject::Balloon:
            PaintBalloon(painter, width, height);
            break;
        case Subject::Splash:
            PaintSplash(painter, width, height);
            break;
        case Subject::Prize:
            PaintPrize(painter, width, height);
            break;
    }
    return image;
}

// Sizes the badge from the text it holds. Changes the painter's pen, brush and font without
// restoring them.
void PaintTitle(QPainter& painter, int width, int height, const QString& number,
                const QString& caption) {
    // A sixth of the shorter side, but at least 12: 640 x 480 gives 80, hence a number 64 pixels
    // high, a caption of 16 and a margin of 9.6.
    const double unit = std::max(12.0, std::min(width, height) / 6.0);
    const QFont numberFont = TitleFont(unit * 0.8);
    const QFont captionFont = TitleFont(std::max(9.0, unit * 0.2), false);
    const QFontMetricsF numberMetrics(numberFont);
    const QFontMetricsF captionMetrics(captionFont);
    const double margin = unit * 0.12;
    // The wider of the two texts sets the width, so both fit; the result is not limited to the
    // picture's width, so a long caption can run past its edge.
    const double boxWidth = std::max(numberMetrics.horizontalAdvance(number),
                                     captionMetrics.horizontalAdvance(caption)) +
                            2 * margin;
    const double boxHeight = numberMetrics.height() + captionMetrics.height() + margin;
    const QRectF box(margin, margin, boxWidth, boxHeight);
    painter.setPen(QPen(QColor(30, 30, 40), std::max(1.0, unit / 40)));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(box, margin, margin);
    painter.setPen(QColor(30, 30, 40));
    painter.setFont(numberFont);
    // Number and caption get strips as high as their own font, stacked without a gap; the margin
    // left over in the box's height lies below the caption.
    painter.drawText(QRectF(box.left(), box.top(), box.width(), numberMetrics.height()),
                     Qt::AlignCenter, number);
    painter.setFont(captionFont);
    painter.drawText(QRectF(box.left(), box.top() + numberMetrics.height(), box.width(),
                            captionMetrics.height()),
                     Qt::AlignCenter, caption);
}

}  // namespace pixaro::demo
