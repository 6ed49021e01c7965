#pragma once

// Small file systems of the test's own, mounted in a private mount namespace: a stick that can
// be pulled and plugged back, a disk that fills up.
#include <sched.h>
#include <sys/mount.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <string>

namespace pixaro::test {

// Mounts made by this process stay inside its own mount namespace and vanish with it. Call it
// first thing in main: a mount namespace can only be entered while single-threaded. False
// where mounting is not allowed.
inline bool EnterPrivateMountNamespace() {
    return ::unshare(CLONE_NEWNS) == 0 &&
           ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// A tmpfs of a fixed size at a folder that it makes, like a stick's mount point.
class Tmpfs {
  public:
    Tmpfs(QString folder, QString size) : folder_(std::move(folder)), size_(std::move(size)) {}
    ~Tmpfs() { Pull(); }
    Tmpfs(const Tmpfs&) = delete;
    Tmpfs& operator=(const Tmpfs&) = delete;

    // Mounts it empty; false when that fails.
    bool Plug() {
        const std::string path = QFile::encodeName(folder_).toStdString();
        const std::string options = "size=" + size_.toStdString();
        mounted_ = QDir().mkpath(folder_) && ::mount("tmpfs", path.c_str(), "tmpfs",
                                                     MS_NOSUID | MS_NODEV, options.c_str()) == 0;
        return mounted_;
    }
    // As a desktop does when the stick is pulled: the file system is detached at once, open
    // files or not, and its mount point removed.
    void Pull() {
        if (!mounted_) return;
        ::umount2(QFile::encodeName(folder_).constData(), MNT_DETACH);
        QDir().rmdir(folder_);
        mounted_ = false;
    }
    const QString& Folder() const { return folder_; }

  private:
    QString folder_;
    QString size_;
    bool mounted_ = false;
};

}  // namespace pixaro::test
