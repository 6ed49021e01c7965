#pragma once

#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>
#include <string>

#include "catalogue/ContentFolder.h"
#include "catalogue/Numbering.h"
#include "ui/Controls.h"
#include "ui/PointerRouter.h"

namespace pixaro {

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
    void SBFirstClick(QObject* Sender);
    void SBLastClick(QObject* Sender);
    void SBPrevClick(QObject* Sender);
    void SBNextClick(QObject* Sender);
    void ZeigBild();
    void LadeBild(const std::string& path);
    void AuswahlClick(QObject* Sender);

    // The display step shared by ZeigBild and the prize step.
    void ShowPictureFile(const std::string& path);

    // What making the main window visible does: the start-up sequence (FormShow) runs first,
    // its error reported by the default error dialog; then the window is centred and shown.
    void ShowMainWindow();

    // The eight label-buttons in creation order.
    std::array<TLabel*, 8> LabelButtons() const;
    PointerRouter& Router() { return *router_; }

    // Program-wide state.
    const std::string Folder;
    Numbering Numbers;
    std::string PrizeFile;
    std::string CurrentFile;

    static constexpr int ClientWidth = 640;
    static constexpr int ClientHeight = 480;

  private:
    void CreateControls();
    void WireEvents();
    // A handler of this window as the function a control's event calls.
    template <class... Args>
    std::function<void(Args...)> Handler(void (TForm1::*method)(Args...)) {
        return [this, method](Args... args) { (this->*method)(args...); };
    }

    PointerRouter* router_;
};

// The one main window of the program.
extern TForm1* Form1;

}  // namespace pixaro
