#include "session/StartUpPictures.h"

#include <QPainter>
#include <chrono>
#include <exception>

#include "assets/Assets.h"
#include "catalogue/ContentFolder.h"
#include "picture/Graphic.h"

namespace pixaro {

StartUpPictures::StartUpPictures(std::string programFolder)
    : firstPictureWorker_([this, folder = std::move(programFolder)] {
          // The start-up sequence shows picture 1.
          std::optional<PreparedPicture> first;
          try {
              const PictureFile file = NumberedPicture(folder, 1);
              // Kept with its picture: the window then has nothing to read.
              if (file.Exists()) first = PreparePicture(file, SurfaceFormat{PreviewBox}, true);
          } catch (const std::exception&) {
              // The window's own start-up meets and reports it.
          }
          firstPicture_.set_value(std::move(first));
      }),
      // Wanted first, as soon as the window is built: not behind picture 1.
      backgroundWorker_([this] { background_.set_value(BuiltInBackground(1)); }) {}

StartUpPictures::~StartUpPictures() {
    backgroundWorker_.join();
    firstPictureWorker_.join();
}

QImage StartUpPictures::TakeBuiltInBackground() {
    return backgroundReady_.valid() ? backgroundReady_.get() : QImage();
}

std::optional<PreparedPicture> StartUpPictures::TakeFirstPicture() {
    return firstPictureReady_.valid() ? firstPictureReady_.get() : std::nullopt;
}

bool StartUpPictures::Finished() const {
    using namespace std::chrono_literals;
    return !firstPictureReady_.valid() ||
           firstPictureReady_.wait_for(0s) == std::future_status::ready;
}

// Drawn for twice the pixels on screens of more than one device pixel per window pixel.
QImage BuiltInBackground(qreal devicePixelRatio) {
    const int scale = devicePixelRatio > 1 ? 2 : 1;
    const QByteArray jpeg = BuiltInBackgroundJpeg(scale);
    try {
        const auto graphic = DecodeJpeg(Bytes(jpeg.begin(), jpeg.end()));
        QImage pixels(graphic->Width(), graphic->Height(), QImage::Format_RGB32);
        pixels.fill(Qt::white);
        QPainter painter(&pixels);
        graphic->Draw(painter, pixels.rect());
        painter.end();
        pixels.setDevicePixelRatio(scale);
        return pixels;
    } catch (const std::exception&) {
        // The window stays usable on white should the embedded picture ever be unreadable.
        return {};
    }
}

}  // namespace pixaro
