#include <QPainter>

#include "picture/Graphic.h"
#include "picture/metafile/Canvas.h"
#include "picture/metafile/Header.h"
#include "picture/metafile/Players.h"

namespace pixaro {

namespace {

// A placeable Windows metafile or an enhanced metafile, kept as its bytes and played into
// the target rectangle each time it is drawn.
class MetafileGraphic : public Graphic {
  public:
    MetafileGraphic(Bytes file, metafile::Header header)
        : file_(std::move(file)), header_(header) {}
    int Width() const override { return header_.width; }
    int Height() const override { return header_.height; }

    void Draw(QPainter& painter, const QRect& target) const override {
        if (target.isEmpty() || header_.box.width() == 0 || header_.box.height() == 0) return;
        metafile::Canvas canvas(painter, target, header_);
        const metafile::ByteView bytes(file_.data(), file_.size());
        if (header_.format == metafile::Format::PlaceableWmf)
            metafile::PlayWmf(bytes, header_, canvas);
        else
            metafile::PlayEmf(bytes, header_, canvas);
    }

  private:
    Bytes file_;
    metafile::Header header_;
};

}  // namespace

std::unique_ptr<Graphic> DecodeMetafile(Bytes file) {
    const metafile::Header header = metafile::ReadHeader(file);
    return std::make_unique<MetafileGraphic>(std::move(file), header);
}

}  // namespace pixaro
