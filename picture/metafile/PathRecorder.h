#pragma once

#include <QPainterPath>
#include <QPointF>

namespace pixaro::metafile {

// The path between BeginPath and EndPath, in target pixels. Drawing records arrive here
// instead of on the painter while it records.
class PathRecorder {
  public:
    bool Recording() const { return recording_; }
    void Begin();
    void End() { recording_ = false; }
    void Abort();
    void CloseFigure();
    void MoveTo(QPointF point);
    // A figure of its own, or one that goes on from the current position (the "...To"
    // records) and so joins the open figure.
    void Add(const QPainterPath& figure, bool continues);
    // The recorded path, which is then forgotten.
    QPainterPath Take();

  private:
    QPainterPath path_;
    bool recording_ = false;
};

}  // namespace pixaro::metafile
