#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <utility>

#include "base/NewFile.h"

namespace pixaro {

namespace {

// Hidden, and short enough to fit beside a target whose own name uses the full name length.
std::string TemporaryName() {
    static std::mt19937_64 generator{std::random_device{}()};
    char name[32];
    std::snprintf(name, sizeof name, ".pixaro-%016llx.part",
                  static_cast<unsigned long long>(generator()));
    return name;
}

std::pair<std::string, std::string> SplitFolderAndName(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// Moves `from` to `to` in `folder`, failing when `to` exists, even one that appeared just now.
bool MoveKeeping(int folder, const std::string& from, const std::string& to) {
    if (::renameat2(folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // No no-replace rename on this file system: a hard link refuses a taken name just as well.
    if (::linkat(folder, from.c_str(), folder, to.c_str(), 0) != 0) return false;
    ::unlinkat(folder, from.c_str(), 0);
    return true;
}

}  // namespace

struct NewFile::System {
    int folder = -1;
    int file = -1;
    std::string name;
    std::string temporary;  // empty once moved into place, or when none was made
};

NewFile::NewFile(const std::string& target) : system_(std::make_unique<System>()) {
    auto [folderPath, name] = SplitFolderAndName(target);
    if (name.empty()) return;
    system_->name = std::move(name);
    system_->folder = ::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (system_->folder < 0) return;
    // A fresh name, never one that existed before.
    for (int attempt = 0; attempt < 16 && system_->file < 0; ++attempt) {
        const std::string temporary = TemporaryName();
        system_->file = ::openat(system_->folder, temporary.c_str(),
                                 O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (system_->file >= 0) system_->temporary = temporary;
        if (system_->file < 0 && errno != EEXIST) break;
    }
    good_ = system_->file >= 0;
}

NewFile::~NewFile() {
    if (system_->file >= 0) ::close(system_->file);
    if (!system_->temporary.empty()) ::unlinkat(system_->folder, system_->temporary.c_str(), 0);
    if (system_->folder >= 0) ::close(system_->folder);
}

bool NewFile::Write(const char* data, std::size_t size) {
    while (good_ && size > 0) {
        const ssize_t written = ::write(system_->file, data, size);
        if (written < 0 && errno == EINTR) continue;
        good_ = written > 0;
        if (!good_) break;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return good_;
}

bool NewFile::Place(Existing existing) {
    if (!good_) return false;
    good_ = false;
    // The close reports the last deferred write errors, so its result counts.
    const bool written =
        ::fsync(system_->file) == 0 && ::close(std::exchange(system_->file, -1)) == 0;
    if (!written) return false;
    const char* temporary = system_->temporary.c_str();
    const bool moved =
        existing == Existing::Kept
            ? MoveKeeping(system_->folder, system_->temporary, system_->name)
            : ::renameat(system_->folder, temporary, system_->folder, system_->name.c_str()) == 0;
    if (!moved) return false;
    system_->temporary.clear();
    // The file is in place; making its name durable is a bonus the user cannot act on.
    ::fsync(system_->folder);
    return true;
}

}  // namespace pixaro
