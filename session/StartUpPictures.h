#pragma once

#include <QImage>
#include <future>
#include <optional>
#include <string>
#include <thread>

#include "session/PreparedPictures.h"

namespace pixaro {

// What the main window shows first, each drawn on a thread of its own from the program's start:
// the decodes overlap the toolkit's connecting to the display, loading fonts and building the
// window, none of which needs a picture. Drawn at one device pixel per window pixel; on any
// other screen, and wherever anything differs from what was drawn, the window draws afresh.
class StartUpPictures {
  public:
    // Starts at once; `programFolder` as the main window's.
    explicit StartUpPictures(std::string programFolder);
    ~StartUpPictures();
    StartUpPictures(const StartUpPictures&) = delete;
    StartUpPictures& operator=(const StartUpPictures&) = delete;

    // Each waits for its result and hands it over once: later calls give nothing.
    // The built-in background (see BuiltInBackground), null when unreadable.
    QImage TakeBuiltInBackground();
    // The picture the start-up sequence shows, drawn into the preview's box; nothing when it
    // is missing or fails, so that its display step meets the fault as it would have.
    std::optional<PreparedPicture> TakeFirstPicture();
    // Whether everything has been drawn, or given up; taken results count as drawn.
    bool Finished() const;

  private:
    std::promise<QImage> background_;
    std::promise<std::optional<PreparedPicture>> firstPicture_;
    std::future<QImage> backgroundReady_ = background_.get_future();
    std::future<std::optional<PreparedPicture>> firstPictureReady_ = firstPicture_.get_future();
    // Last: they start once the promises exist.
    std::thread firstPictureWorker_;
    std::thread backgroundWorker_;
};

// The built-in background decoded by our own JPEG decoder at its natural size, for a screen
// of `devicePixelRatio`; null should the embedded picture ever be unreadable.
QImage BuiltInBackground(qreal devicePixelRatio);

}  // namespace pixaro
