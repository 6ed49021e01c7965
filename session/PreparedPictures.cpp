/*
 * Draws wanted pictures ahead on one worker thread and hands them out when their display step
 * comes. Entries are kept by path, with a separate list for the order of work. The worker gets
 * copies of the file, ticket and format and touches no entry; its result comes back through the
 * event loop of this object's thread, which stores it under the matching ticket and starts the
 * next job.
 */
#include "session/PreparedPictures.h"

#include <QThread>
#include <exception>
#include <utility>

#include "picture/Picture.h"

namespace pixaro {

// Picture opens without blocking, so a FIFO costs the worker no more than it costs a step.
std::optional<PreparedPicture> PreparePicture(const PictureFile& file, const SurfaceFormat& format,
                                              bool keepPicture) {
    try {
        Picture picture;
        picture.LoadFromFile(file);
        // Source and surface are taken from the picture first, since the move below empties it.
        PreparedPicture prepared{file, picture.Source(), FittedSurface(picture, format),
                                 std::nullopt};
        if (keepPicture) prepared.Loaded = std::move(picture);
        return prepared;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

PreparedPictures::PreparedPictures() {
    worker_.setMaxThreadCount(1);
    // Only the time nobody else wants: paging by a held key keeps its whole share.
    worker_.setThreadPriority(QThread::IdlePriority);
}

PreparedPictures::~PreparedPictures() {
    worker_.clear();
    // The running job still uses `this` to post its result, so the object must outlive it.
    worker_.waitForDone();
}

void PreparedPictures::UseFormat(const SurfaceFormat& format) {
    // Surfaces drawn for another format cannot be shown. A job still running for the old one then
    // finds no entry with its ticket.
    if (format != format_) entries_.clear();
    format_ = format;
}

void PreparedPictures::Prepare(const std::vector<PictureFile>& files, const SurfaceFormat& format) {
    UseFormat(format);
    std::map<std::string, Entry> wanted;
    order_.clear();
    for (const PictureFile& file : files) {
        // A path named twice keeps its first, more wanted place.
        if (wanted.count(file.Path)) continue;
        auto known = entries_.find(file.Path);
        // The entry moves over with its ticket and progress, so a drawn picture is not drawn
        // again, a running job still finds its entry, and a failed file is not retried while it
        // stays wanted.
        if (known != entries_.end() && known->second.File == file)
            wanted.insert(entries_.extract(known));
        else
            wanted.emplace(file.Path, Entry{file, ++lastTicket_, State::Queued, std::nullopt});
        order_.push_back(file.Path);
    }
    // What the worker is on, if no longer wanted, is dropped when it arrives.
    entries_ = std::move(wanted);
    StartNext();
}

void PreparedPictures::Adopt(PreparedPicture picture, const SurfaceFormat& format) {
    UseFormat(format);
    const std::string path = picture.File.Path;
    std::erase(order_, path);
    order_.push_back(path);
    // The new ticket also shuts out a job still running for this path: its result carries the old
    // one. The braces evaluate left to right, so File is copied before `picture` is moved.
    entries_.insert_or_assign(path,
                              Entry{picture.File, ++lastTicket_, State::Ready, std::move(picture)});
}

const PreparedPictures::Entry* PreparedPictures::ReadyEntry(const PictureFile& file,
                                                            const SurfaceFormat& format) const {
    if (format != format_) return nullptr;
    const auto known = entries_.find(file.Path);
    if (known == entries_.end()) return nullptr;
    const Entry& entry = known->second;
    // Ready entries hold a result, which the next check relies on.
    if (entry.Progress != State::Ready || entry.File != file) return nullptr;
    // Replaced, rewritten or touched since it was read: drawn again from what is there now.
    if (!SameVersion(entry.Result->Source, IdentityOf(file.OnDisk))) return nullptr;
    return &entry;
}

bool PreparedPictures::Ready(const PictureFile& file, const SurfaceFormat& format) const {
    return ReadyEntry(file, format) != nullptr;
}

std::optional<PreparedPicture> PreparedPictures::Take(const PictureFile& file,
                                                      const SurfaceFormat& format) {
    if (!ReadyEntry(file, format)) return std::nullopt;
    auto taken = entries_.extract(file.Path);
    // The path leaves the list too, because StartNext looks up each path with at(), which throws
    // on a missing one.
    std::erase(order_, file.Path);
    return std::move(taken.mapped().Result);
}

bool PreparedPictures::Settled() const {
    // Checked apart from the entries, since the worker may be busy with a file no longer wanted.
    if (running_) return false;
    for (const auto& [path, entry] : entries_)
        if (entry.Progress == State::Queued) return false;
    return true;
}

std::vector<std::string> PreparedPictures::WantedPaths() const {
    std::vector<std::string> paths;
    for (const auto& [path, entry] : entries_) paths.push_back(path);
    return paths;
}

std::vector<std::string> PreparedPictures::ReadyPaths() const {
    std::vector<std::string> paths;
    for (const auto& [path, entry] : entries_)
        if (entry.Progress == State::Ready) paths.push_back(path);
    return paths;
}

void PreparedPictures::StartNext() {
    if (running_) return;
    for (const std::string& path : order_) {
        Entry& entry = entries_.at(path);
        if (entry.Progress != State::Queued) continue;
        entry.Progress = State::Running;
        running_ = true;
        worker_.start([this, file = entry.File, ticket = entry.Ticket, format = format_] {
            auto result =
                std::make_shared<std::optional<PreparedPicture>>(PreparePicture(file, format));
            QMetaObject::invokeMethod(
                this, [this, ticket, result] { Deliver(ticket, std::move(*result)); },
                Qt::QueuedConnection);
        });
        return;
    }
}

void PreparedPictures::Deliver(std::uint64_t ticket, std::optional<PreparedPicture> result) {
    running_ = false;
    for (auto& [path, entry] : entries_) {
        // If a file is dropped while running as ticket 1 and wanted again as ticket 2, result 1
        // matches nothing and is discarded.
        if (entry.Ticket != ticket) continue;
        entry.Progress = result ? State::Ready : State::Failed;
        entry.Result = std::move(result);
        break;
    }
    StartNext();
}

}  // namespace pixaro
