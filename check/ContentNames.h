#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "check/CatalogueCheck.h"

namespace pixaro::check {

// The names in one folder, sorted; empty when it cannot be listed.
std::vector<std::string> Listing(const std::string& folder);

// What a name that should be a file is instead; empty for a regular file.
std::string NotAFile(const std::string& path);

// Findings about the names in the program folder `root` and in its "Bilder", for a catalogue
// of `count` pictures: case twins, entries that are no files, names meant as content that the
// viewer never looks up, and the numbers beyond the first missing one.
void CheckNames(const std::string& root, std::uint16_t count, std::vector<Finding>& findings);

// Why an empty catalogue may be a mistake of the folder checked, as a sentence to append; empty
// when nothing points that way.
std::string EmptyCatalogueHint(const std::string& root);

}  // namespace pixaro::check
