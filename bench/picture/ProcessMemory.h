#pragma once

#include <malloc.h>

#include <fstream>
#include <string>

#include "picture/PixelBuffer.h"

// A field of this process's status in the kernel's process table, in kilobytes (VmRSS:, VmHWM:).
inline long StatusKilobytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
    return 0;
}

// Gives spare memory back and restarts the peak count at the current size; the resident
// kilobytes from which a measurement starts.
inline long StartMemoryCount() {
    pixaro::DropSparePixels();
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    return StatusKilobytes("VmRSS:");
}
