#pragma once

#include <functional>
#include <string>
#include <string_view>

// What the content folder's logic and the publisher's check ask of the operating system; each
// system has its own source file in catalogue/platform/, chosen by the build.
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

// What a folder's listing tells of an entry without a look at it. A link, or a file system that
// does not say, leaves it unknown: what the entry leads to decides.
enum class ListedKind { File, Folder, Unknown };

// Calls `visit` for each entry of `folder` but "." and "..", in the order the system lists
// them; the name is valid during the call only. False when the folder cannot be listed.
bool ListFolder(const std::string& folder,
                const std::function<void(std::string_view name, ListedKind kind)>& visit);

// What a path leads to, links followed; Nothing also for a link that leads nowhere.
enum class PathKind { Nothing, File, Folder, Fifo, Device, Socket, Other };
PathKind KindAt(const std::string& path);

// The path made absolute against the working folder, "." and ".." resolved, spelt as the system
// spells paths.
std::string AbsolutePath(const std::string& path);

}  // namespace pixaro
