#pragma once

// Running the project's programs as a publisher runs them, timed and measured from outside,
// on catalogues written for the purpose.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "picture/Graphic.h"

extern char** environ;

namespace pixaro::bench {

inline double Seconds() {
    timespec time{};
    clock_gettime(CLOCK_MONOTONIC, &time);
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / 1e9;
}

struct ChildRun {
    double seconds = 0;
    double processorSeconds = 0;  // user + system: what a machine shared with others hides
    double peakMiB = 0;
    int status = -1;
};

// The program with its arguments, its standard output thrown away.
inline ChildRun RunQuietly(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    ChildRun run;
    const double start = Seconds();
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return run;
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    run.seconds = Seconds() - start;
    run.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024;
    const auto seconds = [](const timeval& time) {
        return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
    };
    run.processorSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// `count` copies of one JPEG as pictures 1, 2, ... of a new catalogue in `folder`.
inline bool WriteCatalogue(const QString& folder, const Bytes& picture, int count) {
    if (!QDir(folder).mkpath("Bilder")) return false;
    for (int number = 1; number <= count; ++number) {
        QFile file(QStringLiteral("%1/Bilder/%2.JPG").arg(folder).arg(number));
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(reinterpret_cast<const char*>(picture.data()),
                       static_cast<qint64>(picture.size())) != static_cast<qint64>(picture.size()))
            return false;
    }
    // A publisher checks a finished folder: let it settle, as the viewer's name lookups
    // keep a folder's listing only once it has stopped changing.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    return true;
}

}  // namespace pixaro::bench
