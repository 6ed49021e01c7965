#pragma once

#include <QImage>
#include <QKeyEvent>
#include <QString>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

#include "catalogue/Commands.h"
#include "session/SlideShow.h"
#include "ui/KeyboardShortcuts.h"
#include "ui/ScreenSaver.h"

namespace pixaro {

class ViewerSession;
struct SessionView;

// The picture on show alone on a black screen, fitted to the screen in its device pixels, and
// the slide show's stage. It pages as the label-buttons do, with the session's drawing ahead;
// the counter and the name show for a moment after each step. Leaving it returns to the window
// on the same number; a failed load leaves it and passes its error on.
class FullScreenView : public QWidget {
  public:
    FullScreenView(ViewerSession& session, QWidget& window);

    // Covers the window's screen and draws the picture on show for it.
    void Enter();
    // Back to the window; the slide show ends.
    void Leave();
    bool Active() const { return isVisible(); }
    // Starts the slide show, in full screen, or stops it.
    void ToggleSlideShow();
    // Starts the show at the length of the folder's slide-show file.
    void StartSlideShow(int seconds);
    SlideShow& Slides() { return show_; }
    const ScreenSaverHold& ScreenSaver() const { return screenSaver_; }
    // What the caption says now; empty once it has faded.
    QString Caption() const { return captionOpacity_ > 0 ? caption_ : QString(); }

    // What the session has on show, drawn here while full screen lasts.
    void ShowView(const SessionView& view);
    void Run(Command command);

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

  private:
    // Runs a step; should it fail, full screen ends before the error passes on.
    template <class Step>
    void StepOrLeave(Step&& step);
    void StopSlideShow();
    void ShowCaption(const QString& caption);
    void Announce(const SessionView& view);
    // Whether the key is one of the commands' keys.
    static bool KeyOf(const QKeyEvent& key, std::initializer_list<Command> commands);

    ViewerSession& session_;
    QWidget& window_;
    SlideShow show_;
    KeyboardShortcuts keys_;
    ScreenSaverHold screenSaver_;
    QImage surface_;
    bool notFound_ = false;
    QString caption_;
    qreal captionOpacity_ = 0;
    QTimer captionTimer_;
    QVariantAnimation captionFade_;
    int wheelTurn_ = 0;
};

}  // namespace pixaro
