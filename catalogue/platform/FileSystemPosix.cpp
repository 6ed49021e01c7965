#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "catalogue/ContentFolder.h"
#include "catalogue/FileIdentity.h"
#include "catalogue/FileSystem.h"

namespace pixaro {

const char PathSeparator = '/';
const std::string_view FolderSeparators = "/";

namespace {

ListedKind KindListed(const dirent& entry) {
    if (entry.d_type == DT_REG) return ListedKind::File;
    if (entry.d_type == DT_DIR) return ListedKind::Folder;
    return ListedKind::Unknown;
}

}  // namespace

bool ListFolder(const std::string& folder,
                const std::function<void(std::string_view name, ListedKind kind)>& visit) {
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
    if (!dir) return false;
    while (const dirent* entry = readdir(dir.get())) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") visit(name, KindListed(*entry));
    }
    return true;
}

PathKind KindAt(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return PathKind::Nothing;
    if (S_ISREG(info.st_mode)) return PathKind::File;
    if (S_ISDIR(info.st_mode)) return PathKind::Folder;
    if (S_ISFIFO(info.st_mode)) return PathKind::Fifo;
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) return PathKind::Device;
    if (S_ISSOCK(info.st_mode)) return PathKind::Socket;
    return PathKind::Other;
}

std::string AbsolutePath(const std::string& path) {
    return std::filesystem::absolute(path).lexically_normal().string();
}

namespace {

// Content folders are made on file systems that ignore case; here, where names keep their
// case, they are matched without regard to ASCII case. Matching needs the folder's listing; to keep
// a probe cheap the listing is kept per folder and read again whenever the folder has changed.

struct FolderEntry {
    std::string name;
    ListedKind kind;
};

struct FolderStamp {
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified{};
    bool operator==(const FolderStamp& other) const {
        return device == other.device && inode == other.inode &&
               modified.tv_sec == other.modified.tv_sec &&
               modified.tv_nsec == other.modified.tv_nsec;
    }
};

std::uint64_t FoldedHash(std::string_view name) {
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (const char c : name)
        hash = (hash ^ static_cast<unsigned char>(FoldAsciiCase(c))) * 1099511628211ull;
    return hash;
}

// A folder's listing for lookups without regard to case. Names sit in one buffer and are
// found through a sorted table of their folded hashes, so reading a folder of tens of
// thousands of names costs little more than the listing itself.
class FolderIndex {
  public:
    // The entry matching `name`: the exact spelling if present, else the first of the
    // case-insensitive matches in byte order.
    std::optional<FolderEntry> Find(std::string_view name) const {
        const std::uint64_t hash = FoldedHash(name);
        const auto first = std::lower_bound(
            slots_.begin(), slots_.end(), hash,
            [](const Slot& slot, std::uint64_t key) { return slot.foldedHash < key; });
        const Slot* match = nullptr;
        for (auto it = first; it != slots_.end() && it->foldedHash == hash; ++it) {
            const std::string_view candidate = NameOf(*it);
            if (!EqualsIgnoringCase(candidate, name)) continue;
            if (candidate == name) return FolderEntry{std::string(candidate), it->kind};
            if (!match || candidate < NameOf(*match)) match = &*it;
        }
        if (!match) return std::nullopt;
        return FolderEntry{std::string(NameOf(*match)), match->kind};
    }

    static std::optional<FolderIndex> Read(const std::string& folder) {
        FolderIndex index;
        const bool listed = ListFolder(folder, [&index](std::string_view name, ListedKind kind) {
            index.slots_.push_back({FoldedHash(name), index.names_.size(), name.size(), kind});
            index.names_.append(name);
        });
        if (!listed) return std::nullopt;
        std::sort(index.slots_.begin(), index.slots_.end(),
                  [](const Slot& a, const Slot& b) { return a.foldedHash < b.foldedHash; });
        return index;
    }

  private:
    struct Slot {
        std::uint64_t foldedHash;
        std::size_t offset;
        std::size_t length;
        ListedKind kind;
    };
    std::string_view NameOf(const Slot& slot) const {
        return std::string_view(names_).substr(slot.offset, slot.length);
    }
    std::string names_;
    std::vector<Slot> slots_;
};

std::optional<FolderStamp> StampOf(const std::string& folder) {
    struct stat info {};
    if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return std::nullopt;
    return FolderStamp{info.st_dev, info.st_ino, info.st_mtim};
}

// A folder changed within the file system's timestamp granularity may change again
// without its stamp moving, so such a listing is used once and not kept.
bool StampIsSettled(const FolderStamp& stamp) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec - stamp.modified.tv_sec >= 2;
}

struct CachedIndex {
    FolderStamp stamp;
    std::shared_ptr<const FolderIndex> index;
};

// The listings this thread has read. Each thread keeps its own, so probes on several
// threads (the check's workers) share nothing and need no lock.
std::unordered_map<std::string, CachedIndex>& IndexCache() {
    thread_local std::unordered_map<std::string, CachedIndex> cache;
    return cache;
}

std::shared_ptr<const FolderIndex> IndexOf(const std::string& folder) {
    const auto stamp = StampOf(folder);
    if (!stamp) return nullptr;
    auto& cache = IndexCache();
    if (const auto cached = cache.find(folder);
        cached != cache.end() && cached->second.stamp == *stamp)
        return cached->second.index;
    auto read = FolderIndex::Read(folder);
    if (!read) return nullptr;
    auto index = std::make_shared<const FolderIndex>(std::move(*read));
    if (StampIsSettled(*stamp))
        cache[folder] = {*stamp, index};
    else
        cache.erase(folder);
    return index;
}

bool IsFolder(const std::string& path) { return KindAt(path) == PathKind::Folder; }

// An entry there, links followed, that is no folder.
bool IsNoFolder(const std::string& path) {
    const PathKind kind = KindAt(path);
    return kind != PathKind::Nothing && kind != PathKind::Folder;
}

// Folder of a path, with its trailing "/"; empty for a bare name.
std::string FolderPart(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string ResolveFolder(const std::string& folder);

// `name` inside a resolved folder, matched without regard to case; empty when absent.
std::string ResolveIn(const std::string& resolvedFolder, std::string_view name) {
    const auto index = IndexOf(resolvedFolder.empty() ? "." : resolvedFolder);
    if (!index) return {};
    const auto entry = index->Find(name);
    return entry ? resolvedFolder + entry->name : std::string();
}

// A folder path ending in "/", resolved component by component where the exact
// spelling does not exist.
std::string ResolveFolder(const std::string& folder) {
    if (folder.empty() || folder == "/" || IsFolder(folder)) return folder;
    const std::string withoutSlash = folder.substr(0, folder.size() - 1);
    const std::string parent = ResolveFolder(FolderPart(withoutSlash));
    if (parent.empty() && !FolderPart(withoutSlash).empty()) return {};
    const std::string resolved =
        ResolveIn(parent, withoutSlash.substr(FolderPart(withoutSlash).size()));
    return !resolved.empty() && IsFolder(resolved) ? resolved + "/" : std::string();
}

bool IsFileEntry(const std::string& folder, const FolderEntry& entry) {
    if (entry.kind == ListedKind::Folder) return false;
    if (entry.kind == ListedKind::File) return true;
    return IsNoFolder(folder + entry.name);
}

// Among case variants of one catalogue name the probe picks the exact spelling, else the
// first in byte order; upper case sorts first, so both rules pick the smallest extension.
struct CatalogueEntry {
    bool present = false;
    ListedKind kind = ListedKind::Unknown;
    std::array<char, 3> extension{};  // a copy: the listing reuses its name buffer
    std::string_view Extension() const { return {extension.data(), extension.size()}; }
};

}  // namespace

std::string ExistingEntry(const std::string& path) {
    std::string onDisk = ResolveOnDisk(path);
    if (onDisk.empty() || !IsNoFolder(onDisk)) return {};
    return onDisk;
}

std::string ProgramFolder() {
    std::string path(4096, '\0');
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0) return "/";
    path.resize(static_cast<std::size_t>(length));
    return FolderPart(path);
}

std::string ResolveOnDisk(const std::string& builtPath) {
    if (builtPath.empty()) return {};
    struct stat info {};
    if (lstat(builtPath.c_str(), &info) == 0) return builtPath;
    const std::string folder = ResolveFolder(FolderPart(builtPath));
    if (folder.empty() && !FolderPart(builtPath).empty()) return {};
    return ResolveIn(folder, builtPath.substr(FolderPart(builtPath).size()));
}

std::string CatalogueFolderOnDisk(const std::string& programFolder) {
    return ResolveFolder(PictureFolderPath(programFolder));
}

std::uint16_t CountPictures(const std::string& programFolder) {
    // One pass over the catalogue folder's listing answers every probe of the count.
    const std::string folder = CatalogueFolderOnDisk(programFolder);
    if (folder.empty()) return 0;
    std::vector<std::array<CatalogueEntry, PictureTypes.size()>> entries(0x10000);
    const bool listed = ListFolder(folder, [&entries](std::string_view name, ListedKind kind) {
        const auto parsed = ParseCatalogueName(name);
        if (!parsed) return;
        CatalogueEntry& slot = entries[parsed->number][parsed->type];
        if (!slot.present || parsed->extension < slot.Extension()) {
            slot = {true, kind, {}};
            std::copy(parsed->extension.begin(), parsed->extension.end(), slot.extension.begin());
        }
    });
    if (!listed) return 0;
    std::uint16_t count = 0;
    for (std::uint32_t number = 1; number <= 0xFFFF; ++number) {
        bool found = false;
        for (const CatalogueEntry& slot : entries[number])
            found =
                found ||
                (slot.present &&
                 IsFileEntry(folder, {std::to_string(number) + "." + std::string(slot.Extension()),
                                      slot.kind}));
        if (!found) break;
        ++count;
    }
    return count;
}

std::optional<FileIdentity> IdentityOf(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return std::nullopt;
    return FileIdentity{
        static_cast<std::int64_t>(info.st_size),
        static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec,
        static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

}  // namespace pixaro
