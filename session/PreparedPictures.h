#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QThreadPool>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/ContentFolder.h"
#include "catalogue/FileIdentity.h"
#include "catalogue/WindowDesign.h"
#include "picture/Picture.h"

namespace pixaro {

// The preview's box in the normal view, in window pixels.
inline constexpr QSize PreviewBox{design::PreviewBoxWidth, design::PreviewBoxHeight};

// A picture drawn into a preview's drawing surface ahead of its display step. Pictures drawn
// ahead keep only the surface: the step reads the file again (no decode) and uses the surface
// when what it read is the version that was drawn. The one drawn at start-up keeps its picture
// too, used while its file is still that version.
struct PreparedPicture {
    PictureFile File;
    std::optional<FileIdentity> Source;  // the file's identity when it was read
    QImage Canvas;  // the format's surface, the picture fitted and centred on it
    std::optional<pixaro::Picture> Loaded;
};

// What a display step would load and draw onto a surface of `format`; nothing where it would
// fail. Non-regular files are refused without waiting.
std::optional<PreparedPicture> PreparePicture(const PictureFile& file, const SurfaceFormat& format,
                                              bool keepPicture = false);

// Draws pictures the user is likely to step to next, one at a time on a worker thread that runs
// only when the machine has nothing else to do. The window never waits for it: what is not
// ready when asked for is loaded as if nothing had been prepared. A file that fails to load or
// draw is not kept, so that its display step meets the fault itself, as it would have.
class PreparedPictures : public QObject {
  public:
    PreparedPictures();
    ~PreparedPictures() override;

    // The pictures wanted from now on, most wanted first, drawn onto surfaces of `format`.
    // Whatever is prepared or being prepared for any other file is dropped.
    void Prepare(const std::vector<PictureFile>& files, const SurfaceFormat& format);

    // Takes a picture drawn elsewhere (at start-up) as if the worker had drawn it.
    void Adopt(PreparedPicture picture, const SurfaceFormat& format);

    // Whether `file` can be shown from what was prepared: drawn for that format, and the
    // entry on disk still the version that was read.
    bool Ready(const PictureFile& file, const SurfaceFormat& format) const;
    // The prepared picture when Ready, taken out; nothing otherwise.
    std::optional<PreparedPicture> Take(const PictureFile& file, const SurfaceFormat& format);

    // Nothing waits to be prepared and the worker is idle.
    bool Settled() const;
    // The paths of the files being wanted and of those drawn, in path order.
    std::vector<std::string> WantedPaths() const;
    std::vector<std::string> ReadyPaths() const;

  private:
    enum class State { Queued, Running, Ready, Failed };
    struct Entry {
        PictureFile File;
        std::uint64_t Ticket = 0;
        State Progress = State::Queued;
        std::optional<PreparedPicture> Result;
    };
    const Entry* ReadyEntry(const PictureFile& file, const SurfaceFormat& format) const;
    void StartNext();
    void Deliver(std::uint64_t ticket, std::optional<PreparedPicture> result);

    // Changing it drops everything drawn before.
    void UseFormat(const SurfaceFormat& format);
    SurfaceFormat format_;
    std::map<std::string, Entry> entries_;  // by path
    std::vector<std::string> order_;        // the wanted paths, most wanted first
    std::uint64_t lastTicket_ = 0;
    bool running_ = false;
    // Last, so that it is gone, with the job it may be running, before anything else.
    QThreadPool worker_;
};

}  // namespace pixaro
