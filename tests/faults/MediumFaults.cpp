// The C library's file calls, wrapped: each is passed on unchanged unless a rule of
// MediumFaults.h is for its path.
#include "MediumFaults.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <ftw.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

// One bit for each group of calls, so that a rule can hold several and one AND tells whether it
// covers a call. AllCalls is the sum of the seven bits, 1 + 2 + 4 + 8 + 16 + 32 + 64 = 127; a new
// group needs the next bit, a larger AllCalls and a name in CallsNamed.
enum Calls : unsigned {
    Lookup = 1,
    Open = 2,
    Read = 4,
    Write = 8,
    Close = 16,
    Fsync = 32,
    Rename = 64,
    AllCalls = 127
};

// One parsed rule. ParseRule fills in everything but `vanished`, which Vanish sets later, so
// setting the rules anew also lets a vanish rule strike again.
struct Rule {
    unsigned calls = 0;
    std::string path;
    int error = 0;  // 0: vanish
    // Unset means the rule strikes wherever the call is in the file; that differs from 0, which
    // limits the rule to transfers of at least one byte.
    std::optional<off_t> at;
    bool vanished = false;
};

// Not recursive: PathOf and Opened take it themselves, so they must not be called while it is
// held.
std::mutex guard;
std::vector<Rule> rules;  // under guard
// Lets the wrappers skip the lock and the path lookup while no rules are set. Written under guard
// together with `rules`, but read without it.
std::atomic<bool> anyRules{false};
std::atomic<int> struck{0};

// The files open, by descriptor, under guard. Made on first use: other libraries open files
// while they start, before this one's globals may be made.
std::unordered_map<int, std::string>& OpenFiles() {
    static std::unordered_map<int, std::string> files;
    return files;
}

// Finds the next definition of `name` after this library in the search order. Calling the function
// by its plain name here would come back to the wrapper and recurse without end.
template <class Function>
Function* Real(const char* name) {
    return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}
// The C library's own function `name` of type `...`, as real_name.
#define REAL(name, ...) static auto* const real_##name = Real<__VA_ARGS__>(#name)

// The views need not end in a zero byte, so their lengths go to printf as precisions. It does not
// return, which is why ErrorNamed can end with a call to it.
[[noreturn]] void Refuse(std::string_view text, std::string_view rule) {
    std::fprintf(stderr, "medium faults: %.*s: %.*s\n", static_cast<int>(text.size()), text.data(),
                 static_cast<int>(rule.size()), rule.data());
    std::abort();
}

// Ors together the bits of a comma list: "read,close" gives 4 | 16 = 20. An empty name between two
// commas matches no candidate and is refused, while a comma at the very end just ends the list.
unsigned CallsNamed(std::string_view list, std::string_view rule) {
    static const std::pair<std::string_view, unsigned> names[] = {
        {"lookup", Lookup}, {"open", Open},   {"read", Read},     {"write", Write},
        {"close", Close},   {"fsync", Fsync}, {"rename", Rename}, {"all", AllCalls}};
    unsigned calls = 0;
    while (!list.empty()) {
        const auto comma = list.find(',');
        const std::string_view name = list.substr(0, comma);
        bool known = false;
        for (const auto& [candidate, bits] : names)
            if (name == candidate) calls |= bits, known = true;
        if (!known) Refuse("unknown call", rule);
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    }
    return calls;
}

// "vanish" gives 0, the value by which Strike tells a removal from an errno.
int ErrorNamed(std::string_view name, std::string_view rule) {
    static const std::pair<std::string_view, int> names[] = {
        {"EIO", EIO},       {"ENOSPC", ENOSPC}, {"ENOENT", ENOENT}, {"EROFS", EROFS},
        {"EDQUOT", EDQUOT}, {"EACCES", EACCES}, {"ENODEV", ENODEV}, {"vanish", 0}};
    for (const auto& [candidate, error] : names)
        if (name == candidate) return error;
    Refuse("unknown fault", rule);
}

// Splits at runs of blanks and tabs, so no word is empty. The words are views into `text` and are
// valid only as long as it is.
std::vector<std::string_view> Words(std::string_view text) {
    std::vector<std::string_view> words;
    while (!text.empty()) {
        const auto start = text.find_first_not_of(" \t");
        if (start == std::string_view::npos) break;
        const auto end = text.find_first_of(" \t", start);
        // For the last word `end` is npos; the count is then far too large and substr cuts it at
        // the end of the text.
        words.push_back(text.substr(start, end - start));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end);
    }
    return words;
}

// Blanks part the words, so a rule's path cannot contain one. The path must be absolute because it
// is compared with the absolute paths from Absolute and PathOf.
Rule ParseRule(std::string_view text) {
    const std::vector<std::string_view> words = Words(text);
    if (words.size() < 3 || words.size() > 4 || words[1].empty() || words[1][0] != '/')
        Refuse("a rule is CALLS /PATH FAULT [at=OFFSET]", text);
    Rule rule;
    rule.calls = CallsNamed(words[0], text);
    // Trailing slashes go because Under expects the slash right after the rule's path: "/a/b/"
    // becomes "/a/b". A lone "/" stays.
    rule.path = std::string(words[1]);
    while (rule.path.size() > 1 && rule.path.back() == '/') rule.path.pop_back();
    rule.error = ErrorNamed(words[2], text);
    if (words.size() == 4) {
        if (!words[3].starts_with("at=")) Refuse("expected at=OFFSET", text);
        // The copy into a string supplies the closing zero byte that strtoll needs and a view
        // lacks.
        rule.at = std::strtoll(std::string(words[3].substr(3)).c_str(), nullptr, 10);
    }
    return rule;
}

// Null and empty text both give no rules, and blank lines or a closing ';' are passed over. The
// rules keep their order, which decides which of them Strike reaches first.
std::vector<Rule> ParseRules(const char* text) {
    std::vector<Rule> parsed;
    std::string_view rest = text ? text : "";
    while (!rest.empty()) {
        const auto end = rest.find_first_of(";\n");
        const std::string_view line = rest.substr(0, end);
        if (line.find_first_not_of(" \t") != std::string_view::npos)
            parsed.push_back(ParseRule(line));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    return parsed;
}

// The path itself or anything below it.
bool Under(const std::string& path, const std::string& top) {
    // The character after the common part decides: "/a/Ziel/x" is under "/a/Ziel", but "/a/Ziel2"
    // is not. "/" needs its own case because it already ends in the slash.
    return path.starts_with(top) &&
           (path.size() == top.size() || top == "/" || path[top.size()] == '/');
}

// The path a descriptor was opened as; for one this process did not open by name (Wine's
// server opens files and hands the descriptors over), the path the system knows it by.
std::string PathOf(int fd) {
    {
        // Held just for the lookup, so the system call below runs without it.
        const std::lock_guard lock(guard);
        const auto found = OpenFiles().find(fd);
        if (found != OpenFiles().end()) return found->second;
    }
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char path[PATH_MAX];
    // readlink adds no closing zero byte, so the string is built from the returned length. Sockets
    // and pipes give names such as "socket:[123]" without a leading slash; they end up as empty
    // paths, which Strike lets pass.
    const ssize_t length = ::readlink(link, path, sizeof path);
    if (length <= 0 || path[0] != '/') return {};
    return std::string(path, static_cast<std::size_t>(length));
}

// The absolute path a call names; empty when it cannot be told.
std::string Absolute(int folder, const char* path) {
    if (!path) return {};
    if (path[0] == '/') return path;
    std::string base;
    if (folder == AT_FDCWD) {
        char cwd[PATH_MAX];
        if (!getcwd(cwd, sizeof cwd)) return {};
        base = cwd;
    } else {
        base = PathOf(folder);
        if (base.empty()) return {};
    }
    // An empty name stands for the folder itself, as in calls that name a file by its descriptor
    // alone.
    return *path ? base + "/" + path : base;
}

// A result other than 0 makes nftw stop, so the first entry that cannot be removed ends the walk.
int RemoveEntry(const char* path, const struct stat*, int, FTW*) { return ::remove(path); }

// Set while a rule removes a folder: the removal's own calls pass.
thread_local bool removing = false;

// Removes the folder of a vanish rule, once.
void Vanish(Rule& rule) {
    // Called by Strike with guard held. The flag is set before the walk, so the folder is removed
    // at most once per rule even if the program makes it again.
    if (rule.vanished) return;
    rule.vanished = true;
    ++struck;
    // Calls the walk makes through the wrappers return from Strike before it locks guard, which
    // this thread already holds. The flag is per thread, so other threads' calls are still
    // checked.
    removing = true;
    // FTW_DEPTH hands over a folder's contents before the folder, which could not be removed while
    // full. FTW_PHYS keeps the walk from following links out of the folder.
    nftw(rule.path.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
    removing = false;
}

// The errno of the first rule for the call on `path` that strikes, or 0 to go on. A transfer
// of `*count` bytes from `position` is cut where a rule's offset lies inside it; calls that
// transfer nothing pass rules with an offset.
int Strike(unsigned call, const std::string& path, off_t position = 0, size_t* count = nullptr) {
    // Must stay ahead of the lock, because during a removal this thread already owns guard.
    if (!anyRules || removing || path.empty()) return 0;
    const std::lock_guard lock(guard);
    // Only an errno ends the loop. After a vanish or a cut the later rules are still tried, and
    // they see the shortened count.
    for (Rule& rule : rules) {
        if (!(rule.calls & call) || !Under(path, rule.path)) continue;
        // With at=65536 a write of 65536 bytes from 0 ends just before the offset and passes. One
        // of 100000 bytes from 0 is cut to 65536 and goes through short without counting as
        // struck; the next, from 65536, fails with the errno and counts.
        if (rule.at && (!count || position + static_cast<off_t>(*count) <= *rule.at)) continue;
        if (rule.error == 0) {
            Vanish(rule);
        } else if (rule.at && position < *rule.at) {
            *count = static_cast<size_t>(*rule.at - position);
        } else {
            ++struck;
            return rule.error;
        }
    }
    return 0;
}

// The descriptor's current offset, asked without moving it. Where there is none, as on a pipe, 0
// is used, so offsets are then measured from the start of each transfer.
off_t Position(int fd) {
    REAL(lseek, off_t(int, off_t, int));
    const off_t position = real_lseek(fd, 0, SEEK_CUR);
    return position < 0 ? 0 : position;
}

int Fail(int error) {
    errno = error;
    return -1;
}

// Records the path even while no rules are set, so that rules set later match files already open.
// A reused descriptor number overwrites the old entry.
int Opened(int fd, std::string path) {
    if (fd >= 0) {
        const std::lock_guard lock(guard);
        OpenFiles()[fd] = std::move(path);
    }
    return fd;
}

// Callers pass a mode only with these flags, and reading an argument that was not passed is
// undefined. O_TMPFILE consists of several bits, one shared with O_DIRECTORY, so all of them are
// compared.
mode_t ModeOf(int flags, va_list arguments) {
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(arguments, mode_t) : 0;
}

int OpenAt(int folder, const char* path, int flags, mode_t mode) {
    REAL(openat, int(int, const char*, int, ...));
    std::string absolute = Absolute(folder, path);
    // Comes before the real open, so a refused call neither creates nor truncates the file.
    if (const int error = Strike(Open, absolute)) return Fail(error);
    return Opened(real_openat(folder, path, flags, mode), std::move(absolute));
}

// Shared by the read and write wrappers. `at` is the explicit offset of pread and pwrite; without
// it the descriptor's position counts. Strike may lower `count`, and `transfer` then makes the
// real call with what is left.
template <class Transfer>
ssize_t Transferred(unsigned call, int fd, std::optional<off_t> at, size_t count,
                    Transfer&& transfer) {
    if (!anyRules) return transfer(count);
    const std::string path = PathOf(fd);
    if (const int error = Strike(call, path, at ? *at : Position(fd), &count)) return Fail(error);
    return transfer(count);
}

// For calls that move no bytes: 0 to go on, or -1 with errno set. No count reaches Strike, so
// rules with an offset do not apply here.
int Plain(unsigned call, const std::string& path) {
    const int error = Strike(call, path);
    return error ? Fail(error) : 0;
}

// Whether a rule is for the call on the descriptor's file.
bool RuleFor(unsigned call, int fd) {
    if (!anyRules) return false;
    // Fetched before the lock below, since PathOf takes guard itself.
    const std::string path = PathOf(fd);
    const std::lock_guard lock(guard);
    for (const Rule& rule : rules)
        if ((rule.calls & call) && !path.empty() && Under(path, rule.path)) return true;
    return false;
}

// The first buffer with room: a vector transfer on a file a rule is for moves that one only.
const iovec* FirstBuffer(const iovec* vectors, int count) {
    for (int i = 0; i < count; ++i)
        if (vectors[i].iov_len > 0) return &vectors[i];
    return nullptr;
}

}  // namespace

extern "C" {

// Parses before it locks, so the lock covers just the exchange. Replacing the rules also starts
// the count of strikes at zero, while the recorded open files are kept.
void pixaro_faults_set(const char* text) {
    std::vector<Rule> parsed = ParseRules(text);
    const std::lock_guard lock(guard);
    rules = std::move(parsed);
    struck = 0;
    anyRules = !rules.empty();
}

int pixaro_faults_struck() { return struck; }

// Runs when the library is loaded, ahead of the program's main. Without the variable getenv gives
// null, which means no rules.
__attribute__((constructor)) static void TakeRulesFromEnvironment() {
    pixaro_faults_set(std::getenv("PIXARO_FAULTS"));
}

int open(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    return OpenAt(AT_FDCWD, path, flags, mode);
}
int open64(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    return OpenAt(AT_FDCWD, path, flags, mode);
}
int openat(int folder, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    return OpenAt(folder, path, flags, mode);
}
int openat64(int folder, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    return OpenAt(folder, path, flags, mode);
}
// Fortified builds call these four in place of open and openat when no mode is passed, so without
// them such calls would go by unchecked and unrecorded.
int __open_2(const char* path, int flags) { return OpenAt(AT_FDCWD, path, flags, 0); }
int __open64_2(const char* path, int flags) { return OpenAt(AT_FDCWD, path, flags, 0); }
int __openat_2(int folder, const char* path, int flags) { return OpenAt(folder, path, flags, 0); }
int __openat64_2(int folder, const char* path, int flags) { return OpenAt(folder, path, flags, 0); }

ssize_t read(int fd, void* buffer, size_t count) {
    REAL(read, ssize_t(int, void*, size_t));
    return Transferred(Read, fd, std::nullopt, count,
                       [&](size_t n) { return real_read(fd, buffer, n); });
}
ssize_t __read_chk(int fd, void* buffer, size_t count, size_t) { return read(fd, buffer, count); }
ssize_t pread(int fd, void* buffer, size_t count, off_t offset) {
    REAL(pread, ssize_t(int, void*, size_t, off_t));
    return Transferred(Read, fd, offset, count,
                       [&](size_t n) { return real_pread(fd, buffer, n, offset); });
}
ssize_t pread64(int fd, void* buffer, size_t count, off_t offset) {
    return pread(fd, buffer, count, offset);
}
ssize_t write(int fd, const void* buffer, size_t count) {
    REAL(write, ssize_t(int, const void*, size_t));
    return Transferred(Write, fd, std::nullopt, count,
                       [&](size_t n) { return real_write(fd, buffer, n); });
}
ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset) {
    REAL(pwrite, ssize_t(int, const void*, size_t, off_t));
    return Transferred(Write, fd, offset, count,
                       [&](size_t n) { return real_pwrite(fd, buffer, n, offset); });
}
ssize_t pwrite64(int fd, const void* buffer, size_t count, off_t offset) {
    return pwrite(fd, buffer, count, offset);
}
// Vectors on a file a rule is for are cut to their first buffer: a short transfer, as
// allowed. Everything else (sockets, pipes) passes whole.
ssize_t readv(int fd, const iovec* vectors, int count) {
    REAL(readv, ssize_t(int, const iovec*, int));
    const iovec* first = FirstBuffer(vectors, count);
    // The question is asked without regard to a rule's offset, so every vector transfer on such a
    // file is cut, even far from the fault. The call to read then applies the offset to that one
    // buffer.
    if (!first || !RuleFor(Read, fd)) return real_readv(fd, vectors, count);
    return read(fd, first->iov_base, first->iov_len);
}
ssize_t writev(int fd, const iovec* vectors, int count) {
    REAL(writev, ssize_t(int, const iovec*, int));
    const iovec* first = FirstBuffer(vectors, count);
    if (!first || !RuleFor(Write, fd)) return real_writev(fd, vectors, count);
    return write(fd, first->iov_base, first->iov_len);
}

// The descriptor is released whatever the rule says, as the system's close does.
int close(int fd) {
    REAL(close, int(int));
    // Has to be asked before the entry is erased, as the recorded name would be lost.
    const std::string path = anyRules ? PathOf(fd) : std::string();
    {
        const std::lock_guard lock(guard);
        // Done before the real close: once the number is free, another thread may open a file
        // under it, and a later erase would drop that new entry.
        OpenFiles().erase(fd);
    }
    const int error = Strike(Close, path);
    const int result = real_close(fd);
    return error ? Fail(error) : result;
}

int fsync(int fd) {
    REAL(fsync, int(int));
    if (Plain(Fsync, PathOf(fd))) return -1;
    return real_fsync(fd);
}
// Counts as fsync for the rules, so one rule covers both ways to sync.
int fdatasync(int fd) {
    REAL(fdatasync, int(int));
    if (Plain(Fsync, PathOf(fd))) return -1;
    return real_fdatasync(fd);
}

// The other two rename calls end up here, so a rule meets all three. The old name is checked
// first, and if it strikes, the new one is not looked at; either way nothing has been moved yet.
int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags) {
    REAL(renameat2, int(int, const char*, int, const char*, unsigned));
    if (Plain(Rename, Absolute(fromFolder, from)) || Plain(Rename, Absolute(toFolder, to)))
        return -1;
    return real_renameat2(fromFolder, from, toFolder, to, flags);
}
int renameat(int fromFolder, const char* from, int toFolder, const char* to) {
    return renameat2(fromFolder, from, toFolder, to, 0);
}
int rename(const char* from, const char* to) { return renameat2(AT_FDCWD, from, AT_FDCWD, to, 0); }

int stat(const char* path, struct stat* status) {
    REAL(stat, int(const char*, struct stat*));
    if (Plain(Lookup, Absolute(AT_FDCWD, path))) return -1;
    return real_stat(path, status);
}
int stat64(const char* path, struct stat64* status) {
    REAL(stat64, int(const char*, struct stat64*));
    if (Plain(Lookup, Absolute(AT_FDCWD, path))) return -1;
    return real_stat64(path, status);
}
int lstat(const char* path, struct stat* status) {
    REAL(lstat, int(const char*, struct stat*));
    if (Plain(Lookup, Absolute(AT_FDCWD, path))) return -1;
    return real_lstat(path, status);
}
int lstat64(const char* path, struct stat64* status) {
    REAL(lstat64, int(const char*, struct stat64*));
    if (Plain(Lookup, Absolute(AT_FDCWD, path))) return -1;
    return real_lstat64(path, status);
}
int fstatat(int folder, const char* path, struct stat* status, int flags) {
    REAL(fstatat, int(int, const char*, struct stat*, int));
    if (Plain(Lookup, Absolute(folder, path))) return -1;
    return real_fstatat(folder, path, status, flags);
}
int fstatat64(int folder, const char* path, struct stat64* status, int flags) {
    REAL(fstatat64, int(int, const char*, struct stat64*, int));
    if (Plain(Lookup, Absolute(folder, path))) return -1;
    return real_fstatat64(folder, path, status, flags);
}
// Checked like stat, because programs and libraries may use either call for the same question.
int statx(int folder, const char* path, int flags, unsigned mask, struct statx* status) {
    REAL(statx, int(int, const char*, int, unsigned, struct statx*));
    if (Plain(Lookup, Absolute(folder, path))) return -1;
    return real_statx(folder, path, flags, mask, status);
}
int access(const char* path, int mode) {
    REAL(access, int(const char*, int));
    if (Plain(Lookup, Absolute(AT_FDCWD, path))) return -1;
    return real_access(path, mode);
}
int faccessat(int folder, const char* path, int mode, int flags) {
    REAL(faccessat, int(int, const char*, int, int));
    if (Plain(Lookup, Absolute(folder, path))) return -1;
    return real_faccessat(folder, path, mode, flags);
}
// Reports failure by a null pointer, not -1; errno has already been set by Plain.
DIR* opendir(const char* path) {
    REAL(opendir, DIR * (const char*));
    if (Plain(Lookup, Absolute(AT_FDCWD, path))) return nullptr;
    return real_opendir(path);
}

}  // extern "C"
