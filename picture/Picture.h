#pragma once

#include <memory>
#include <string>

#include "picture/Graphic.h"

namespace pixaro {

// Holds one picture at its natural size. A failed load leaves the held picture as it was.
class Picture {
  public:
    // Picks the decoder by the extension without regard to case (".JPG", ".GIF", ".BMP",
    // ".WMF"). `path` is the path as built; the file opened is the one it names on disk.
    // Throws pixaro::Error: "Unbekannte Bilddateierweiterung (.%s)",
    // "Datei %s kann nicht geöffnet werden" (also for anything but a regular file),
    // "Datei %s ist zu groß" or the decoder's own message.
    void LoadFromFile(const std::string& path);

    const Graphic* graphic() const { return graphic_.get(); }
    bool Empty() const { return !graphic_; }
    int Width() const { return graphic_ ? graphic_->Width() : 0; }
    int Height() const { return graphic_ ? graphic_->Height() : 0; }

  private:
    std::unique_ptr<Graphic> graphic_;
};

}  // namespace pixaro
