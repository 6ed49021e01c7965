#pragma once

#include <string>
#include <string_view>

// What the content folder's logic asks of the operating system; each system has its own source
// file in catalogue/platform/, chosen by the build.
namespace pixaro {

// The separator content names are built with, and every character that ends a folder part.
extern const char PathSeparator;
extern const std::string_view FolderSeparators;

inline char FoldAsciiCase(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The entry the existence test finds for a built path, as it is to be opened; empty when it
// finds none or a folder.
std::string ExistingEntry(const std::string& path);

}  // namespace pixaro
