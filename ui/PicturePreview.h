#pragma once

#include <QString>
#include <QWidget>

#include "picture/Picture.h"

namespace pixaro {

// The copy dialog's side pane: the picture file selected in the dialog, fitted and centred
// on white. A file that is no picture or cannot be loaded shows nothing.
class PicturePreview : public QWidget {
    Q_OBJECT
  public:
    explicit PicturePreview(QWidget* parent = nullptr);
    bool HasPicture() const { return !picture_.Empty(); }

  public slots:
    void ShowFile(const QString& path);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    Picture picture_;
};

}  // namespace pixaro
