#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "picture/platform/WholeFile.h"

namespace pixaro {

namespace {

struct OpenFile {
    explicit OpenFile(const std::string& path)
        : fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)) {}
    ~OpenFile() {
        if (fd >= 0) ::close(fd);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    const int fd;
};

// Fills `bytes` from the file, shrinking it where the file ends first.
bool ReadInto(int fd, Bytes& bytes) {
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + filled, bytes.size() - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    bytes.resize(filled);
    return true;
}

}  // namespace

WholeFileRead ReadWholeFile(const std::string& path, std::int64_t maxBytes, Bytes& bytes) {
    const OpenFile file(path);
    const int fd = file.fd;
    if (fd < 0) return WholeFileRead::CannotOpen;
    struct stat status {};
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return WholeFileRead::CannotOpen;
    if (status.st_size > maxBytes) return WholeFileRead::TooLarge;
    bytes.resize(static_cast<std::size_t>(status.st_size));
    return ReadInto(fd, bytes) ? WholeFileRead::Done : WholeFileRead::CannotOpen;
}

bool ReadFileStart(const std::string& path, std::size_t most, Bytes& bytes) {
    const OpenFile file(path);
    if (file.fd < 0) return false;
    bytes.resize(most);
    return ReadInto(file.fd, bytes);
}

}  // namespace pixaro
