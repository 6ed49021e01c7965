// Draws the built-in background picture and the program icon and writes them into the
// folder given as the only argument, each for screens of 1 and 2 device pixels per window
// pixel (background.jpg, background@2x.jpg, icon16.png, icon32.png, icon64.png). Run by hand
// when the artwork changes; the results are committed beside this program.

#include <QColor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <utility>
#include <vector>

#include <jpeglib.h>

namespace {

// Background layers procedural wood, the green panel and the cartoon into one image whose device
// pixel ratio lets the QPainter code work in 640 × 480 window pixels at either scale. SaveJpeg
// encodes it, and PanelIsCrisp reads the file back to check the edge of kPanel, the rectangle that
// painter and check share. The icons take their own path: a character grid for the smallest,
// vectors with hardened alpha for the others. What looks random comes from a hash of coordinates
// and fixed seeds, so a drawing repeats from run to run. main chains the steps and stops at the
// first failure.
constexpr int kWidth = 640;
constexpr int kHeight = 480;
// The preview's rectangle; the green panel covers exactly these pixels, frame included.
constexpr QRect kPanel(276, 11, 338, 456);

// ---------------------------------------------------------------- noise

std::uint32_t Hash(std::int32_t x, std::int32_t y, std::uint32_t seed) {
    // The casts to unsigned make negative coordinates valid and let the products wrap modulo 2^32
    // without undefined behaviour.
    std::uint32_t h = seed ^ (static_cast<std::uint32_t>(x) * 0x8da6b343u) ^
                      (static_cast<std::uint32_t>(y) * 0xd8163841u);
    // The low bits of a product depend only on the low bits of its factors. The shifts fold the
    // high bits down, which matters because Lattice keeps just the low 24 bits.
    h ^= h >> 13;
    h *= 0x85ebca6bu;
    h ^= h >> 16;
    return h;
}

double Lattice(std::int32_t x, std::int32_t y, std::uint32_t seed) {
    // Dividing by the largest 24-bit value makes both 0 and 1 reachable, and a double holds such
    // integers exactly.
    return (Hash(x, y, seed) & 0xffffffu) / double(0xffffff);
}

// The slope is zero at 0 and 1, so neighbouring noise cells join without a visible crease. For
// example, 0.25 becomes 0.0625 * 2.5 = 0.156.
double Smooth(double t) { return t * t * (3.0 - 2.0 * t); }

// Value noise in [0, 1], smooth between integer lattice points.
double Noise(double x, double y, std::uint32_t seed) {
    // floor, unlike a cast, also rounds negative values down: -0.3 lies in cell -1 with a fraction
    // of 0.7, so the pattern runs on evenly through zero.
    const double fx = std::floor(x);
    const double fy = std::floor(y);
    const auto ix = static_cast<std::int32_t>(fx);
    const auto iy = static_cast<std::int32_t>(fy);
    const double tx = Smooth(x - fx);
    const double ty = Smooth(y - fy);
    // Blends the cell's four corner values, first along x on the upper and lower side, then
    // between the two along y.
    const double top = std::lerp(Lattice(ix, iy, seed), Lattice(ix + 1, iy, seed), tx);
    const double bottom = std::lerp(Lattice(ix, iy + 1, seed), Lattice(ix + 1, iy + 1, seed), tx);
    return std::lerp(top, bottom, ty);
}

// Adds four layers of Noise, each about twice as fine and half as strong as the one before.
double Fractal(double x, double y, std::uint32_t seed) {
    double sum = 0.0;
    double amplitude = 0.5;
    for (int octave = 0; octave < 4; ++octave) {
        // Seeds 101 apart give each octave its own lattice. WoodShade adds at most 17 to its seed,
        // so its layers never meet one of these steps.
        sum += amplitude * Noise(x, y, seed + static_cast<std::uint32_t>(octave) * 101u);
        // A factor slightly off 2 keeps the lattice lines of the octaves from falling on top of
        // each other.
        x *= 2.03;
        y *= 2.03;
        amplitude *= 0.5;
    }
    // The amplitudes 0.5 + 0.25 + 0.125 + 0.0625 add up to 0.9375, so the division brings the
    // result back to the range 0 to 1.
    return sum / 0.9375;
}

// ---------------------------------------------------------------- wood

struct WoodStyle {
    // Mix returns this colour for a shade of 0 and the light one for 1.
    QColor dark;
    QColor light;
    std::uint32_t seed;
    // WoodShade divides by this, so it must not be zero; a smaller value packs the lines closer.
    double ringSpacing;  // pixels between growth lines across the grain
};

QColor Mix(const QColor& a, const QColor& b, double t) {
    // WoodShade can leave the range slightly: on a ring line with fibres at 1 and the other noise
    // at 0 it gives about -0.10. The clamp keeps the result between the two colours.
    t = std::clamp(t, 0.0, 1.0);
    return QColor::fromRgbF(static_cast<float>(std::lerp(a.redF(), b.redF(), t)),
                            static_cast<float>(std::lerp(a.greenF(), b.greenF(), t)),
                            static_cast<float>(std::lerp(a.blueF(), b.blueF(), t)));
}

// Wood brightness at a point: `along` runs with the grain, `across` against it.
double WoodShade(double along, double across, const WoodStyle& style) {
    const std::uint32_t seed = style.seed;
    // Shifts the rings sideways by up to 21 pixels. The divisor is larger along the grain than
    // across it, so the lines bend slowly over their length instead of wobbling.
    const double warp = 16.0 * Fractal(along / 260.0, across / 80.0, seed) +
                        5.0 * Noise(along / 60.0, across / 20.0, seed + 7);
    // The noise term makes the rings' spacing wander, as in a real board.
    const double rings =
        (across + warp) / style.ringSpacing + 1.6 * Fractal(along / 500.0, across / 45.0, seed + 3);
    // A narrow dark late-wood line in every ring, shaded on both sides so it never steps.
    const double ringWave = 0.5 + 0.5 * std::cos(2.0 * std::numbers::pi * rings);
    // The high power narrows the wave to a thin line: at the ring's centre it is 1, a tenth of a
    // ring away about 0.30, and a quarter away only 0.0002.
    const double lateWood = std::pow(ringWave, 12.0);
    const double earlyWood = 0.5 + 0.5 * std::sin(2.0 * std::numbers::pi * rings);
    // Slow change along the grain and fast change across it stretch the noise into long thin
    // streaks.
    const double fibres = Noise(along / 90.0, across * 0.6, seed + 11);
    const double fineFibres = Noise(along / 30.0, across * 0.9, seed + 13);
    const double broad = Fractal(along / 400.0, across / 160.0, seed + 17);
    // The terms with 0.5 subtracted swing around zero, so they add contrast without moving the
    // base level of 0.6. The fibres also scale the late-wood line by 0.6 to 1.4, which breaks it
    // up along its length.
    return 0.6 - 0.42 * lateWood * (0.6 + 0.8 * fibres) + 0.1 * (earlyWood - 0.5) +
           0.24 * (fibres - 0.5) + 0.12 * (fineFibres - 0.5) + 0.35 * (broad - 0.5);
}

// Four samples per device pixel keep the fine grain free of jagged steps; `area` is in window
// pixels, the grain the same at every scale.
void PaintWood(QImage& image, const QRect& area, const WoodStyle& style, bool grainAcross) {
    constexpr double kOffsets[2] = {0.25, 0.75};
    const double scale = image.devicePixelRatio();
    // Device pixels are needed here because scanLine knows nothing of the pixel ratio. At scale 2
    // the panel becomes 676 × 912 at (552, 22).
    const QRect device(area.topLeft() * scale, area.size() * scale);
    for (int y = device.top(); y <= device.bottom(); ++y) {
        // Reading the row as QRgb requires a 32-bit format, and the area must lie inside the
        // image, since nothing clips it.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = device.left(); x <= device.right(); ++x) {
            double shade = 0.0;
            for (const double dy : kOffsets) {
                for (const double dx : kOffsets) {
                    // Turns the sample back into window pixels. Device column 552 at scale 2
                    // samples x = 276.125 and 276.375, and column 276 at scale 1 samples 276.25
                    // and 276.75, so both scales show the same board.
                    const double px = (x + dx) / scale;
                    const double py = (y + dy) / scale;
                    // Swapping the coordinates makes the grain run vertically.
                    shade += grainAcross ? WoodShade(py, px, style) : WoodShade(px, py, style);
                }
            }
            line[x] = Mix(style.dark, style.light, shade / 4.0).rgb();
        }
    }
}

void PaintPanel(QImage& image) {
    // Its own seed, closer colours and vertical grain set the panel apart from the board around
    // it.
    const WoodStyle green{QColor(10, 30, 16), QColor(46, 92, 50), 4242u, 11.0};
    PaintWood(image, kPanel, green, true);
    // A soft inner shadow gives the panel depth; it stays inside the frame. Filled window
    // pixels, not lines, so that every scale covers whole device pixels.
    QPainter painter(&image);
    const QRect inner = kPanel.adjusted(1, 1, -1, -1);
    // The strips lie along the top and left edges only, with alpha falling from 70 to 14 in steps
    // of 14. PanelIsCrisp relies on this depth of five pixels when it picks where to look for
    // green.
    for (int i = 0; i < 5; ++i) {
        const QColor shadow(0, 0, 0, 70 - 14 * i);
        painter.fillRect(QRect(inner.left() + i, inner.top() + i, inner.width() - 2 * i, 1),
                         shadow);
        painter.fillRect(QRect(inner.left() + i, inner.top() + i, 1, inner.height() - 2 * i),
                         shadow);
    }
    // The brightest channel is 8, which leaves room for coding losses below the limit of 24 in
    // PanelIsCrisp.
    const QColor frame(6, 8, 4);
    const QRect r = kPanel;
    // Drawn last so that nothing tints the frame. right() and bottom() are the last pixels inside
    // the rectangle, here 613 and 466, so the frame never spills onto the wood.
    painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), frame);
    painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), frame);
    painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), frame);
    painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), frame);
}

// ---------------------------------------------------------------- cartoon

const QColor kOutline(48, 24, 10);
// The coat on the egg, its drops, the bristles and one blob on the palette share this red, so they
// read as the same paint.
const QColor kPaintRed(214, 28, 24);

QPen OutlinePen(double width = 2.0) {
    return QPen(kOutline, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void Fill(QPainter& painter, const QPainterPath& path, const QBrush& brush, double pen = 2.0) {
    painter.setBrush(brush);
    // A QPen of width 0 would still draw a one-pixel line, so 0 is mapped to no pen at all. Brush
    // and pen stay set afterwards, and code that draws directly has to choose its own.
    painter.setPen(pen > 0 ? OutlinePen(pen) : QPen(Qt::NoPen));
    painter.drawPath(path);
}

QRadialGradient Shaded(QPointF centre, double radius, const QColor& lit, const QColor& shadow) {
    // The focal point sits up and to the left, 0.57 of the radius from the centre and so inside
    // the circle, which places the light at the upper left.
    QRadialGradient gradient(centre, radius, centre - QPointF(radius * 0.35, radius * 0.45));
    gradient.setColorAt(0.0, lit.lighter(125));
    gradient.setColorAt(0.55, lit);
    gradient.setColorAt(1.0, shadow);
    return gradient;
}

QPainterPath Ellipse(QPointF centre, double rx, double ry, double degrees = 0.0) {
    QPainterPath path;
    // Built around the origin and then mapped: the transform turns the shape first and moves it
    // second, so it rotates about its own centre. With y pointing down, positive degrees turn
    // clockwise.
    path.addEllipse(QPointF(0, 0), rx, ry);
    QTransform transform;
    transform.translate(centre.x(), centre.y());
    transform.rotate(degrees);
    return transform.map(path);
}

void PaintGrass(QPainter& painter) {
    QPainterPath mound;
    // The outline starts at the left end and runs over the top first; the blades below depend on
    // that direction.
    mound.moveTo(22, 226);
    mound.cubicTo(30, 196, 80, 188, 130, 190);
    mound.cubicTo(180, 188, 236, 192, 246, 224);
    mound.quadTo(134, 234, 22, 226);
    QLinearGradient green(0, 186, 0, 230);
    green.setColorAt(0.0, QColor(112, 196, 58));
    green.setColorAt(1.0, QColor(40, 120, 36));
    Fill(painter, mound, green);

    // Blades along the top edge, each leaning a little, from a fixed seed.
    painter.setPen(QPen(QColor(34, 110, 30), 1.4, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 70; ++i) {
        const double t = (i + 0.5) / 70.0;
        // The top edge takes up a little over half of the path's length, so 0.62 reaches past its
        // right end. The height test below drops the points at both ends and along the base.
        const QPointF base = mound.pointAtPercent(t * 0.62);
        if (base.y() > 222) continue;
        // Lattice serves as a repeatable random source, with the second argument choosing the
        // property: lean from -3 to 3, length from 5 to 11, then one of two greens.
        const double lean = (Lattice(i, 1, 99u) - 0.5) * 6.0;
        const double length = 5.0 + Lattice(i, 2, 99u) * 6.0;
        painter.setPen(QPen(Lattice(i, 3, 99u) > 0.5 ? QColor(56, 150, 40) : QColor(30, 104, 30),
                            1.4, Qt::SolidLine, Qt::RoundCap));
        // The root starts 2 pixels inside the mound, so no gap shows between blade and grass.
        painter.drawLine(base + QPointF(0, 2), base + QPointF(lean, -length));
    }
}

void PaintFlower(QPainter& painter, QPointF centre, const QColor& petals, const QColor& heart) {
    // Stem and leaf come first because the blossom has to cover the stem's upper end; `centre` is
    // the middle of the blossom, not of the plant.
    painter.setPen(QPen(QColor(30, 100, 30), 1.5));
    painter.drawLine(centre, centre + QPointF(0.5, 9));
    painter.setBrush(QColor(60, 150, 50));
    painter.setPen(Qt::NoPen);
    painter.drawPath(Ellipse(centre + QPointF(3, 6), 3, 1.4, -30));
    painter.setPen(QPen(petals.darker(170), 0.9));
    painter.setBrush(petals);
    for (int i = 0; i < 5; ++i) {
        // Petals stand 72 degrees apart, starting at the top. Neighbouring centres are 4.0 apart
        // and the radius is 2.7, so they overlap into a closed ring whose small gap the heart
        // covers.
        const double angle = i * 2.0 * std::numbers::pi / 5.0;
        painter.drawEllipse(centre + QPointF(3.4 * std::sin(angle), -3.4 * std::cos(angle)), 2.7,
                            2.7);
    }
    painter.setBrush(heart);
    painter.drawEllipse(centre, 1.9, 1.9);
}

void PaintFlowers(QPainter& painter) {
    const QColor red(226, 30, 40), yellow(255, 214, 30), orange(240, 120, 20);
    struct Spot {
        QPointF at;
        bool isRed;
    };
    const Spot spots[] = {{{34, 209}, true},   {{52, 221}, false}, {{144, 202}, true},
                          {{158, 219}, false}, {{200, 222}, true}, {{236, 214}, false},
                          {{104, 224}, true},  {{184, 205}, false}};
    for (const Spot& spot : spots) {
        PaintFlower(painter, spot.at, spot.isRed ? red : yellow, spot.isRed ? yellow : orange);
    }
}

void PaintTrestle(QPainter& painter) {
    const QColor wood(176, 116, 58);
    const QColor woodDark(120, 72, 32);
    // `width` is measured horizontally, and both ends are cut level, so slanted legs still stand
    // flat.
    auto leg = [&](QPointF top, QPointF bottom, double width, const QColor& colour) {
        QPainterPath path;
        path.moveTo(top - QPointF(width / 2, 0));
        path.lineTo(top + QPointF(width / 2, 0));
        path.lineTo(bottom + QPointF(width / 2, 0));
        path.lineTo(bottom - QPointF(width / 2, 0));
        path.closeSubpath();
        Fill(painter, path, colour, 1.6);
    };
    // The order gives the depth: the darker far legs, the brace, the near legs, and last the beam,
    // which spans y = 155 to 166 and hides the leg tops at 164.
    leg({182, 164}, {178, 206}, 5, woodDark);
    leg({224, 164}, {229, 206}, 5, woodDark);
    QPainterPath brace;
    brace.addRect(166, 188, 78, 5);
    Fill(painter, brace, woodDark, 1.4);
    leg({174, 164}, {163, 214}, 7, wood);
    leg({232, 164}, {243, 214}, 7, wood);
    QPainterPath beam;
    beam.addRoundedRect(QRectF(162, 155, 84, 11), 2, 2);
    QLinearGradient beamShade(0, 155, 0, 166);
    beamShade.setColorAt(0, wood.lighter(125));
    beamShade.setColorAt(1, wood.darker(115));
    Fill(painter, beam, beamShade, 1.8);
    painter.setPen(QPen(woodDark, 0.8));
    painter.drawLine(QPointF(170, 160), QPointF(200, 159.5));
    painter.drawLine(QPointF(212, 161.5), QPointF(238, 161));
}

QPainterPath EggPath(QPointF centre, double rx, double ry) {
    QPolygonF outline;
    for (int i = 0; i < 120; ++i) {
        const double t = i * 2.0 * std::numbers::pi / 120.0;
        const double down = std::sin(t);  // +1 at the bottom: the egg is wider there
        // The factor runs from 0.8 at the top to 1.0 at the bottom. With rx = 35 the half-width is
        // about 20.5 at 45 degrees above the middle and 24.0 at 45 degrees below, so the egg stays
        // narrower than rx throughout.
        outline << QPointF(centre.x() + rx * std::cos(t) * (0.9 + 0.1 * down),
                           centre.y() + ry * down);
    }
    QPainterPath path;
    path.addPolygon(outline);
    path.closeSubpath();
    return path;
}

QPainterPath Drip(double x, double top, double bottom, double width) {
    QPainterPath path;
    path.moveTo(x - width / 2, top);
    path.lineTo(x - width / 2 * 0.8, bottom - width);
    // The curve pulls the rounded end 0.2 * width below `bottom`: the longest run on the egg, with
    // bottom 150 and width 5.5, ends at about 151.
    path.cubicTo(x - width, bottom + width * 0.6, x + width, bottom + width * 0.6,
                 x + width / 2 * 0.8, bottom - width);
    path.lineTo(x + width / 2, top);
    path.closeSubpath();
    return path;
}

void PaintEgg(QPainter& painter) {
    const QPointF centre(203, 111);
    const QPainterPath egg = EggPath(centre, 35, 45);
    QRadialGradient shell(centre - QPointF(12, 18), 60);
    shell.setColorAt(0.0, QColor(255, 255, 250));
    shell.setColorAt(0.6, QColor(246, 236, 214));
    shell.setColorAt(1.0, QColor(206, 186, 160));
    // No outline yet, because the coat would cover part of it; the egg's edge is drawn once, after
    // the coat.
    Fill(painter, egg, shell, 0);

    // The red coat reaches down to a wavy edge, with runs of paint below it.
    QPainterPath coat;
    coat.moveTo(150, 40);
    coat.lineTo(260, 40);
    coat.lineTo(260, 104);
    // Goes from right to left because the outline has just come down the right side. Two sine
    // waves of unrelated length keep the edge within 8 pixels of y = 112 without an obvious
    // repeat.
    for (double x = 260; x >= 150; x -= 2) {
        coat.lineTo(x, 112 + 5 * std::sin(x / 7.0) + 3 * std::sin(x / 3.1));
    }
    coat.closeSubpath();
    coat.addPath(Drip(182, 110, 138, 5));
    coat.addPath(Drip(196, 112, 128, 4));
    coat.addPath(Drip(211, 110, 150, 5.5));
    coat.addPath(Drip(226, 112, 133, 4));
    QRadialGradient red(centre - QPointF(12, 20), 62);
    red.setColorAt(0.0, QColor(255, 96, 80));
    red.setColorAt(0.5, kPaintRed);
    red.setColorAt(1.0, QColor(140, 10, 10));
    // The coat's shape is much wider than the egg; the intersection trims it and its runs to the
    // shell.
    Fill(painter, coat.intersected(egg), red, 0);

    // Highlight and outline over both.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 150));
    painter.drawPath(Ellipse(centre + QPointF(-14, -24), 6, 10, 25));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(OutlinePen(2.2));
    painter.drawPath(egg);

    // Paint that has run off the egg: over the beam and dropping onto the grass.
    Fill(painter, Drip(211, 150, 166, 4.5), red, 0);
    // The drop and the splash share x = 211 with the longest run on the egg, so they read as one
    // trail.
    Fill(painter, Ellipse({211, 178}, 2.2, 3.2), QBrush(kPaintRed), 0);
    Fill(painter, Ellipse({211, 196}, 7, 2.2), QBrush(kPaintRed.darker(115)), 0);
}

void PaintPalette(QPainter& painter) {
    QPainterPath board = Ellipse({48, 154}, 27, 19, -18);
    // Cutting the thumb hole out of the path lets the background show through and gives the hole
    // an outline of its own.
    board = board.subtracted(Ellipse({38, 162}, 4.5, 3.5, -18));
    QLinearGradient wood(20, 140, 74, 170);
    wood.setColorAt(0, QColor(236, 196, 132));
    wood.setColorAt(1, QColor(196, 142, 80));
    Fill(painter, board, wood, 2.0);
    const struct {
        QPointF at;
        QColor colour;
    } blobs[] = {{{32, 150}, QColor(220, 30, 30)},   {{42, 143}, QColor(250, 210, 30)},
                 {{55, 140}, QColor(40, 90, 220)},   {{66, 146}, QColor(40, 170, 60)},
                 {{62, 160}, QColor(255, 255, 255)}, {{50, 168}, kPaintRed}};
    // Set once for the loop, which changes only the brush.
    painter.setPen(QPen(QColor(0, 0, 0, 90), 0.8));
    for (const auto& blob : blobs) {
        painter.setBrush(blob.colour);
        painter.drawEllipse(blob.at, 4.2, 3.4);
    }
}

void PaintBrush(QPainter& painter) {
    // From the paw up to the egg's left side.
    painter.setPen(QPen(kOutline, 5.2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(140, 122), QPointF(164, 104));
    painter.setPen(QPen(QColor(150, 90, 40), 3.4, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(140, 122), QPointF(164, 104));
    QPainterPath ferrule;
    ferrule.moveTo(161, 104.5);
    ferrule.lineTo(167, 100);
    ferrule.lineTo(170, 104);
    ferrule.lineTo(164, 108.5);
    ferrule.closeSubpath();
    Fill(painter, ferrule, QColor(200, 200, 210), 1.2);
    QPainterPath bristles;
    bristles.moveTo(167, 100);
    // The tip at x = 178 lies over the egg's painted side, so PaintEgg has to run before this.
    bristles.quadTo(174, 97, 178, 99);
    bristles.quadTo(176, 104, 170, 104);
    bristles.closeSubpath();
    Fill(painter, bristles, kPaintRed, 1.2);
}

void PaintRabbit(QPainter& painter) {
    const QColor fur(255, 214, 48);
    const QColor furShadow(222, 150, 20);
    const QColor pink(250, 160, 170);
    const QColor denim(40, 84, 200);

    // Ears first, behind the head.
    for (const auto& [centre, angle] :
         {std::pair{QPointF(80, 40), -14.0}, {QPointF(110, 38), 16.0}}) {
        // The ears are filled before the head, which later covers their lower ends.
        Fill(painter, Ellipse(centre, 10, 23, angle), Shaded(centre, 28, fur, furShadow));
        Fill(painter, Ellipse(centre + QPointF(0, 3), 5, 15, angle), QBrush(pink), 0);
    }

    // Feet and trouser legs.
    Fill(painter, Ellipse({76, 214}, 18, 8), Shaded({76, 214}, 18, fur, furShadow));
    Fill(painter, Ellipse({118, 214}, 18, 8), Shaded({118, 214}, 18, fur, furShadow));
    // The shape is built here but filled only after the body, so that it covers the belly.
    QPainterPath trousers;
    trousers.moveTo(66, 146);
    trousers.lineTo(126, 146);
    trousers.cubicTo(132, 170, 130, 190, 128, 208);
    trousers.lineTo(106, 208);
    trousers.lineTo(98, 176);
    trousers.lineTo(90, 208);
    trousers.lineTo(66, 208);
    trousers.cubicTo(62, 190, 60, 170, 66, 146);
    QLinearGradient blue(60, 146, 132, 208);
    blue.setColorAt(0, denim.lighter(135));
    blue.setColorAt(1, denim.darker(130));

    // Body, then trousers over its lower half with braces and buttons.
    Fill(painter, Ellipse({96, 138}, 31, 36), Shaded({96, 138}, 40, fur, furShadow));
    Fill(painter, trousers, blue);
    painter.setPen(QPen(denim.darker(160), 1.0, Qt::DashLine));
    painter.drawLine(QPointF(98, 180), QPointF(98, 150));
    Fill(painter, Ellipse({80, 124}, 3.5, 14, -16), QBrush(denim.lighter(110)), 1.6);
    Fill(painter, Ellipse({112, 124}, 3.5, 14, 16), QBrush(denim.lighter(110)), 1.6);
    Fill(painter, Ellipse({76, 150}, 3, 3), QBrush(QColor(250, 210, 60)), 1.2);
    Fill(painter, Ellipse({116, 150}, 3, 3), QBrush(QColor(250, 210, 60)), 1.2);

    // Arm with the palette on the left.
    QPainterPath leftArm;
    leftArm.moveTo(72, 118);
    leftArm.cubicTo(60, 128, 54, 138, 52, 150);
    leftArm.lineTo(62, 152);
    leftArm.cubicTo(66, 142, 72, 134, 80, 128);
    leftArm.closeSubpath();
    // Painted between the trousers and the arm, so that the paw drawn next lies on top of the
    // board and seems to hold it.
    PaintPalette(painter);
    Fill(painter, leftArm, Shaded({64, 134}, 20, fur, furShadow));
    Fill(painter, Ellipse({56, 151}, 7, 6), Shaded({56, 151}, 8, fur, furShadow));

    // Arm reaching to the egg with the brush.
    QPainterPath rightArm;
    rightArm.moveTo(116, 116);
    rightArm.cubicTo(124, 118, 132, 118, 140, 114);
    rightArm.lineTo(143, 124);
    rightArm.cubicTo(132, 130, 122, 130, 112, 128);
    rightArm.closeSubpath();
    // Same order on this side: the paw at (143, 119) has to cover the lower end of the handle at
    // (140, 122).
    PaintBrush(painter);
    Fill(painter, rightArm, Shaded({128, 122}, 18, fur, furShadow));
    Fill(painter, Ellipse({143, 119}, 6.5, 6), Shaded({143, 119}, 8, fur, furShadow));

    // Head, cheeks and face turned a little towards the egg.
    const QPointF head(95, 78);
    // Drawn after ears, body and arms because it overlaps them; the face and the bow tie then go
    // on top.
    Fill(painter, Ellipse(head, 30, 27), Shaded(head, 36, fur, furShadow));
    Fill(painter, Ellipse({104, 90}, 13, 9), QBrush(QColor(255, 246, 214)), 0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 120, 110, 110));
    painter.drawEllipse(QPointF(78, 88), 6, 4);
    painter.drawEllipse(QPointF(119, 86), 5, 3.5);
    for (const QPointF eye : {QPointF(89, 70), QPointF(110, 69)}) {
        Fill(painter, Ellipse(eye, 6.5, 8.5), QBrush(Qt::white), 1.6);
        // Pupils shifted to the right make the rabbit look at the egg, and the small highlight is
        // shifted with them.
        Fill(painter, Ellipse(eye + QPointF(2.5, 1.5), 3.4, 4.6), QBrush(QColor(30, 20, 16)), 0);
        Fill(painter, Ellipse(eye + QPointF(3.5, -0.5), 1.3, 1.3), QBrush(Qt::white), 0);
    }
    Fill(painter, Ellipse({105, 84}, 4, 3), QBrush(QColor(236, 90, 110)), 1.2);
    painter.setPen(OutlinePen(1.6));
    painter.setBrush(Qt::NoBrush);
    QPainterPath smile;
    smile.moveTo(95, 92);
    smile.quadTo(105, 99, 115, 91);
    painter.drawPath(smile);
    painter.setBrush(Qt::white);
    painter.setPen(OutlinePen(1.0));
    // The two teeth start at y = 95, where the smile is at its lowest, so they hang from the line.
    painter.drawRect(QRectF(101.5, 95, 4, 4.5));
    painter.drawRect(QRectF(105.5, 95, 4, 4.5));
    painter.setPen(QPen(kOutline, 0.9));
    for (int i = -1; i <= 1; ++i) {
        // Whiskers leave the face 2 pixels apart and end 4.5 apart, so they fan out; the second
        // line mirrors this on the left.
        painter.drawLine(QPointF(113, 88 + i * 2), QPointF(126, 86 + i * 4.5));
        painter.drawLine(QPointF(96, 88 + i * 2), QPointF(82, 86 + i * 4.5));
    }

    // Red bow tie with white dots at the neck.
    QPainterPath bow;
    // Two closed halves meet in the point (96, 107), which the knot drawn at the end covers.
    bow.moveTo(96, 107);
    bow.lineTo(80, 99);
    bow.quadTo(77, 107, 80, 115);
    bow.closeSubpath();
    bow.moveTo(96, 107);
    bow.lineTo(112, 99);
    bow.quadTo(115, 107, 112, 115);
    bow.closeSubpath();
    QLinearGradient redTie(80, 99, 112, 115);
    redTie.setColorAt(0, QColor(240, 50, 40));
    redTie.setColorAt(1, QColor(170, 14, 20));
    Fill(painter, bow, redTie, 1.8);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 220));
    for (const QPointF dot :
         {QPointF(84, 104), QPointF(86, 111), QPointF(108, 104), QPointF(106, 111)}) {
        painter.drawEllipse(dot, 1.3, 1.3);
    }
    Fill(painter, Ellipse({96, 107}, 4, 4.5), QBrush(QColor(200, 24, 24)), 1.6);
}

void PaintCartoon(QImage& image) {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // A soft shadow under the grass lifts the scene off the wood.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 60));
    painter.drawPath(Ellipse({136, 226}, 110, 6));
    // Back to front: the rabbit follows the egg because its brush touches the shell, and the
    // flowers come last to stand in front of the feet and the trestle.
    PaintGrass(painter);
    PaintTrestle(painter);
    PaintEgg(painter);
    PaintRabbit(painter);
    PaintFlowers(painter);
}

QImage Background(int scale) {
    QImage image(kWidth * scale, kHeight * scale, QImage::Format_RGB32);
    // Has to be set before any painting: PaintWood reads the ratio, and QPainter scales its
    // coordinates by it.
    image.setDevicePixelRatio(scale);
    // The wood writes every pixel, so the image, whose memory starts uninitialised, needs no fill
    // beforehand.
    PaintWood(image, QRect(0, 0, kWidth, kHeight),
              {QColor(44, 16, 8), QColor(128, 58, 30), 1977u, 9.0}, false);
    PaintPanel(image);
    PaintCartoon(image);
    return image;
}

// ---------------------------------------------------------------- icon

// One-bit transparency, as icons of the platform's old formats carry.
QImage HardenAlpha(QImage image) {
    // The pixels are read as QRgb, so the caller must pass a 32-bit format, as LargeIcon does.
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // The cut lies at 110 of 255, about 43 % coverage: a pixel with alpha 109 vanishes,
            // and one with 110 becomes opaque.
            const QRgb pixel = line[x];
            line[x] = qAlpha(pixel) >= 110 ? qRgb(qRed(pixel) * 255 / std::max(qAlpha(pixel), 1),
                                                  qGreen(pixel) * 255 / std::max(qAlpha(pixel), 1),
                                                  qBlue(pixel) * 255 / std::max(qAlpha(pixel), 1))
                                           : qRgba(0, 0, 0, 0);
        }
    }
    return image;
}

// The 16 pixel fish, drawn pixel by pixel to stay readable at that size.
QImage SmallIcon() {
    // Each row must have exactly 16 characters, as the loop indexes them without a length check.
    // The switch below is the legend, and a character it doesn't know stays transparent.
    static const char* const kRows[16] = {
        "................", "................", "..kkk.kkk.......", ".kwwwkwwwk......",
        ".kbwwkbwwkkk..kk", ".kbwwkbwwkookkrk", ".kwwwkwwwkoookrk", "kokkkokkkoooork.",
        "kooooooooooorrrk", "kkoooooooooorrk.", "kyooooooooorrkrk", ".kyyooooorrk.krk",
        "..kkyyyyrrk...kk", "....kkkkkk......", "................", "................",
    };
    // In this format setPixel stores the colour as given. The loops reach every pixel, so no fill
    // is needed.
    QImage image(16, 16, QImage::Format_ARGB32);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            QRgb colour = qRgba(0, 0, 0, 0);
            switch (kRows[y][x]) {
                case 'k':
                    colour = qRgb(60, 16, 0);
                    break;
                case 'o':
                    colour = qRgb(246, 88, 24);
                    break;
                case 'r':
                    colour = qRgb(196, 40, 16);
                    break;
                case 'y':
                    colour = qRgb(255, 170, 70);
                    break;
                case 'w':
                    colour = qRgb(255, 255, 255);
                    break;
                case 'b':
                    colour = qRgb(20, 20, 40);
                    break;
                default:
                    break;
            }
            image.setPixel(x, y, colour);
        }
    }
    return image;
}

// The 32 pixel fish, drawn as vectors at `scale` times that size.
QImage LargeIcon(int scale) {
    QImage image(32 * scale, 32 * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    // A new QImage holds undefined pixels, and the drawing leaves the corners untouched, so the
    // clearing is required.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPen outline(QColor(70, 18, 0), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(outline);

    QPainterPath tail;
    // The tail's tip and the fin's lower edge reach under the body, which is painted after them
    // and hides the joints.
    tail.moveTo(21, 17);
    tail.lineTo(30.5, 8);
    tail.quadTo(27.5, 17, 30.5, 26);
    tail.closeSubpath();
    painter.setBrush(QColor(200, 44, 16));
    painter.drawPath(tail);

    QPainterPath fin;
    fin.moveTo(9, 11);
    fin.quadTo(14, 4, 21, 9);
    fin.lineTo(18, 13);
    fin.closeSubpath();
    painter.drawPath(fin);

    QRadialGradient body(QPointF(11, 13), 17);
    body.setColorAt(0, QColor(255, 170, 70));
    body.setColorAt(0.5, QColor(246, 90, 24));
    body.setColorAt(1, QColor(196, 40, 16));
    painter.setBrush(body);
    painter.drawEllipse(QPointF(13.5, 18), 12, 9);

    painter.setPen(QPen(QColor(70, 18, 0), 1.2, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    // drawArc counts sixteenths of a degree, anticlockwise from three o'clock: 200 to 320 degrees
    // is the lower curve of the mouth, and -60 to 60 the right-hand curve of the gill.
    painter.drawArc(QRectF(3, 19, 6, 4), 200 * 16, 120 * 16);
    painter.drawArc(QRectF(15, 12, 8, 12), -60 * 16, 120 * 16);

    // The arcs used a thinner pen, and the pupils below use none, so the outline is restored here
    // and again at the end of each pass for the next eye.
    painter.setPen(outline);
    for (const QPointF eye : {QPointF(6.5, 11), QPointF(13, 10.5)}) {
        painter.setBrush(Qt::white);
        painter.drawEllipse(eye, 4, 4.5);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(20, 20, 40));
        painter.drawEllipse(eye + QPointF(-1.5, 0.8), 2, 2.4);
        painter.setBrush(Qt::white);
        painter.drawEllipse(eye + QPointF(-2.2, -0.2), 0.9, 0.9);
        painter.setPen(outline);
    }
    // The painter would otherwise stay active on the image until the function returns, past the
    // conversion below.
    painter.end();
    image.setDevicePixelRatio(1);
    return HardenAlpha(image.convertToFormat(QImage::Format_ARGB32));
}

bool Save(const QImage& image, const QString& path) {
    // The format is named explicitly, so it doesn't depend on the suffix of the path.
    QImageWriter writer(path, "png");
    if (writer.write(image)) return true;
    std::fprintf(stderr, "make_assets: %s: %s\n", qPrintable(path),
                 qPrintable(writer.errorString()));
    return false;
}

// Full-resolution colour (no chroma subsampling) keeps the panel's frame crisp.
bool SaveJpeg(const QImage& image, const QString& path, int quality) {
    std::FILE* file = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!file) {
        std::perror(qPrintable(path));
        return false;
    }
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    // The standard handler prints a message and exits the program on a fatal error, which is why
    // the libjpeg calls below have no checks. It has to be in place before jpeg_create_compress,
    // which may already report through it.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = static_cast<JDIMENSION>(image.width());
    info.image_height = static_cast<JDIMENSION>(image.height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so that is set first, and the settings below
    // must follow or they would be overwritten.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    // Costs a second pass to fit the Huffman tables to this picture; the file shrinks while the
    // pixels stay the same.
    info.optimize_coding = TRUE;
    // For this input the library's default samples brightness at 2 × 2 and colour at 1 × 1, which
    // halves the colour resolution. Equal factors of 1 switch that off.
    for (int component = 0; component < info.num_components; ++component) {
        info.comp_info[component].h_samp_factor = 1;
        info.comp_info[component].v_samp_factor = 1;
    }
    jpeg_start_compress(&info, TRUE);
    // Three bytes per pixel in the order red, green, blue, matching input_components and
    // in_color_space above.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    while (info.next_scanline < info.image_height) {
        // The library takes a non-const pointer but only reads the row. It also advances
        // next_scanline itself, which ends the loop.
        auto* row = const_cast<JSAMPLE*>(rgb.constScanLine(static_cast<int>(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // The last buffered bytes may be written only on closing, so a full disk can show up here.
    return std::fclose(file) == 0;
}

// After the JPEG round trip the frame must still be the darkest line, with brown wood
// just outside the panel and green wood just inside, all the way round.
bool PanelIsCrisp(const QString& path, int scale) {
    const QImage image(path);
    // A file that can't be loaded gives an image of size 0 × 0 and fails here, before any pixel is
    // read.
    if (image.size() != QSize(kWidth, kHeight) * scale) return false;
    auto isFrame = [&](int x, int y) {
        const QRgb p = image.pixel(x, y);
        return std::max({qRed(p), qGreen(p), qBlue(p)}) < 24;
    };
    auto isBrown = [&](int x, int y) {
        const QRgb p = image.pixel(x, y);
        // The wood's end colours differ by 28 and 70 between red and green, so a margin of 10
        // tolerates coding noise but not green bleeding out.
        return qRed(p) > qGreen(p) + 10;
    };
    auto isGreen = [&](int x, int y) {
        const QRgb p = image.pixel(x, y);
        // The panel's end colours have green ahead of red by 20 and 46.
        return qGreen(p) > qRed(p) + 5;
    };
    const QRect r(kPanel.topLeft() * scale, kPanel.size() * scale);
    bool ok = true;
    // Starts and ends one window pixel in, because the outermost columns belong to the vertical
    // frame lines, where the test for green inside would fail.
    for (int x = r.left() + scale; x <= r.right() - scale; ++x) {
        // Below the top line lie five shadow rows, so green is tested at offset 6, the first clear
        // one. The bottom has no shadow, and there the row next to the frame is used.
        ok = ok && isFrame(x, r.top()) && isFrame(x, r.bottom()) && isBrown(x, r.top() - 1) &&
             isBrown(x, r.bottom() + 1) && isGreen(x, r.top() + 6 * scale) &&
             isGreen(x, r.bottom() - scale);
    }
    // The same test along the sides: the left one has the shadow, the right one doesn't.
    for (int y = r.top() + scale; y <= r.bottom() - scale; ++y) {
        ok = ok && isFrame(r.left(), y) && isFrame(r.right(), y) && isBrown(r.left() - 1, y) &&
             isBrown(r.right() + 1, y) && isGreen(r.left() + 6 * scale, y) &&
             isGreen(r.right() - scale, y);
    }
    if (!ok)
        std::fprintf(stderr, "make_assets: the panel's edge did not survive the JPEG coding\n");
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    // Selects a platform that needs no display, and must be set before QGuiApplication is
    // constructed, which is when Qt reads it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_assets <assets folder>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    bool ok = true;
    // Only the first element names std::pair; that fixes the list's type, and the second braces
    // convert to it.
    for (const auto& [scale, name] : {std::pair{1, "background.jpg"}, {2, "background@2x.jpg"}}) {
        const QString background = folder.filePath(name);
        // The order matters: the check reads the file that SaveJpeg has just closed. A background
        // that fails the check stays on disk, and the exit code alone marks the run as failed.
        ok = ok && SaveJpeg(Background(scale), background, 95) && PanelIsCrisp(background, scale);
    }
    // Skipped entirely if a background failed, so icons from an earlier run then remain unchanged.
    ok = ok && Save(SmallIcon(), folder.filePath("icon16.png")) &&
         Save(LargeIcon(1), folder.filePath("icon32.png")) &&
         Save(LargeIcon(2), folder.filePath("icon64.png"));
    return ok ? 0 : 1;
}
