#include "catalogue/ContentFolder.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace pixaro {

namespace {

// Content folders are made on file systems that ignore case, so names are matched
// without regard to ASCII case. Matching needs the folder's listing; to keep a probe cheap
// the listing is kept per folder and read again whenever the folder has changed.

char FoldChar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

struct FolderEntry {
    std::string name;
    unsigned char type;  // d_type of the listing: DT_REG, DT_DIR, DT_LNK, DT_UNKNOWN...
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
        hash = (hash ^ static_cast<unsigned char>(FoldChar(c))) * 1099511628211ull;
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
            if (candidate == name) return FolderEntry{std::string(candidate), it->type};
            if (!match || candidate < NameOf(*match)) match = &*it;
        }
        if (!match) return std::nullopt;
        return FolderEntry{std::string(NameOf(*match)), match->type};
    }

    static std::optional<FolderIndex> Read(const std::string& folder) {
        const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
        if (!dir) return std::nullopt;
        FolderIndex index;
        while (const dirent* entry = readdir(dir.get())) {
            const std::string_view name = entry->d_name;
            if (name == "." || name == "..") continue;
            index.slots_.push_back(
                {FoldedHash(name), index.names_.size(), name.size(), entry->d_type});
            index.names_.append(name);
        }
        std::sort(index.slots_.begin(), index.slots_.end(),
                  [](const Slot& a, const Slot& b) { return a.foldedHash < b.foldedHash; });
        return index;
    }

  private:
    struct Slot {
        std::uint64_t foldedHash;
        std::size_t offset;
        std::size_t length;
        unsigned char type;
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

bool IsFolder(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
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
    if (entry.type == DT_DIR) return false;
    if (entry.type == DT_REG) return true;
    // A link or an unknown type: what it leads to decides.
    struct stat info {};
    return stat((folder + entry.name).c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

std::string NumberText(std::uint16_t number) { return std::to_string(number); }

// Among case variants of one catalogue name the probe picks the exact spelling, else the
// first in byte order; upper case sorts first, so both rules pick the smallest extension.
struct CatalogueEntry {
    bool present = false;
    unsigned char type = DT_UNKNOWN;
    std::array<char, 3> extension{};  // a copy: the listing reuses its name buffer
    std::string_view Extension() const { return {extension.data(), extension.size()}; }
};

// The entry the existence test finds for a path; empty when it finds none.
std::string ExistingEntry(const std::string& path) {
    std::string onDisk = ResolveOnDisk(path);
    struct stat info {};
    if (onDisk.empty() || stat(onDisk.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return {};
    return onDisk;
}

}  // namespace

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

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return FoldChar(x) == FoldChar(y); });
}

std::optional<CatalogueName> ParseCatalogueName(std::string_view name) {
    const auto type = PictureTypeOf(name);
    if (!type) return std::nullopt;
    const std::string_view extension = FileExtension(name);
    const std::string_view digits = name.substr(0, name.size() - extension.size());
    if (digits.empty() || digits.size() > 5 || digits[0] == '0') return std::nullopt;
    std::uint32_t number = 0;
    for (const char digit : digits) {
        if (digit < '0' || digit > '9') return std::nullopt;
        number = number * 10 + static_cast<std::uint32_t>(digit - '0');
    }
    if (number > 0xFFFF) return std::nullopt;
    return CatalogueName{static_cast<std::uint16_t>(number), *type, extension.substr(1)};
}

std::string CatalogueFolderOnDisk(const std::string& programFolder) {
    return ResolveFolder(PictureFolderPath(programFolder));
}

std::string_view FileExtension(std::string_view path) {
    const auto dot = path.find_last_of('.');
    const auto slash = path.find_last_of('/');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return {};
    return path.substr(dot);
}

std::string_view FileNamePart(std::string_view path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::optional<std::size_t> PictureTypeOf(std::string_view path) {
    const std::string_view extension = FileExtension(path);
    for (std::size_t type = 0; type < PictureTypes.size(); ++type)
        if (EqualsIgnoringCase(extension, PictureTypes[type].Ext)) return type;
    return std::nullopt;
}

bool FileExists(const std::string& path) { return !ExistingEntry(path).empty(); }

PictureFile PictureFileAt(std::string path) {
    std::string onDisk = ExistingEntry(path);
    const auto type = PictureTypeOf(path);
    return {std::move(path), type, std::move(onDisk)};
}

PictureFile FindPictureFile(const std::string& base) {
    PictureFile result;
    for (std::size_t type = 0; type < PictureTypes.size(); ++type) {
        std::string candidate = base + std::string(PictureTypes[type].Ext);
        if (std::string onDisk = ExistingEntry(candidate); !onDisk.empty())
            result = {std::move(candidate), type, std::move(onDisk)};
    }
    return result;
}

std::string SplashBase(const std::string& programFolder) {
    return programFolder + std::string(content::Splash);
}
std::string BackgroundBase(const std::string& programFolder) {
    return programFolder + std::string(content::Background);
}
std::string PictureFolderPath(const std::string& programFolder) {
    return programFolder + std::string(content::PictureFolder) + "/";
}
std::string PrizeBase(const std::string& programFolder) {
    return PictureFolderPath(programFolder) + std::string(content::Prize);
}
std::string PictureBase(const std::string& programFolder, std::uint16_t number) {
    return PictureFolderPath(programFolder) + NumberText(number);
}
std::string OrderFormPath(const std::string& programFolder) {
    return programFolder + std::string(content::OrderForm);
}
std::string PrizeTextPath(const std::string& programFolder) {
    return programFolder + std::string(content::PrizeText);
}

std::uint16_t CountPictures(const std::string& programFolder) {
    // One pass over the listing of "Bilder" answers every probe of the count.
    const std::string folder = CatalogueFolderOnDisk(programFolder);
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(
        folder.empty() ? nullptr : opendir(folder.c_str()), closedir);
    if (!dir) return 0;
    std::vector<std::array<CatalogueEntry, PictureTypes.size()>> entries(0x10000);
    while (const dirent* entry = readdir(dir.get())) {
        const auto parsed = ParseCatalogueName(entry->d_name);
        if (!parsed) continue;
        CatalogueEntry& slot = entries[parsed->number][parsed->type];
        if (!slot.present || parsed->extension < slot.Extension()) {
            slot = {true, entry->d_type, {}};
            std::copy(parsed->extension.begin(), parsed->extension.end(), slot.extension.begin());
        }
    }
    std::uint16_t count = 0;
    for (std::uint32_t number = 1; number <= 0xFFFF; ++number) {
        bool found = false;
        for (const CatalogueEntry& slot : entries[number])
            found =
                found ||
                (slot.present &&
                 IsFileEntry(folder, {std::to_string(number) + "." + std::string(slot.Extension()),
                                      slot.type}));
        if (!found) break;
        ++count;
    }
    return count;
}

}  // namespace pixaro
