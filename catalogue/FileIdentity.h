#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace pixaro {

// What tells one version of a file from another without reading it: a file replaced, rewritten
// or grown since it was read no longer has the identity it was read with. Where the file system
// has no inode numbers the field stays 0 and size and time decide alone.
struct FileIdentity {
    std::int64_t Size = 0;
    std::int64_t ModifiedNs = 0;
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

// Both known and equal: the same version of the file.
inline bool SameVersion(const std::optional<FileIdentity>& a,
                        const std::optional<FileIdentity>& b) {
    return a && b && *a == *b;
}

// The identity of the entry a path names now; none when it cannot be looked at. Each system's
// file system layer answers it.
std::optional<FileIdentity> IdentityOf(const std::string& path);

}  // namespace pixaro
