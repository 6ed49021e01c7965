#pragma once

#include <QRect>
#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "catalogue/ContentFolder.h"
#include "catalogue/FitRect.h"
#include "catalogue/Numbering.h"
#include "ui/Controls.h"
#include "ui/PointerRouter.h"

class QShortcut;

namespace pixaro {

class PicturePrinting;

// The main window: a fixed 640 x 480 stage with the background, the preview, the picture
// list and the label-buttons. Every action is one of its handlers.
class TForm1 : public QWidget {
  public:
    // `programFolder` ends in "/"; every content name is built from it.
    explicit TForm1(std::string programFolder = pixaro::ProgramFolder());
    ~TForm1() override;

    TImage* Backg;
    TLabel* Beschr;
    TLabel* BildNr;
    TImage* Bild;
    TLabel* SBInfo;
    TLabel* SBFirst;
    TLabel* SBLast;
    TLabel* SBPrev;
    TLabel* SBNext;
    TLabel* SBCopy;
    TLabel* SBExit;
    TLabel* SBPrint;
    TListBox* Auswahl;
    TImage* Bildorg;
    TLabel* Bestllg;
    QTimer* GewinnTimer;
    TLabel* Gewinn;
    TShape* Gewinnshape;
    TLabel* Label1;

    void FormShow(QObject* Sender);
    void SBInfoClick(QObject* Sender);
    void SBFirstClick(QObject* Sender);
    void SBLastClick(QObject* Sender);
    void SBPrevClick(QObject* Sender);
    void SBNextClick(QObject* Sender);
    void SBExitClick(QObject* Sender);
    void ZeigBild();
    void LadeBild(const PictureFile& file);
    void SBCopyClick(QObject* Sender);
    void AuswahlClick(QObject* Sender);
    void SBPrintClick(QObject* Sender);
    void BildDblClick(QObject* Sender);
    void BildMouseDown(QObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void BildMouseMove(QObject* Sender, TShiftState Shift, int X, int Y);
    void BildMouseUp(QObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void SBFirstMouseMove(QObject* Sender, TShiftState Shift, int X, int Y);
    void BackgMouseMove(QObject* Sender, TShiftState Shift, int X, int Y);
    void BestllgClick(QObject* Sender);
    void GewinnTimerTimer(QObject* Sender);
    void GewinnshapeMouseUp(QObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void SBFirstMouseDown(QObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);

    // The display step shared by ZeigBild and the prize step.
    void ShowPictureFile(const PictureFile& file);

    // What making the main window visible does: the start-up sequence (FormShow) runs first,
    // its error reported by the default error dialog; then the window is centred and shown.
    void ShowMainWindow();

    // Keyboard: "<" and ">" on the left and right arrow keys, zoom on Enter, Print on Ctrl+P,
    // Copy on Ctrl+S, Info on F1, Exit on the window's close keys. In zoom the arrow keys pan.
    void FormKeyLeft();
    void FormKeyRight();
    void FormKeyUp();
    void FormKeyDown();
    void FormKeyEnter();
    static constexpr int PanStep = 40;

    // The eight label-buttons in creation order.
    std::array<TLabel*, 8> LabelButtons() const;
    PointerRouter& Router() { return *router_; }

    // Program-wide state.
    const std::string Folder;
    Numbering Numbers;
    std::string PrizeFile;
    std::string CurrentFile;
    // Zoom and pan.
    bool ZoomActive = false;
    bool Dragging = false;
    bool DragArmed = false;
    int DragStartX = 0;
    int DragStartY = 0;

    static constexpr int ClientWidth = StageWidth;
    static constexpr int ClientHeight = StageHeight;
    // The preview's normal place and size; being there decides which way a double-click goes.
    static constexpr QRect HomeGeometry{276, 11, PreviewBoxWidth, PreviewBoxHeight};
    bool PreviewAtHome() const;

  private:
    void CreateControls();
    void WireEvents();
    void DescribeControls();
    void CreateShortcuts();
    // Runs a label-button's click when the button is on show, as a click on it would.
    void PressLabelButton(TLabel* button);
    // The preview's description for screen readers: the counter and the file on show.
    void DescribePreview();
    // Moves the zoomed picture by the same clamp as a drag.
    void PanBy(int dx, int dy);
    // Draws the preview afresh when the window has moved to a screen of another pixel ratio.
    void FollowScreenRatio();
    void EnterZoomMode();
    void LeaveZoomMode();
    // The controls zoom mode hides, in the order it hides and shows them again.
    std::array<QWidget*, 12> ZoomHiddenControls() const;
    // A handler of this window as the function a control's event calls.
    template <class... Args>
    std::function<void(Args...)> Handler(void (TForm1::*method)(Args...)) {
        return [this, method](Args... args) { (this->*method)(args...); };
    }

    PointerRouter* router_;
    // Up and down belong to the list except in zoom, where they pan.
    std::array<QShortcut*, 2> zoomPanKeys_{};
    // Print's printer, kept for the run.
    std::unique_ptr<PicturePrinting> printing_;
};

// The one main window of the program.
extern TForm1* Form1;

}  // namespace pixaro
