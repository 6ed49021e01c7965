#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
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

inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Prints the figures and gives the exit status: 0 when the target is met.
inline int Report(const char* what, double ours, const char* baselineName, double baseline,
                  double limit, const char* target) {
    std::printf("%s: %.1f ms, %s: %.1f ms, ratio %.3f (target %s)\n", what, ours, baselineName,
                baseline, ours / baseline, target);
    return ours <= limit ? 0 : 1;
}

}  // namespace pixaro::bench
