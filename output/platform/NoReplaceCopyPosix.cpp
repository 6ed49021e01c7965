#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <utility>

#include "base/NewFile.h"
#include "output/NoReplaceCopy.h"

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

  private:
    int fd_;
};

bool CopyBytes(int from, NewFile& to) {
    std::array<char, 64 * 1024> buffer;
    for (;;) {
        const ssize_t got = ::read(from, buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (got == 0) return true;
        if (!to.Write(buffer.data(), static_cast<std::size_t>(got))) return false;
    }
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
    if (!in.Valid()) return false;
    NewFile out(target);
    return out.Good() && CopyBytes(in.get(), out) && out.Place(Existing::Kept);
}

}  // namespace pixaro
