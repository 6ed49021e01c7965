/*
 * Builds the fixed stage and joins its controls, keys and full-screen view to one ViewerSession.
 * Commands flow one way: a control's gesture or a key reaches Run, which hands the work to the
 * session, the zoom, the output or the full-screen view. Pictures flow back the other way: the
 * session calls OnViewChanged, and ShowView updates the labels and then either the preview or the
 * full-screen view. ShowMainWindow must be called to run the start-up sequence, as the constructor
 * only creates and binds.
 */
#include "ui/MainWindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include "assets/Assets.h"
#include "catalogue/WindowDesign.h"
#include "ui/Accessible.h"
#include "ui/DefaultErrorDialog.h"
#include "ui/Dialogs.h"
#include "ui/Editor.h"
#include "ui/Fonts.h"
#include "ui/SplashWindow.h"

namespace pixaro {

namespace {

void Place(QWidget* control, const design::ControlDesign& design) {
    control->setGeometry(design.Left, design.Top, design.Width, design.Height);
}

}  // namespace

// The members are initialised in the order the header declares them, and that order matters:
// CreateControls uses session_ and router_, and the members after ui_ take its widgets. The zoom
// and key callbacks reach members declared later, so they may only be called once construction is
// over.
MainWindow::MainWindow(std::string programFolder, StartUpPictures* startUp)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint),
      session_(
          programFolder,
          [programFolder](const std::string& path) { StartEditor(programFolder, path); }, startUp),
      router_(new PointerRouter(this)),
      ui_(CreateControls()),
      feedback_({ui_.infoButton, ui_.firstButton, ui_.lastButton, ui_.previousButton,
                 ui_.nextButton, ui_.copyButton, ui_.exitButton, ui_.printButton}),
      marquee_(*ui_.prizeMarquee, *ui_.prizeArea),
      zoom_(*this, *ui_.preview, session_, [this](bool shown) { ShowNormalView(shown); }),
      output_(session_),
      keyboard_(
          *this, KeyboardShortcuts::Keys::OfTheWindow,
          [this](Command command) { return Available(command); },
          [this](Command command) { Run(command); }),
      fullScreen_(session_, *this) {
    BindCommands();
    BindFeedback();
    BindZoomPointer();
    // Set last, so that no view change arrives before the controls are bound.
    session_.OnViewChanged = [this](const SessionView& view) { ShowView(view); };
}

MainWindow::~MainWindow() = default;

void MainWindow::UseSplashWindow(SplashWindow& splash) { splash_ = &splash; }

// The stage first: the list takes the window's font.
MainWindow::Widgets MainWindow::CreateControls() {
    setWindowTitle(Utf8Text(design::WindowTitle));
    setWindowIcon(ProgramIcon());
    setFixedSize(design::StageWidth, design::StageHeight);
    QPalette white = palette();
    white.setColor(QPalette::Window, TextWhite);
    setPalette(white);
    setAutoFillBackground(true);
    // Set before any child is made; controls that need another font get their own below.
    setFont(WindowsFont(QStringLiteral("MS Sans Serif"), 11));
    InstallControlAccessibility();

    const QFont buttonFont = WindowsFont(QStringLiteral("Arial"), 24, true);
    const QFont pathFont = WindowsFont(QStringLiteral("Times New Roman"), 15);
    auto makeLabel = [this](const design::ControlDesign& design, const QFont& font,
                            const QColor& color, Qt::Alignment alignment) {
        auto* label = new TextLabel(this);
        Place(label, design);
        label->setFont(font);
        label->SetFontColor(color);
        label->Alignment = alignment;
        label->SetCaption(Utf8Text(design.Caption));
        return label;
    };
    auto makeButton = [&](const design::ControlDesign& design) {
        TextLabel* button = makeLabel(design, buttonFont, TextWhite, Qt::AlignHCenter);
        button->setCursor(Qt::PointingHandCursor);
        return button;
    };

    // Creation order is stacking order: a later control lies above an earlier one.
    Widgets ui;
    // Made first, so it lies beneath all the other controls.
    ui.background = new PictureView(this, true);
    ui.background->setGeometry(0, 0, design::StageWidth, design::StageHeight);
    // Only the background to begin with: StartUp replaces it when the content has a background
    // file.
    ui.background->SetBitmap(session_.StartUpBackground(ui.background->devicePixelRatioF()));
    ui.captionLabel = makeLabel(design::CaptionLabel, pathFont, TextYellow, Qt::AlignLeft);
    ui.counterLabel = makeLabel(design::CounterLabel, pathFont, TextWhite, Qt::AlignRight);
    ui.infoButton = makeButton(design::InfoButton);
    ui.firstButton = makeButton(design::FirstButton);
    ui.lastButton = makeButton(design::LastButton);
    ui.previousButton = makeButton(design::PreviousButton);
    ui.nextButton = makeButton(design::NextButton);
    ui.copyButton = makeButton(design::CopyButton);
    ui.exitButton = makeButton(design::ExitButton);
    ui.printButton = makeButton(design::PrintButton);
    ui.orderFormLink = makeLabel(design::OrderFormLink,
                                 WindowsFont(QStringLiteral("MS Sans Serif"), 11, false, true),
                                 TextYellow, Qt::AlignLeft);
    ui.orderFormLink->SetAutoSize(true);
    ui.orderFormLink->setCursor(Qt::PointingHandCursor);
    // Hidden until StartUp knows whether there is an order form. The prize controls below also
    // start hidden.
    ui.orderFormLink->hide();
    ui.prizeMarquee =
        makeLabel(design::PrizeMarquee, WindowsFont(QStringLiteral("Arial"), 19, true), TextRed,
                  Qt::AlignLeft);
    ui.prizeMarquee->setAccessibleName(Utf8Text(design::PrizeMarquee.AccessibleName));
    ui.prizeMarquee->hide();
    ui.zoomHint = makeLabel(design::ZoomHint, WindowsFont(QStringLiteral("Arial"), 11), TextWhite,
                            Qt::AlignHCenter);
    ui.zoomHint->WordWrap = true;
    ui.prizeArea = new HotArea(this);
    Place(ui.prizeArea, design::PrizeArea);
    ui.prizeArea->setCursor(Qt::PointingHandCursor);
    ui.prizeArea->hide();
    ui.preview = new PictureView(this, false);
    Place(ui.preview, design::Preview);
    ui.preview->setCursor(Qt::PointingHandCursor);
    ui.preview->Hint = Utf8Text(design::PreviewHint);
    ui.pictureList = new PictureList(this, design::ListItemHeight);
    Place(ui.pictureList, design::PictureList);
    ui.pictureList->setCursor(Qt::PointingHandCursor);
    ui.pictureList->viewport()->setCursor(Qt::PointingHandCursor);
    ui.pictureList->setAccessibleName(Utf8Text(design::PictureList.AccessibleName));
    // The handler reads ui_, which is filled only when this function returns, so the selection
    // must not be changed in here.
    ui.pictureList->SelectionChanged = [this](QObject*) { ShowListChoice(); };
    router_->AddWindowedChild(ui.pictureList->viewport());
    // Focus given to the window goes on to the list, which keeps its own keys working there.
    setFocusProxy(ui.pictureList);
    return ui;
}

// Null for a command that has no control on the stage, such as panning or full screen.
// BindCommands tests for that, but Available and ShowNormalView do not: a row marked
// WhileControlShows or HiddenInZoom must have its control listed here.
DrawnControl* MainWindow::ControlOf(Command command) const {
    switch (command) {
        case Command::First:
            return ui_.firstButton;
        case Command::Previous:
            return ui_.previousButton;
        case Command::Next:
            return ui_.nextButton;
        case Command::Last:
            return ui_.lastButton;
        case Command::Info:
            return ui_.infoButton;
        case Command::Print:
            return ui_.printButton;
        case Command::Copy:
            return ui_.copyButton;
        case Command::Exit:
            return ui_.exitButton;
        case Command::OrderForm:
            return ui_.orderFormLink;
        case Command::PrizeGame:
            return ui_.prizeArea;
        case Command::Zoom:
            return ui_.preview;
        default:
            return nullptr;
    }
    return nullptr;
}

// Does not ask Available first; key presses have been through that test already. Leaving out a
// default lets the compiler warn when a new command has no case.
void MainWindow::Run(Command command) {
    switch (command) {
        case Command::First:
            return session_.Go(Browsing::Step::First);
        case Command::Previous:
            return session_.Go(Browsing::Step::Previous);
        case Command::Next:
            return session_.Go(Browsing::Step::Next);
        case Command::Last:
            return session_.Go(Browsing::Step::Last);
        case Command::Info:
            return ShowInfoMessage();
        case Command::Print:
            return output_.Print();
        case Command::Copy:
            return output_.Copy();
        case Command::Exit:
            close();
            return;
        case Command::OrderForm:
            return session_.OpenOrderForm();
        case Command::PrizeGame:
            return session_.PlayPrizeGame();
        case Command::Zoom:
        case Command::LeaveZoom:
            // Both commands make the same call, so Toggle is not told which of the two was asked
            // for.
            return zoom_.Toggle();
        // In zoom an arrow key shows more of the picture on its side, as a scroll bar would.
        case Command::PanLeft:
            return zoom_.PanBy(design::PanStep, 0);
        case Command::PanRight:
            return zoom_.PanBy(-design::PanStep, 0);
        case Command::PanUp:
            return zoom_.PanBy(0, design::PanStep);
        case Command::PanDown:
            return zoom_.PanBy(0, -design::PanStep);
        case Command::FullScreen:
            return fullScreen_.Enter();
        case Command::SlideShow:
            return fullScreen_.ToggleSlideShow();
        case Command::FullScreenFirst:
        case Command::FullScreenPrevious:
        case Command::FullScreenNext:
        case Command::FullScreenLast:
        case Command::LeaveFullScreen:
        case Command::LongerSlides:
        case Command::ShorterSlides:
            // These belong to the full-screen view, which has its own switch for them.
            return fullScreen_.Run(command);
    }
}

bool MainWindow::Available(Command command) const {
    switch (DesignOf(command).When) {
        case KeysWork::WhileControlShows:
            // False also while the whole window is hidden, as Qt counts a child of a hidden window
            // as not visible. Hiding a button for zoom thus turns its key off as well.
            return ControlOf(command)->isVisible();
        case KeysWork::WhileEnlarged:
            return zoom_.Active();
        case KeysWork::WhilePictureShows:
            // Outside zoom the command needs a path on show; with an empty one it is unavailable.
            return zoom_.Active() || !session_.PathOnShow().empty();
        case KeysWork::Always:
        case KeysWork::Everywhere:
            return true;
        case KeysWork::InFullScreen:
            return fullScreen_.Active();
    }
    // Reached only by a value outside the listed ones.
    return false;
}

// Goes through the whole table and gives each command that has a control its gesture, accessible
// name and role. The event slots hold one handler each, and BindZoomPointer later sets the
// preview's Press, Move and Release, so a command on the preview must not be bound to AnyRelease.
void MainWindow::BindCommands() {
    for (const CommandDesign& row : Commands) {
        DrawnControl* control = ControlOf(row.Id);
        if (!control) continue;
        // The command is copied into the handler, which outlives this pass of the loop.
        const ControlHandler run = [this, command = row.Id](QObject*) { Run(command); };
        switch (row.RunBy) {
            case Gesture::Click:
                control->Events.Click = run;
                control->OnPress = run;
                break;
            case Gesture::AnyRelease:
                // Any button's release runs it, wherever its press was.
                control->Events.Release = [run](QObject* sender, Qt::MouseButton, PointerState, int,
                                                int) { run(sender); };
                control->OnPress = run;
                break;
            case Gesture::DoubleClick:
                // With Ctrl held the same double-click goes to full screen.
                control->Events.DoubleClick = [this, run](QObject* sender) {
                    // The modifier is read when the double-click happens, not when the handler is
                    // bound.
                    if (QGuiApplication::keyboardModifiers() & Qt::ControlModifier)
                        Run(Command::FullScreen);
                    else
                        run(sender);
                };
                break;
        }
        // Read without a test, so each row whose command ControlOf knows must point to a control
        // design.
        if (!row.Control->AccessibleName.empty())
            control->setAccessibleName(Utf8Text(row.Control->AccessibleName));
        // The gesture is tested first: a control run by double-click is told to screen readers as
        // a graphic, the order form as a link and the rest as buttons.
        control->AccessibleRole = row.RunBy == Gesture::DoubleClick ? QAccessible::Graphic
                                  : row.Id == Command::OrderForm    ? QAccessible::Link
                                                                    : QAccessible::Button;
    }
}

// No leave event is used. Moving from one button to another recolours both through Highlight, and
// moving off the buttons is noticed when one of the controls in the reset group gets the pointer.
void MainWindow::BindFeedback() {
    for (TextLabel* button : feedback_.LabelButtons()) {
        button->Events.Move = [this](QObject* sender, PointerState, int, int) {
            feedback_.Highlight(sender);
        };
        button->Events.Press = [this](QObject* sender, Qt::MouseButton, PointerState, int, int) {
            feedback_.MarkPressed(sender);
        };
    }
    const std::array<DrawnControl*, 4> resetGroup{ui_.background, ui_.captionLabel,
                                                  ui_.counterLabel, ui_.prizeArea};
    for (DrawnControl* control : resetGroup)
        control->Events.Move = [this](QObject*, PointerState, int, int) { feedback_.Reset(); };
}

// The press hands zoom_ the held buttons and modifiers state with the position, and each move
// passes on the new position until a release ends the drag, whichever button it was.
void MainWindow::BindZoomPointer() {
    ui_.preview->Events.Press = [this](QObject*, Qt::MouseButton, PointerState held, int x, int y) {
        zoom_.Press(held, {x, y});
    };
    ui_.preview->Events.Move = [this](QObject*, PointerState, int x, int y) { zoom_.Drag({x, y}); };
    ui_.preview->Events.Release = [this](QObject*, Qt::MouseButton, PointerState, int, int) {
        zoom_.EndDrag();
    };
}

void MainWindow::ShowMainWindow() {
    // Wrapped on its own, so an error in start-up is handled here and the window is still placed
    // and shown.
    HandleEvent([this] { StartUp(); });
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Centred on the primary screen: a 640 x 480 stage on a 1920 x 1080 screen at the origin goes
    // to (640, 300). Adding the screen's own x and y keeps this right when its origin is not zero.
    move(screen.x() + (screen.width() - width()) / 2,
         screen.y() + (screen.height() - height()) / 2);
    show();
    activateWindow();
    ui_.pictureList->setFocus();
    // Connected after show, because the native window handle does not exist before the window is
    // created.
    connect(windowHandle(), &QWindow::screenChanged, this,
            [this] { HandleEvent([this] { FollowScreenRatio(); }); });
    // Last, since full screen opens on the screen this window is on; its error is handled apart
    // from that of start-up.
    HandleEvent([this] { StartSlideShowByItself(); });
}

void MainWindow::FollowScreenRatio() { session_.SetPixelRatio(ui_.preview->devicePixelRatioF()); }

// The pixel ratio is set before any picture is asked for. The splash picture is loaded early but
// run only when the content is found and the list filled, and the first picture is shown after
// RunModal returns. An exception at any step skips the rest.
void MainWindow::StartUp() {
    session_.SetPixelRatio(ui_.preview->devicePixelRatioF());
    const PictureFile splash = session_.SplashPicture();
    // Needs both a splash file and a window from UseSplashWindow; otherwise start-up goes straight
    // on.
    const bool showSplash = splash.Exists() && splash_;
    if (showSplash) splash_->LoadPicture(splash);
    const PictureFile background = session_.BackgroundPicture();
    if (background.Exists()) ui_.background->LoadFromFile(background);
    ui_.orderFormLink->setVisible(session_.HasOrderForm());
    session_.FindContent();
    ListEntriesModel& entries = ui_.pictureList->Items;
    entries.Clear();
    marquee_.Show(session_.HasPrize());
    // Added before the numbered entries, so the prize entry heads the list and the pictures' rows
    // move down behind it.
    if (session_.HasPrize()) entries.AppendPrizeEntry();
    entries.AppendNumberedEntries(session_.Numbers().PictureCount);
    if (showSplash) splash_->RunModal();
    session_.ShowFirstPicture();
}

void MainWindow::StartSlideShowByItself() {
    // Without a slide-show file the setting is empty and the window simply stays as it is.
    if (const auto setting = session_.SlideShowFile()) fullScreen_.StartSlideShow(setting->Seconds);
}

// Passes on the raw row, not a picture number; the two differ when a prize entry heads the list.
void MainWindow::ShowListChoice() { session_.ChooseListRow(ui_.pictureList->ItemIndex()); }

// The window's labels follow full screen too, so that leaving it shows the same number at once;
// its surface is the screen's then.
void MainWindow::ShowView(const SessionView& view) {
    ui_.counterLabel->SetCaption(Utf8Text(view.Counter));
    ui_.captionLabel->SetCaption(Utf8Text(view.Caption));
    // The label is created yellow and keeps that colour only until the first view arrives.
    ui_.captionLabel->SetFontColor(view.NotFound ? TextRed : TextWhite);
    // Must stay below the label updates and above the preview's: the preview keeps its last
    // picture during full screen, as the surface is then made for the screen's size.
    if (session_.Shown() == ViewerSession::Display::FullScreen) return fullScreen_.ShowView(view);
    // A view without a surface empties the preview, so that the picture before it does not stay on
    // show.
    if (view.Surface.isNull())
        ui_.preview->ClearPicture();
    else
        ui_.preview->SetBitmap(view.Surface);
    DescribePreview(view);
}

// After a failed load the caption, and with it the description, still names what showed before.
void MainWindow::DescribePreview(const SessionView& view) {
    // Both texts go into one arg call, so a "%2" inside the first is not replaced by the second.
    ui_.preview->setAccessibleDescription(
        Utf8Text(design::PreviewDescription)
            .arg(Utf8Text(view.Counter), Utf8Text(view.ShownName())));
}

// Called by zoom_ with false when zoom begins and true when it ends. The preview is not among the
// controls hidden here, as it is what shows the enlarged picture.
void MainWindow::ShowNormalView(bool shown) {
    const std::array<QWidget*, 4> others{ui_.background, ui_.pictureList, ui_.counterLabel,
                                         ui_.captionLabel};
    for (QWidget* control : others) control->setVisible(shown);
    for (const CommandDesign& row : Commands)
        if (row.HiddenInZoom) ControlOf(row.Id)->setVisible(shown);
    // Tested afresh: the order form may have come or gone while zoomed.
    ui_.orderFormLink->setVisible(shown && session_.HasOrderForm());
    // Left alone without a prize, so the marquee hidden at start-up does not appear when zoom
    // ends.
    if (session_.HasPrize()) marquee_.Show(shown);
    // The flag is turned round: the normal view hidden means zoom is on, and the zoom-only keys
    // are then taken from the list.
    keyboard_.FollowZoom(!shown);
}

}  // namespace pixaro
