#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace pixaro::bench {

inline double Milliseconds(const std::function<void()>& work) {
    QElapsedTimer clock;
    clock.start();
    work();
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

// Lets the event loop run for a while, as while the user looks at the window.
inline void Look(int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A large picture with varied pixels, so that nothing is faster for being uniform; `seed`
// makes pictures of one size differ.
inline QImage Scene(int width, int height, int seed = 0) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = qRgb((x / 23 + seed * 40) % 256, (y / 17 + x / 31) % 256,
                           ((x ^ y) * 7 + seed) % 256);
    }
    return image;
}

// Prints the figures and gives the exit status: 0 when the target is met.
inline int Report(const char* what, double ours, const char* baselineName, double baseline,
                  double limit, const char* target) {
    std::printf("%s: %.1f ms, %s: %.1f ms, ratio %.3f (target %s)\n", what, ours, baselineName,
                baseline, ours / baseline, target);
    return ours <= limit ? 0 : 1;
}

}  // namespace pixaro::bench
