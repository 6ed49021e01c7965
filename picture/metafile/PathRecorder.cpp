#include "picture/metafile/PathRecorder.h"

namespace pixaro::metafile {

void PathRecorder::Begin() {
    path_ = QPainterPath();
    recording_ = true;
}

void PathRecorder::Abort() {
    path_ = QPainterPath();
    recording_ = false;
}

void PathRecorder::CloseFigure() {
    if (recording_) path_.closeSubpath();
}

void PathRecorder::MoveTo(QPointF point) {
    if (recording_) path_.moveTo(point);
}

void PathRecorder::Add(const QPainterPath& figure, bool continues) {
    if (continues)
        path_.connectPath(figure);
    else
        path_.addPath(figure);
}

QPainterPath PathRecorder::Take() {
    QPainterPath taken = path_;
    Abort();
    return taken;
}

}  // namespace pixaro::metafile
