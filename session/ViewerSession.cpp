/*
 * Turns navigation, list choices and display changes into one updated view. A step lets the
 * browsing object pick a file and decide whether it must be loaded; loading uses a picture
 * prepared ahead while its file version still matches, and otherwise reads and draws. The view is
 * then published, whether the load succeeded or threw. Numbered steps also start a timer that
 * draws the neighbours, which needs a running event loop.
 */
#include "session/ViewerSession.h"

#include <utility>
#include <vector>

#include "catalogue/WindowDesign.h"
#include "picture/SlideShowFile.h"
#include "session/BusyCursor.h"
#include "session/StartUpPictures.h"

namespace pixaro {

std::string_view SessionView::ShownName() const {
    return NotFound ? design::NotFoundText : FileNamePart(Caption);
}

ViewerSession::ViewerSession(std::string programFolder, TextOpener openText,
                             StartUpPictures* startUp)
    : browsing_(std::move(programFolder)),
      openText_(std::move(openText)),
      startUp_(startUp),
      // Until the first picture is shown the caption and the counter read as what they are for.
      view_{std::string(design::CounterLabel.Caption), std::string(design::CaptionLabel.Caption),
            false, QImage()} {
    // With no interval set the timer fires as soon as the event loop has control again; starting
    // it anew while it waits leaves one preparation for several quick steps.
    preparationTimer_.setSingleShot(true);
    connect(&preparationTimer_, &QTimer::timeout, this, [this] { PrepareNeighbours(); });
}

ViewerSession::~ViewerSession() = default;

// The qualifier is needed: inside the member the plain name would find the member itself.
PictureFile ViewerSession::SplashPicture() const { return pixaro::SplashPicture(Folder()); }

PictureFile ViewerSession::BackgroundPicture() const { return pixaro::BackgroundPicture(Folder()); }

bool ViewerSession::HasOrderForm() const { return FileExists(OrderFormPath(Folder())); }

std::optional<SlideShowSetting> ViewerSession::SlideShowFile() const {
    return ReadSlideShowFile(Folder());
}

// Gains from the start-up drawing only before ShowFirstPicture, which drops startUp_. The ratios
// must be equal: a drawing made for 1 is discarded on a screen of 2, and the background is decoded
// again.
QImage ViewerSession::StartUpBackground(qreal pixelRatio) {
    QImage drawn = startUp_ ? startUp_->TakeBuiltInBackground() : QImage();
    return !drawn.isNull() && drawn.devicePixelRatio() == pixelRatio
               ? drawn
               : BuiltInBackground(pixelRatio);
}

void ViewerSession::FindContent() { browsing_.FindContent(); }

void ViewerSession::ShowFirstPicture() {
    if (startUp_) {
        if (auto first = startUp_->TakeFirstPicture())
            prepared_.Adopt(std::move(*first), SurfaceFormat{PreviewBox});
        startUp_ = nullptr;
    }
    ShowCurrentPicture();
}

void ViewerSession::Go(Browsing::Step step) { ShowNumberedPicture(browsing_.Go(step)); }

void ViewerSession::ShowCurrentPicture() { ShowNumberedPicture(browsing_.CurrentPicture()); }

void ViewerSession::ShowNumber(std::uint16_t number) {
    ShowNumberedPicture(browsing_.GoToNumber(number));
}

// No file means the prize game. With a prize entry in the list, row 0 is the game and row 3 is
// picture 3; without one, row 0 is picture 1 and -1 leads to the game.
void ViewerSession::ChooseListRow(int row) {
    if (const auto file = browsing_.ChooseListRow(row))
        ShowNumberedPicture(*file);
    else
        PlayPrizeGame();
}

void ViewerSession::PlayPrizeGame() {
    const BusyCursor busy;
    view_.NotFound = false;
    view_.Counter = browsing_.PrizeCounter();
    const std::string prizeText = PrizeTextPath(Folder());
    if (FileExists(prizeText)) openText_(prizeText);
    ShowPicture(browsing_.PrizePicture());
}

void ViewerSession::OpenOrderForm() { openText_(OrderFormPath(Folder())); }

void ViewerSession::ShowNumberedPicture(const PictureFile& file) {
    // A prepared picture shows at once: no busy cursor for it.
    std::optional<BusyCursor> busy;
    if (!PreparedReady(file)) busy.emplace();
    // Started before the load, yet it cannot fire until control returns to the event loop; so the
    // neighbours are prepared even when this step throws.
    preparationTimer_.start();
    view_.NotFound = false;
    view_.Counter = browsing_.Counter();
    ShowPicture(file);
}

void ViewerSession::ShowPicture(const PictureFile& file) {
    PublishAfter([&] {
        // Runs only if browsing finds that the file must be loaded, so a prepared picture is not
        // taken for one already on show. The caption changes after the load, which is why a failed
        // one leaves the old caption.
        const auto load = [this](const PictureFile& shown) {
            LoadPicture(shown, TakePrepared(shown));
        };
        switch (browsing_.Show(file, load)) {
            case Browsing::Outcome::NotFound:
                view_.Caption = design::NotFoundText;
                view_.NotFound = true;
                view_.Surface = QImage();
                onShow_ = Picture();
                break;
            case Browsing::Outcome::Loaded:
                view_.Caption = file.Path;
                break;
            case Browsing::Outcome::AlreadyOnShow:
                break;
        }
    });
}

void ViewerSession::ShowAtNaturalSize() { ChangeDisplay(Display::NaturalSize); }

void ViewerSession::ShowFitted() { ChangeDisplay(Display::Fitted); }

void ViewerSession::ShowFullScreen(QSize screen, qreal pixelRatio) {
    // Stored before the change of display, because the redraw reads both through Format(). The
    // preview's own ratio stays untouched for the way back.
    screen_ = screen;
    screenRatio_ = pixelRatio;
    ChangeDisplay(Display::FullScreen);
}

void ViewerSession::ChangeDisplay(Display display) {
    display_ = display;
    // Nothing to draw, after a missing or a failed picture: that state shows as it is. Zoom
    // alone loads the empty name and reports that, as it always has.
    if (PathOnShow().empty() && display != Display::NaturalSize) return Publish();
    try {
        Redraw();
    } catch (...) {
        display_ = Display::Fitted;
        throw;
    }
}

void ViewerSession::SetPixelRatio(qreal pixelRatio) {
    if (pixelRatio == pixelRatio_) return;
    // Kept even when there is nothing to redraw, so that the next picture is drawn for the new
    // ratio.
    pixelRatio_ = pixelRatio;
    if (PathOnShow().empty() || view_.Surface.isNull()) return;
    Redraw();
}

void ViewerSession::Redraw() {
    PublishAfter([this] {
        // Show would answer that the path is already on show; Reload loads it regardless, and
        // passing no prepared picture forces a fresh read and drawing.
        browsing_.Reload([this](const PictureFile& file) { LoadPicture(file, std::nullopt); });
    });
}

SurfaceFormat ViewerSession::Format() const {
    switch (display_) {
        case Display::NaturalSize:
            // Takes its size from the loaded picture, so this format is right only after the load.
            // Prepared pictures are therefore neither looked up nor made at natural size.
            return {QSize(onShow_.Width(), onShow_.Height()), pixelRatio_};
        case Display::FullScreen:
            return {screen_, screenRatio_, Qt::black};
        case Display::Fitted:
            break;
    }
    return {PreviewBox, pixelRatio_};
}

void ViewerSession::LoadPicture(const PictureFile& file, std::optional<PreparedPicture> prepared) {
    view_.Surface = QImage();
    // Compared with the file as it is on disk now: one replaced since its preparation falls
    // through and is read again.
    if (prepared && prepared->Loaded && SameVersion(prepared->Source, IdentityOf(file.OnDisk))) {
        onShow_ = std::move(*prepared->Loaded);
        view_.Surface = std::move(prepared->Canvas);
        return;
    }
    onShow_.LoadFromFile(file);
    // Compared with the version just read rather than looked up once more, so that picture and
    // surface come from the same contents.
    if (prepared && SameVersion(prepared->Source, onShow_.Source())) {
        view_.Surface = std::move(prepared->Canvas);
        return;
    }
    view_.Surface = FittedSurface(onShow_, Format());
}

template <class Step>
void ViewerSession::PublishAfter(Step&& step) {
    try {
        std::forward<Step>(step)();
    } catch (...) {
        // Nothing is on show after a failed load: the preview stays empty.
        view_.Surface = QImage();
        onShow_ = Picture();
        Publish();
        throw;
    }
    // Outside the try block, so that an exception from the listener is not taken for a failed
    // load.
    Publish();
}

void ViewerSession::Publish() {
    if (OnViewChanged) OnViewChanged(view_);
}

// Pictures at natural size are drawn only when asked for: they are whole pictures, not
// surfaces of one size.
bool ViewerSession::PreparedReady(const PictureFile& file) const {
    return !AtNaturalSize() && prepared_.Ready(file, Format());
}

std::optional<PreparedPicture> ViewerSession::TakePrepared(const PictureFile& file) {
    if (AtNaturalSize()) return std::nullopt;
    return prepared_.Take(file, Format());
}

void ViewerSession::PrepareNeighbours() {
    const Numbering& numbers = browsing_.Numbers();
    const int current = numbers.CurrentNumber;
    // Going from 5 to 6 prepares 7, 8 and 5; going back from 6 to 5 prepares 4, 3 and 6. The start
    // value 0 makes the first preparation look forward.
    const int direction = current < preparedAround_ ? -1 : 1;
    preparedAround_ = numbers.CurrentNumber;
    // Two ahead, one behind: a few preview surfaces, never whole pictures.
    std::vector<PictureFile> files;
    for (const int offset : {direction, 2 * direction, -direction}) {
        const int number = current + offset;
        // Must come before the cast to 16 bits: past 65535 the number would wrap round to 0, and
        // below 1 to a large one.
        if (number < 1 || number > numbers.PictureCount) continue;
        PictureFile file = NumberedPicture(Folder(), static_cast<std::uint16_t>(number));
        if (file.Exists()) files.push_back(std::move(file));
    }
    if (!AtNaturalSize()) prepared_.Prepare(files, Format());
}

}  // namespace pixaro
