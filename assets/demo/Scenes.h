#pragma once

#include <QColor>
#include <QImage>
#include <QString>

class QPainter;

namespace pixaro::demo {

// Procedural subjects for the demo pictures. Each paints the whole picture; the flat ones
// use few colours so that they survive the reduction to a GIF palette undithered.
enum class Subject {
    SunsetMountains,
    MorningLake,
    NightMountains,
    DuskSea,
    NoonSea,
    Forest,
    Rings,
    Mosaic,
    Sunburst,
    Balloon,
    Splash,
    Prize,
};

QImage Paint(Subject subject, int width, int height, bool flat);

// A white badge at the top left with the picture's number and a line below it, so that
// a person sees at once which picture is on show.
void PaintTitle(QPainter& painter, int width, int height, const QString& number,
                const QString& caption);

}  // namespace pixaro::demo
