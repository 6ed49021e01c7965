#include "output/NoReplaceCopy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <random>
#include <utility>

namespace pixaro {

namespace {

// A file descriptor closed when it goes out of scope.
class Fd {
  public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd& operator=(Fd&&) = delete;

    int get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }
    // Closing reports the last deferred write errors, so its result counts.
    bool Close() { return ::close(std::exchange(fd_, -1)) == 0; }

  private:
    int fd_;
};

bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool CopyBytes(int from, int to) {
    std::array<char, 64 * 1024> buffer;
    for (;;) {
        const ssize_t got = ::read(from, buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (got == 0) return true;
        if (!WriteAll(to, buffer.data(), static_cast<std::size_t>(got))) return false;
    }
}

// Hidden, and short enough to fit beside a target whose own name uses the full name length.
std::string TemporaryName() {
    static std::mt19937_64 generator{std::random_device{}()};
    char name[32];
    std::snprintf(name, sizeof name, ".pixaro-%016llx.part",
                  static_cast<unsigned long long>(generator()));
    return name;
}

// A new file in `folder` under a fresh temporary name, never one that existed before.
Fd CreateTemporary(int folder, std::string& name) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        name = TemporaryName();
        const int fd =
            ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return Fd(fd);
    }
    return Fd(-1);
}

// Moves `from` to `to` in `folder`, failing when `to` exists, even one that appeared just now.
bool MoveIntoPlace(int folder, const std::string& from, const std::string& to) {
    if (::renameat2(folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // No no-replace rename on this file system: a hard link refuses a taken name just as well.
    if (::linkat(folder, from.c_str(), folder, to.c_str(), 0) != 0) return false;
    ::unlinkat(folder, from.c_str(), 0);
    return true;
}

std::pair<std::string, std::string> SplitFolderAndName(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// The source opened for reading, or an invalid Fd when it is no regular file. Non-blocking,
// so a source swapped for a pipe cannot hang the copy.
Fd OpenSource(const std::string& source) {
    Fd in(::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat status {};
    if (in.Valid() && (::fstat(in.get(), &status) != 0 || !S_ISREG(status.st_mode))) return Fd(-1);
    return in;
}

}  // namespace

bool CopyFileNoReplace(const std::string& source, const std::string& target) {
    const Fd in = OpenSource(source);
    const auto [folderPath, name] = SplitFolderAndName(target);
    if (!in.Valid() || name.empty()) return false;
    const Fd folder(::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.Valid()) return false;

    std::string temporary;
    Fd out = CreateTemporary(folder.get(), temporary);
    if (!out.Valid()) return false;
    const bool written = CopyBytes(in.get(), out.get()) && ::fsync(out.get()) == 0 && out.Close();
    if (written && MoveIntoPlace(folder.get(), temporary, name)) {
        // The copy is in place; making its name durable is a bonus the user cannot act on.
        ::fsync(folder.get());
        return true;
    }
    ::unlinkat(folder.get(), temporary.c_str(), 0);
    return false;
}

}  // namespace pixaro
