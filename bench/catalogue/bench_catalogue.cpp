// Counting and listing a catalogue of 65,535 pictures, against one plain listing of its
// folder, measured in the same run. Target: ratio <= 2.
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include "catalogue/ContentFolder.h"
#include "catalogue/Numbering.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

void MakeCatalogue(const fs::path& pictures) {
    fs::create_directories(pictures);
    const char* extensions[] = {".JPG", ".gif", ".Bmp", ".wmf", ".jpg", ".GIF"};
    for (int number = 1; number <= 65535; ++number)
        std::ofstream(pictures / (std::to_string(number) + extensions[number % 6]));
}

std::size_t PlainListing(const fs::path& folder) {
    std::size_t entries = 0;
    DIR* dir = opendir(folder.c_str());
    while (readdir(dir)) ++entries;
    closedir(dir);
    return entries;
}

// A change to the folder, so that no listing kept from an earlier round is reused.
void Disturb(const fs::path& pictures) {
    std::ofstream(pictures / "marker");
    fs::remove(pictures / "marker");
}

double Milliseconds(const std::function<void()>& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main() {
    const fs::path root = fs::temp_directory_path() / ("pixaro-bench-" + std::to_string(getpid()));
    const fs::path pictures = root / "Bilder";
    MakeCatalogue(pictures);
    const std::string folder = root.string() + "/";

    // Rounds alternate between the two, so that both see the same load on the machine.
    std::size_t sink = 0;
    double listing = 1e30;
    double catalogue = 1e30;
    for (int round = 0; round < 9; ++round) {
        Disturb(pictures);
        listing = std::min(listing, Milliseconds([&] { sink += PlainListing(pictures); }));
        Disturb(pictures);
        catalogue = std::min(catalogue, Milliseconds([&] {
                                 const std::uint16_t count = pixaro::CountPictures(folder);
                                 sink += pixaro::ListEntries(false, count).size();
                             }));
    }
    fs::remove_all(root);

    std::printf("plain listing of 65,535 files:        %8.2f ms\n", listing);
    std::printf("CountPictures + ListEntries:          %8.2f ms\n", catalogue);
    std::printf("ratio: %.2f (target <= 2)   [%zu]\n", catalogue / listing, sink);
    return catalogue / listing <= 2.0 ? 0 : 1;
}
