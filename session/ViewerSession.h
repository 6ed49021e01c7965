#pragma once

#include <QImage>
#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "catalogue/Browsing.h"
#include "catalogue/ContentFolder.h"
#include "catalogue/SlideShowSetting.h"
#include "picture/Picture.h"
#include "session/PreparedPictures.h"

namespace pixaro {

class StartUpPictures;

// What the window shows of the session, as values: the window draws this and decides nothing.
struct SessionView {
    std::string Counter;
    // The path on show, the not-found text, or, after a failed load, what showed before.
    std::string Caption;
    // The caption reports a missing picture.
    bool NotFound = false;
    // The picture on show drawn for the preview; null while nothing is drawn.
    QImage Surface;

    // What the view names the picture by: the caption's file name, or the not-found text.
    std::string_view ShownName() const;
};

// One viewer's session over a content folder, without a window: it looks up every content file,
// moves through the numbering, holds the picture on show with its drawn surface, draws the
// neighbours ahead and tells the window what to show through OnViewChanged. Steps that fail
// throw pixaro::Error after telling the view, which then shows nothing in the preview.
class ViewerSession : public QObject {
  public:
    using ViewListener = std::function<void(const SessionView&)>;
    // Opens a text file of the folder for reading (the prize text, the order form).
    using TextOpener = std::function<void(const std::string& path)>;

    // `programFolder` ends in "/"; every content name is built from it. What `startUp` drew is
    // used where it is what the session would draw; it is read by ShowFirstPicture.
    ViewerSession(std::string programFolder, TextOpener openText,
                  StartUpPictures* startUp = nullptr);
    ~ViewerSession() override;

    ViewListener OnViewChanged;
    // Replaces how texts are opened, so that a test can watch the session open them.
    void OpenTextWith(TextOpener openText) { openText_ = std::move(openText); }

    // Content lookups, made when asked: the files may come and go while the program runs.
    PictureFile SplashPicture() const;
    PictureFile BackgroundPicture() const;
    bool HasOrderForm() const;
    // The slide-show file's setting; nothing when the folder has none. A catalogue with one
    // starts as a slide show.
    std::optional<SlideShowSetting> SlideShowFile() const;
    // The built-in background for a screen of `pixelRatio`, as drawn at start-up when it fits.
    QImage StartUpBackground(qreal pixelRatio);

    // The start-up probe: the prize picture and the count; picture 1 becomes current.
    void FindContent();
    // The start-up's display step: picture 1, from what the start-up drew when it is current.
    void ShowFirstPicture();

    // The display steps. Each shows the new number's picture with its counter, or the
    // not-found state.
    void Go(Browsing::Step step);
    void ShowCurrentPicture();
    // The list's selected row, -1 when none: a picture, or the prize game.
    void ChooseListRow(int row);
    // The prize picture with the prize counter, after opening the prize text when there is one.
    // The current number stays: ">" goes on from the picture shown before the game.
    void PlayPrizeGame();
    // No existence test: offered only while the order form existed at the last test.
    void OpenOrderForm();

    // Where the picture on show is drawn: fitted into the preview's box, at natural size (zoom),
    // or fitted to a screen on black (full screen). Each change draws the picture on show anew
    // from its file; should that fail, nothing is on show any more, as after a failed step.
    enum class Display { Fitted, NaturalSize, FullScreen };
    void ShowAtNaturalSize();
    void ShowFitted();
    // `screen` in window pixels, `pixelRatio` its device pixels per window pixel.
    void ShowFullScreen(QSize screen, qreal pixelRatio);
    Display Shown() const { return display_; }
    bool AtNaturalSize() const { return display_ == Display::NaturalSize; }
    // The device pixels per window pixel of the preview's screen; the picture on show is drawn
    // anew when its surface was made for another.
    void SetPixelRatio(qreal pixelRatio);

    const SessionView& View() const { return view_; }
    // Empty when nothing is on show.
    const std::string& PathOnShow() const { return browsing_.PathOnShow(); }
    // The picture on show at natural size; empty when nothing is on show.
    const Picture& PictureOnShow() const { return onShow_; }
    // The file on show, looked up afresh: it may have changed since it was shown.
    PictureFile FileOnShow() const { return PictureFileAt(PathOnShow()); }
    const std::string& Folder() const { return browsing_.Folder(); }
    const Numbering& Numbers() const { return browsing_.Numbers(); }
    bool HasPrize() const { return browsing_.HasPrize(); }
    const std::string& PrizePath() const { return browsing_.PrizePath(); }
    // Makes `number` current and shows it, as a checker walking the catalogue does.
    void ShowNumber(std::uint16_t number);
    // Draws the picture on show anew from its file where the preview now draws.
    void Redraw();
    // The pictures drawn ahead for the next display steps.
    PreparedPictures& Prepared() { return prepared_; }

  private:
    SurfaceFormat Format() const;
    // Changes the display and draws the picture on show for it; a failure leaves the fitted
    // display.
    void ChangeDisplay(Display display);
    void ShowNumberedPicture(const PictureFile& file);
    void ShowPicture(const PictureFile& file);
    // Loads and draws the file; a surface prepared from the very version just read is used
    // instead of drawing again, and a picture prepared with it is held without reading the file
    // while it is that version.
    void LoadPicture(const PictureFile& file, std::optional<PreparedPicture> prepared);
    // Whether the file's display step can show a prepared surface, and that surface taken.
    bool PreparedReady(const PictureFile& file) const;
    std::optional<PreparedPicture> TakePrepared(const PictureFile& file);
    // Once the display step is over: the pictures around the current one, ahead in the
    // direction of travel first, are drawn while the user looks.
    void PrepareNeighbours();
    // Tells the view, also on the way out of a failed load.
    void Publish();
    template <class Step>
    void PublishAfter(Step&& step);

    Browsing browsing_;
    TextOpener openText_;
    StartUpPictures* startUp_;
    SessionView view_;
    Picture onShow_;
    Display display_ = Display::Fitted;
    qreal pixelRatio_ = 1;
    QSize screen_;
    qreal screenRatio_ = 1;
    PreparedPictures prepared_;
    QTimer preparationTimer_;
    // The number the last preparation was around: tells the direction of travel.
    std::uint16_t preparedAround_ = 0;
};

}  // namespace pixaro
