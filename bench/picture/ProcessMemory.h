#pragma once

#include <fstream>
#include <string>

// A field of this process's status in the kernel's process table, in kilobytes (VmRSS:, VmHWM:).
inline long StatusKilobytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
    return 0;
}
