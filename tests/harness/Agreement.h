#pragma once

// Shared by the metafile corpus test and the metafile fidelity benchmark.

#include <QImage>
#include <QPoint>

namespace pixaro::test {

// How two renderings of one picture agree.
struct Agreement {
    double inkPrecision = 0;  // share of our ink with reference ink within 1 pixel
    double inkRecall = 0;     // share of reference ink with ours within 1 pixel
    double edgeF1 = 0;        // edges matched within 2 pixels, both ways
    double structure = 0;     // mean of the ink F1 and the edge F1
    double tone = 0;          // 1 - mean grey difference after a 1-pixel blur
    QPoint shift;             // how far the reference was moved to fit ours best (±2)
};

// How far our rendering agrees in ink, edges and tone with a reference of the same size,
// after the best alignment within ±2 pixels: a measure for renderings by other programs,
// where PixelDifference (Corpus.h) would count every anti-aliased edge. Ink is what is darker
// than light grey; edges are strong grey steps.
Agreement AlignedAgreement(const QImage& ours, const QImage& reference);

// The smallest rectangle holding every pixel that is not white.
QRect InkBox(const QImage& image);

}  // namespace pixaro::test
