#pragma once

#include <QImage>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pixaro::check {

enum class Severity { Error, Warning };

// One problem a recipient of the folder would meet. Kinds are fixed words: "gap",
// "misnamed", "shadowed", "case-twin", "not-a-file", "unreadable", "damaged", "wrong-type",
// "truncated", "corrupt", "too-large", "slow", "not-placeable", "prize-text",
// "background-size", "splash-size", "empty".
struct Finding {
    Severity severity = Severity::Error;
    std::string kind;
    std::optional<std::uint16_t> number;  // catalogue number, none for other content
    std::string path;                     // as the viewer names it
    std::string message;                  // English, for the publisher
};

// A piece of content the viewer would use: "splash", "background", "prize", "order form"
// or "picture".
struct FoundFile {
    std::string role;
    std::optional<std::uint16_t> number;
    std::string path;  // as built, shown to the user
    std::string type;  // "JPEG", "GIF", "BMP", "WMF" or "text"
    std::int64_t bytes = 0;
    int width = 0;  // natural size; 0 × 0 when the picture cannot be loaded
    int height = 0;
    double seconds = 0;  // load and first draw
    bool shows = false;  // loads and draws without an error
    // With a sheet asked for: the picture as the preview draws it, at the cell size.
    QImage cell;
};

struct Report {
    std::string folder;
    std::uint16_t pictures = 0;  // the catalogue's count
    std::vector<Finding> findings;
    std::vector<FoundFile> files;
    bool HasError() const;
};

struct Options {
    unsigned threads = 0;  // 0: one per core
    double slowSeconds = 1.0;
    // Draw each picture also into a cell of the preview's proportions (CellSizeFor the
    // count), for a contact sheet.
    bool cells = false;
    // Called on the calling thread now and then while pictures are examined.
    std::function<void(std::size_t done, std::size_t total)> progress;
};

// Reads a content folder as the viewer started from it would, without writing to it.
// Throws std::runtime_error when the folder itself cannot be read.
Report CheckFolder(const std::string& folder, const Options& options);

// The cell size for n pictures: the preview's box, scaled down so that all cells together
// stay within a fixed pixel budget.
QSize CellSizeFor(std::size_t pictures);

}  // namespace pixaro::check
