#pragma once

#include <QPoint>
#include <QRect>
#include <QTimer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "catalogue/Browsing.h"
#include "catalogue/ContentFolder.h"
#include "catalogue/FitRect.h"
#include "catalogue/WindowDesign.h"
#include "ui/Controls.h"
#include "ui/PointerRouter.h"
#include "ui/PreparedPictures.h"

class QShortcut;

namespace pixaro {

class PicturePrinting;
class SplashWindow;
class StartUpPictures;

// The main window: a fixed 640 x 480 stage with the background, the preview, the picture
// list and the label-buttons. It asks its Browsing which picture to show, and draws it.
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

    // The actions behind the controls, each shown at once.
    void GoFirst();
    void GoPrevious();
    void GoNext();
    void GoLast();
    // Shows what the list's selected row stands for: a picture or the prize game.
    void ShowListChoice();
    // Shows the current number's picture with its counter, or the not-found state.
    void ShowCurrentPicture();
    // Shows the file unless it is already on show, or the not-found state when it is absent.
    void ShowPicture(const PictureFile& file);
    // Loads the file into the picture holder and draws it fitted into the preview's box; a
    // surface prepared from the very version just read is shown instead of drawing again, and
    // a picture prepared with it is held without reading the file while it is that version.
    void LoadPicture(const PictureFile& file,
                     std::optional<PreparedPicture> prepared = std::nullopt);
    // Between the fitted preview and the picture at natural size over the whole window.
    void ToggleZoom();
    // Shows the prize picture with the prize counter and opens the prize text.
    void PlayPrizeGame();
    // Moves the invitation one character leftwards.
    void TurnMarquee();
    void OpenOrderForm();
    void ShowInfo();
    void CopyShown();
    void PrintShown();
    void Exit();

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
        PictureView* pictureHolder = nullptr;  // hidden: the last loaded picture, natural size
        TextLabel* orderFormLink = nullptr;
        TextLabel* prizeMarquee = nullptr;
        TextLabel* zoomHint = nullptr;
        HotArea* prizeArea = nullptr;
        PictureView* preview = nullptr;
        PictureList* pictureList = nullptr;
        QTimer* marqueeTimer = nullptr;
    };
    struct ZoomState {
        bool active = false;
        bool dragging = false;
        // The press that comes with the double-click only arms the drag.
        bool dragArmed = false;
        QPoint dragStart;
    };
    // For looking at the window from outside: its controls, browsing and zoom.
    const Widgets& Parts() const { return ui_; }
    Browsing& Browser() { return browsing_; }
    const ZoomState& Zoom() const { return zoom_; }
    // The eight label-buttons in creation order.
    std::array<TextLabel*, 8> LabelButtons() const;
    PointerRouter& Router() { return *router_; }
    // The pictures drawn ahead for the next display steps.
    PreparedPictures& Prepared() { return *prepared_; }

    static constexpr int ClientWidth = design::StageWidth;
    static constexpr int ClientHeight = design::StageHeight;
    // The preview's normal place and size; being there decides which way a double-click goes.
    static constexpr QRect PreviewHome{design::Preview.Left, design::Preview.Top,
                                       design::Preview.Width, design::Preview.Height};
    bool PreviewAtHome() const;
    // How far an arrow key pans in zoom.
    static constexpr int PanStep = design::PanStep;

  private:
    Widgets CreateControls();
    void WireEvents();
    void DescribeControls();
    void CreateShortcuts();
    // The start-up sequence: content found, list filled, splash shown, picture 1 shown.
    void StartUp();
    // What the start-up thread drew, where it is what the window would draw now.
    QImage StartUpBackground(qreal pixelRatio);
    void AdoptStartUpPicture();
    // The counter and a white caption for a catalogue picture, then the picture.
    void ShowNumberedPicture(const PictureFile& file);
    // Whether the file's display step can show a prepared surface, and that surface taken.
    bool PreparedReady(const PictureFile& file) const;
    std::optional<PreparedPicture> TakePrepared(const PictureFile& file);
    // Once the display step is over: the pictures around the current one, ahead in the
    // direction of travel first, are drawn while the user looks.
    void PrepareNeighbours();
    // The preview's description for screen readers: the counter and the file on show.
    void DescribePreview();
    // Draws the preview afresh when the window has moved to a screen of another pixel ratio.
    void FollowScreenRatio();

    // Label-button feedback: yellow under the pointer, red when pressed, white elsewhere.
    void HighlightButton(QObject* button);
    void MarkPressed(QObject* button);
    void ResetButtonColours();
    // Runs a label-button's click when the button is on show, as a click on it would.
    void PressLabelButton(TextLabel* button);

    // Keyboard: in zoom the arrow keys pan, elsewhere left and right step.
    void LeftKey();
    void RightKey();
    void UpKey();
    void DownKey();
    void EnterKey();
    void EscapeKey();

    // Zoom and pan.
    void EnterZoomMode();
    void LeaveZoomMode();
    void ReloadPicture();
    // The controls zoom mode hides, in the order it hides and shows them again.
    std::array<QWidget*, 12> ZoomHiddenControls() const;
    void PressPreview(PointerState held, QPoint at);
    void DragPreview(QPoint at);
    void EndDrag();
    // Moves the zoomed picture by the same clamp as a drag.
    void PanBy(int dx, int dy);

    // An action of this window as a control's handler, which passes a sender it ignores.
    ControlHandler Action(void (MainWindow::*action)()) {
        return [this, action](QObject*) { (this->*action)(); };
    }

    Browsing browsing_;
    PointerRouter* router_;
    Widgets ui_;
    ZoomState zoom_;
    SplashWindow* splash_ = nullptr;
    // Up and down belong to the list except in zoom, where they pan.
    std::array<QShortcut*, 2> zoomPanKeys_{};
    // Print's printer, kept for the run.
    std::unique_ptr<PicturePrinting> printing_;
    std::unique_ptr<PreparedPictures> prepared_;
    // Until the start-up sequence has taken what it drew.
    StartUpPictures* startUp_ = nullptr;
    QTimer* preparationTimer_ = nullptr;
    // The number the last preparation was around: tells the direction of travel.
    std::uint16_t preparedAround_ = 0;
};

}  // namespace pixaro
