#pragma once

#include <QWidget>
#include <array>
#include <memory>
#include <string>

#include "catalogue/Commands.h"
#include "catalogue/ContentFolder.h"
#include "session/ViewerSession.h"
#include "ui/Controls.h"
#include "ui/FullScreenView.h"
#include "ui/KeyboardShortcuts.h"
#include "ui/LabelButtonFeedback.h"
#include "ui/OutputCommands.h"
#include "ui/PointerRouter.h"
#include "ui/PrizeMarquee.h"
#include "ui/ZoomAndPan.h"

namespace pixaro {

class SplashWindow;
class StartUpPictures;

// The main window: a fixed 640 x 480 stage with the background, the preview, the picture list
// and the label-buttons. It shows what its ViewerSession says is on show and runs the commands
// of the command table; the session decides which picture that is.
class MainWindow : public QWidget {
  public:
    // `programFolder` ends in "/"; every content name is built from it. What `startUp` drew
    // is used where it is what the window would draw; it is read before the first picture shows.
    explicit MainWindow(std::string programFolder = pixaro::ProgramFolder(),
                        StartUpPictures* startUp = nullptr);
    ~MainWindow() override;

    // The window start-up shows the splash picture in; without one no splash is shown.
    void UseSplashWindow(SplashWindow& splash);
    // What making the main window visible does: the start-up sequence runs first, its error
    // reported by the default error dialog; then the window is centred and shown.
    void ShowMainWindow();

    // Runs a command as its control or key would, whether or not it is available now.
    void Run(Command command);
    // Whether the command's key runs it now.
    bool Available(Command command) const;

    // The controls in creation order, which is stacking order: a later one lies above.
    struct Widgets {
        PictureView* background = nullptr;
        TextLabel* captionLabel = nullptr;  // the path on show, or the not-found text
        TextLabel* counterLabel = nullptr;
        TextLabel* infoButton = nullptr;
        TextLabel* firstButton = nullptr;
        TextLabel* lastButton = nullptr;
        TextLabel* previousButton = nullptr;
        TextLabel* nextButton = nullptr;
        TextLabel* copyButton = nullptr;
        TextLabel* exitButton = nullptr;
        TextLabel* printButton = nullptr;
        TextLabel* orderFormLink = nullptr;
        TextLabel* prizeMarquee = nullptr;
        TextLabel* zoomHint = nullptr;
        HotArea* prizeArea = nullptr;
        PictureView* preview = nullptr;
        PictureList* pictureList = nullptr;
    };
    // For looking at the window from outside.
    const Widgets& Parts() const { return ui_; }
    ViewerSession& Session() { return session_; }
    const ZoomAndPan& Zoom() const { return zoom_; }
    PrizeMarquee& Marquee() { return marquee_; }
    const LabelButtonFeedback::Buttons& LabelButtons() const { return feedback_.LabelButtons(); }
    PointerRouter& Router() { return *router_; }
    FullScreenView& FullScreen() { return fullScreen_; }

  private:
    Widgets CreateControls();
    // The command table's controls: their pointer gesture, screen-reader name, role and action.
    void BindCommands();
    void BindFeedback();
    void BindZoomPointer();
    DrawnControl* ControlOf(Command command) const;
    // The start-up sequence: content found, list filled, splash shown, picture 1 shown.
    void StartUp();
    void ShowListChoice();
    // A catalogue with a slide-show file starts as a slide show once the window is on show.
    void StartSlideShowByItself();
    // Shows what the session has on show: counter, caption and preview.
    void ShowView(const SessionView& view);
    // The preview's description for screen readers: the counter and the file the caption names.
    void DescribePreview(const SessionView& view);
    // Zoom hides the normal view's controls and shows them again.
    void ShowNormalView(bool shown);
    // Draws the preview afresh when the window has moved to a screen of another pixel ratio.
    void FollowScreenRatio();

    ViewerSession session_;
    PointerRouter* router_;
    Widgets ui_;
    LabelButtonFeedback feedback_;
    PrizeMarquee marquee_;
    ZoomAndPan zoom_;
    OutputCommands output_;
    KeyboardShortcuts keyboard_;
    FullScreenView fullScreen_;
    SplashWindow* splash_ = nullptr;
};

}  // namespace pixaro
