/*
 * Builds the fixed-size main window, runs its start-up and puts pictures on show. The constructor
 * creates the controls, then wires their handlers, then describes them for screen readers; each
 * step uses what the one before left in the shared widget set. Buttons, keys and the list all end
 * in one path: the browsing object picks a file, the counter and caption colour are set, and the
 * file is loaded unless it is already on show. A surface drawn ahead replaces the drawing when it
 * matches the file just read. Each numbered display also starts the timer that prepares the
 * neighbouring pictures.
 */
#include "ui/MainWindow.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include "assets/Assets.h"
#include "catalogue/FitRect.h"
#include "output/PrintPicture.h"
#include "ui/Accessible.h"
#include "ui/BusyCursor.h"
#include "ui/DefaultErrorDialog.h"
#include "ui/Fonts.h"
#include "ui/SplashWindow.h"
#include "ui/StartUpPictures.h"

namespace pixaro {

namespace {

const QString NotFoundText = QStringLiteral("Bild nicht gefunden!");

QString Text(const std::string& utf8) { return QString::fromStdString(utf8); }

// Place and size in window coordinates; the caption is UTF-8 and is decoded when the label is
// made.
struct LabelSpec {
    int left, top, width, height;
    const char* caption;
};

}  // namespace

MainWindow::MainWindow(std::string programFolder, StartUpPictures* startUp)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint),
      browsing_(std::move(programFolder)),
      router_(new PointerRouter(this)),
      printing_(std::make_unique<PicturePrinting>()),
      prepared_(std::make_unique<PreparedPictures>()),
      startUp_(startUp) {
    setWindowTitle(QStringLiteral("Pixaro"));
    setWindowIcon(ProgramIcon());
    setFixedSize(ClientWidth, ClientHeight);
    QPalette white = palette();
    white.setColor(QPalette::Window, TextWhite);
    setPalette(white);
    setAutoFillBackground(true);
    setFont(WindowsFont(QStringLiteral("MS Sans Serif"), 11));
    InstallControlAccessibility();
    // The order matters: wiring needs the finished widget set, and describing takes over the click
    // handlers that wiring has set.
    ui_ = CreateControls();
    WireEvents();
    DescribeControls();
    CreateShortcuts();
}

// Defined here because the header only declares PicturePrinting, and its unique_ptr needs the
// complete type to delete it.
MainWindow::~MainWindow() = default;

// Not owned: the splash window must live until the start-up sequence is over. Call this before
// ShowMainWindow, which reads the pointer.
void MainWindow::UseSplashWindow(SplashWindow& splash) { splash_ = &splash; }

MainWindow::Widgets MainWindow::CreateControls() {
    const QFont buttonFont = WindowsFont(QStringLiteral("Arial"), 24, true);
    const QFont pathFont = WindowsFont(QStringLiteral("Times New Roman"), 15);
    auto makeLabel = [this](const LabelSpec& design, const QFont& font, const QColor& color,
                            Qt::Alignment alignment) {
        // The window is the parent and deletes the label with itself; the widget set holds plain
        // pointers.
        auto* label = new TextLabel(this);
        label->setGeometry(design.left, design.top, design.width, design.height);
        label->setFont(font);
        label->SetFontColor(color);
        label->Alignment = alignment;
        label->SetCaption(QString::fromUtf8(design.caption));
        return label;
    };
    auto makeButton = [&](const LabelSpec& design) {
        TextLabel* button = makeLabel(design, buttonFont, TextWhite, Qt::AlignHCenter);
        button->setCursor(Qt::PointingHandCursor);
        return button;
    };

    // Creation order is stacking order: a later control lies above an earlier one.
    Widgets ui;
    ui.background = new PictureView(this, true);
    ui.background->setGeometry(0, 0, ClientWidth, ClientHeight);
    // This already reads the start-up pictures, so their pointer has to be set in the initialiser
    // list, before the controls are made.
    ui.background->SetBitmap(StartUpBackground(ui.background->devicePixelRatioF()));
    // Until the first picture is shown these two read as what they are for.
    ui.captionLabel = makeLabel({72, 456, 201, 17, "Beschr"}, pathFont, TextYellow, Qt::AlignLeft);
    ui.counterLabel = makeLabel({8, 456, 49, 17, "BildNr"}, pathFont, TextWhite, Qt::AlignRight);
    ui.infoButton = makeButton({8, 296, 65, 33, "Info"});
    ui.firstButton = makeButton({16, 256, 57, 33, "<<"});
    ui.lastButton = makeButton({200, 256, 57, 33, ">>"});
    ui.previousButton = makeButton({80, 256, 57, 33, "<"});
    ui.nextButton = makeButton({136, 256, 57, 33, ">"});
    ui.copyButton = makeButton({8, 376, 65, 33, "Copy"});
    ui.exitButton = makeButton({8, 416, 65, 33, "Exit"});
    ui.printButton = makeButton({8, 336, 65, 33, "Print"});
    ui.pictureHolder = new PictureView(this, false);
    ui.pictureHolder->setGeometry(224, 40, 25, 25);
    ui.pictureHolder->hide();
    ui.orderFormLink = makeLabel({8, 8, 72, 13, "BESTLLG.TXT"},
                                 WindowsFont(QStringLiteral("MS Sans Serif"), 11, false, true),
                                 TextYellow, Qt::AlignLeft);
    ui.orderFormLink->SetAutoSize(true);
    ui.orderFormLink->setCursor(Qt::PointingHandCursor);
    ui.orderFormLink->hide();
    ui.prizeMarquee =
        makeLabel({16, 120, 225, 22, "Für Gewinnspiel hier klicken...     "},
                  WindowsFont(QStringLiteral("Arial"), 19, true), TextRed, Qt::AlignLeft);
    ui.prizeMarquee->hide();
    ui.zoomHint = makeLabel(
        {48, 226, 177, 33, "Zum Vergrößern und Verschieben auf das große Bild doppelklicken!"},
        WindowsFont(QStringLiteral("Arial"), 11), TextWhite, Qt::AlignHCenter);
    ui.zoomHint->WordWrap = true;
    // Created after the marquee and so above it. It spans x 8 to 264 and y 40 to 240, which covers
    // the whole invitation at x 16 to 240 and y 120 to 141, so a click on the moving text starts
    // the game.
    ui.prizeArea = new HotArea(this);
    ui.prizeArea->setGeometry(8, 40, 257, 201);
    ui.prizeArea->setCursor(Qt::PointingHandCursor);
    ui.prizeArea->hide();
    ui.preview = new PictureView(this, false);
    ui.preview->setGeometry(PreviewHome);
    ui.preview->setCursor(Qt::PointingHandCursor);
    ui.preview->Hint =
        QStringLiteral("Zum Vergrößern und Verschieben auf dieses Bild doppelklicken!");
    ui.pictureList = new PictureList(this, 13);
    ui.pictureList->setGeometry(80, 296, 177, 153);
    ui.pictureList->setCursor(Qt::PointingHandCursor);
    ui.pictureList->viewport()->setCursor(Qt::PointingHandCursor);
    router_->AddWindowedChild(ui.pictureList->viewport());
    // Focus given to the window itself goes on to the list, so the list's keys work without a
    // click on it.
    setFocusProxy(ui.pictureList);

    ui.marqueeTimer = new QTimer(this);
    // Ten turns a second, one character each. Start-up starts the timer only when there is a
    // prize.
    ui.marqueeTimer->setInterval(100);
    return ui;
}

void MainWindow::WireEvents() {
    ui_.firstButton->Events.Click = Action(&MainWindow::GoFirst);
    ui_.lastButton->Events.Click = Action(&MainWindow::GoLast);
    ui_.previousButton->Events.Click = Action(&MainWindow::GoPrevious);
    ui_.nextButton->Events.Click = Action(&MainWindow::GoNext);
    ui_.copyButton->Events.Click = Action(&MainWindow::CopyShown);
    ui_.printButton->Events.Click = Action(&MainWindow::PrintShown);
    ui_.pictureList->SelectionChanged = Action(&MainWindow::ShowListChoice);
    ui_.infoButton->Events.Click = Action(&MainWindow::ShowInfo);
    ui_.exitButton->Events.Click = Action(&MainWindow::Exit);
    for (TextLabel* button : LabelButtons()) {
        button->Events.Move = [this](QObject* sender, PointerState, int, int) {
            HighlightButton(sender);
        };
        button->Events.Press = [this](QObject* sender, Qt::MouseButton, PointerState, int, int) {
            MarkPressed(sender);
        };
    }
    // Moving onto one of these means that the pointer has left the buttons, so their highlight is
    // taken back.
    const std::array<DrawnControl*, 4> resetGroup{ui_.background, ui_.captionLabel,
                                                  ui_.counterLabel, ui_.prizeArea};
    for (DrawnControl* control : resetGroup)
        control->Events.Move = [this](QObject*, PointerState, int, int) { ResetButtonColours(); };
    // Any button's release starts the prize game, wherever its press was.
    ui_.prizeArea->Events.Release = [this](QObject*, Qt::MouseButton, PointerState, int, int) {
        PlayPrizeGame();
    };
    ui_.orderFormLink->Events.Click = Action(&MainWindow::OpenOrderForm);
    ui_.preview->Events.DoubleClick = Action(&MainWindow::ToggleZoom);
    ui_.preview->Events.Press = [this](QObject*, Qt::MouseButton, PointerState held, int x, int y) {
        PressPreview(held, {x, y});
    };
    ui_.preview->Events.Move = [this](QObject*, PointerState, int x, int y) {
        DragPreview({x, y});
    };
    ui_.preview->Events.Release = [this](QObject*, Qt::MouseButton, PointerState, int, int) {
        EndDrag();
    };
    connect(ui_.marqueeTimer, &QTimer::timeout, this, [this] { TurnMarquee(); });
    preparationTimer_ = new QTimer(this);
    // One timeout for each start, and a new start replaces one still pending: stepping quickly
    // through several pictures does not queue a preparation for each.
    preparationTimer_->setSingleShot(true);
    connect(preparationTimer_, &QTimer::timeout, this, [this] { PrepareNeighbours(); });
}

void MainWindow::DescribeControls() {
    const std::array<std::pair<TextLabel*, const char*>, 8> buttons{{
        {ui_.firstButton, "Erstes Bild"},
        {ui_.previousButton, "Vorheriges Bild"},
        {ui_.nextButton, "Nächstes Bild"},
        {ui_.lastButton, "Letztes Bild"},
        {ui_.infoButton, "Info"},
        {ui_.printButton, "Drucken"},
        {ui_.copyButton, "Kopieren"},
        {ui_.exitButton, "Beenden"},
    }};
    for (const auto& [button, name] : buttons) {
        button->AccessibleRole = QAccessible::Button;
        button->setAccessibleName(QString::fromUtf8(name));
        // Pressing the button through a screen reader does what a click does. The handler is taken
        // as it stands now, so it must be set already.
        button->OnPress = button->Events.Click;
    }
    ui_.preview->AccessibleRole = QAccessible::Graphic;
    ui_.preview->setAccessibleName(QStringLiteral("Bildvorschau"));
    ui_.pictureList->setAccessibleName(QStringLiteral("Bildauswahl"));
    ui_.orderFormLink->AccessibleRole = QAccessible::Link;
    ui_.orderFormLink->OnPress = ui_.orderFormLink->Events.Click;
    // The marquee's caption turns every tick; its name stays put.
    ui_.prizeMarquee->setAccessibleName(QString::fromUtf8("Für Gewinnspiel hier klicken..."));
    ui_.prizeArea->AccessibleRole = QAccessible::Button;
    ui_.prizeArea->setAccessibleName(QStringLiteral("Gewinnspiel"));
    // The area is wired by release and has no click handler to take over, so it gets the action
    // directly.
    ui_.prizeArea->OnPress = Action(&MainWindow::PlayPrizeGame);
}

void MainWindow::DescribePreview() {
    const std::string& onShow = browsing_.PathOnShow();
    const QString shown = onShow.empty() ? NotFoundText : Text(std::string(FileNamePart(onShow)));
    // Both values go into a single arg call: with two calls in a row, a "%2" inside the first
    // value would be replaced by the second.
    ui_.preview->setAccessibleDescription(
        QStringLiteral("Bild %1: %2").arg(ui_.counterLabel->Caption(), shown));
}

std::array<TextLabel*, 8> MainWindow::LabelButtons() const {
    return {ui_.infoButton, ui_.firstButton, ui_.lastButton, ui_.previousButton,
            ui_.nextButton, ui_.copyButton,  ui_.exitButton, ui_.printButton};
}

void MainWindow::ShowMainWindow() {
    // An error ends only the start-up sequence, at the step where it arose; the window is still
    // centred and shown with what was set up until then.
    HandleEvent([this] { StartUp(); });
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Adding the screen's origin keeps this right when the primary screen does not start at 0, 0.
    // On a 1920 x 1080 screen the 640 x 480 window goes to 640, 300.
    move(screen.x() + (screen.width() - width()) / 2,
         screen.y() + (screen.height() - height()) / 2);
    show();
    activateWindow();
    ui_.pictureList->setFocus();
    // The native window behind windowHandle exists only once the widget has been shown, so this
    // connection has to follow show.
    connect(windowHandle(), &QWindow::screenChanged, this,
            [this] { HandleEvent([this] { FollowScreenRatio(); }); });
}

void MainWindow::FollowScreenRatio() {
    PictureView& preview = *ui_.preview;
    // The canvas is asked for its ratio only after the check that there is one. An equal ratio
    // means the drawing still fits the screen.
    if (browsing_.PathOnShow().empty() || !preview.HasCanvas() ||
        preview.Canvas().devicePixelRatio() == preview.devicePixelRatioF())
        return;
    // Loads directly, since ShowPicture would find the file already on show and draw nothing. No
    // prepared surface is passed, so the picture is drawn anew.
    LoadPicture(PictureFileAt(browsing_.PathOnShow()));
}

void MainWindow::StartUp() {
    const std::string& folder = browsing_.Folder();
    const PictureFile splash = FindPictureFile(SplashBase(folder));
    const bool showSplash = splash.Exists() && splash_;
    // Loaded before the content search but run only after the list is filled, so the window's
    // content is in place when the splash ends.
    if (showSplash) splash_->LoadPicture(splash);
    const PictureFile background = FindPictureFile(BackgroundBase(folder));
    if (background.Exists()) ui_.background->LoadFromFile(background);
    ui_.orderFormLink->setVisible(FileExists(OrderFormPath(folder)));
    // Has to come before the questions about the prize and the picture count below, which read
    // what it found.
    browsing_.FindContent();
    ListEntriesModel& entries = ui_.pictureList->Items;
    entries.Clear();
    const bool prize = browsing_.HasPrize();
    ui_.prizeMarquee->setVisible(prize);
    ui_.prizeArea->setVisible(prize);
    if (prize) {
        ui_.marqueeTimer->start();
        // Appended before the numbered entries, so with a prize the first row is the prize and
        // picture 1 stands in the second.
        entries.AppendPrizeEntry();
    } else {
        ui_.marqueeTimer->stop();
    }
    entries.AppendNumberedEntries(browsing_.Numbers().PictureCount);
    if (showSplash) splash_->RunModal();
    // Has to come before the first display, which looks for its surface among the prepared
    // pictures.
    AdoptStartUpPicture();
    ShowCurrentPicture();
}

// The background drawn at start-up is used only if its pixel ratio equals the window's. Drawn at 1
// for a window at 2 it would look coarse, so it is discarded and drawn again; the same happens
// when there is none.
QImage MainWindow::StartUpBackground(qreal pixelRatio) {
    QImage drawn = startUp_ ? startUp_->TakeBuiltInBackground() : QImage();
    return !drawn.isNull() && drawn.devicePixelRatio() == pixelRatio
               ? drawn
               : BuiltInBackground(pixelRatio);
}

void MainWindow::AdoptStartUpPicture() {
    if (!startUp_) return;
    if (auto first = startUp_->TakeFirstPicture())
        prepared_->Adopt(std::move(*first), PreviewHome.size(), 1);
    // Dropping the pointer makes a later call return at once, and the start-up pictures need not
    // outlive this point.
    startUp_ = nullptr;
}

void MainWindow::GoFirst() { ShowNumberedPicture(browsing_.Go(Browsing::Step::First)); }

void MainWindow::GoPrevious() { ShowNumberedPicture(browsing_.Go(Browsing::Step::Previous)); }

void MainWindow::GoNext() { ShowNumberedPicture(browsing_.Go(Browsing::Step::Next)); }

void MainWindow::GoLast() { ShowNumberedPicture(browsing_.Go(Browsing::Step::Last)); }

void MainWindow::ShowListChoice() {
    // An empty result means that the row stands for the prize game rather than a picture.
    if (const auto file = browsing_.ChooseListRow(ui_.pictureList->ItemIndex()))
        ShowNumberedPicture(*file);
    else
        PlayPrizeGame();
}

void MainWindow::ShowCurrentPicture() { ShowNumberedPicture(browsing_.CurrentPicture()); }

void MainWindow::ShowNumberedPicture(const PictureFile& file) {
    // A prepared picture shows at once: no busy cursor for it.
    std::optional<BusyCursor> busy;
    // The optional holds the busy cursor until this method returns, also when loading throws.
    if (!PreparedReady(file)) busy.emplace();
    // Only the event loop delivers the timeout, so starting it before the display does not let
    // preparation run ahead of the loading below. It is also set when the display fails.
    preparationTimer_->start();
    // Set before the display, because a missing file turns the caption red there; this takes back
    // the red of an earlier one.
    ui_.captionLabel->SetFontColor(TextWhite);
    // Has to be set before ShowPicture, which ends by reading this caption for the preview's
    // description.
    ui_.counterLabel->SetCaption(Text(browsing_.Counter()));
    ShowPicture(file);
}

void MainWindow::ShowPicture(const PictureFile& file) {
    // Browsing calls this only when the file has to be loaded, so a prepared surface is not taken
    // for a picture that is already on show.
    const auto load = [this](const PictureFile& shown) { LoadPicture(shown, TakePrepared(shown)); };
    switch (browsing_.Show(file, load)) {
        case Browsing::Outcome::NotFound:
            ui_.captionLabel->SetCaption(NotFoundText);
            ui_.captionLabel->SetFontColor(TextRed);
            // Otherwise the previous picture would stay beside the not-found text.
            ui_.preview->ClearPicture();
            break;
        case Browsing::Outcome::Loaded:
            ui_.captionLabel->SetCaption(Text(file.Path));
            break;
        case Browsing::Outcome::AlreadyOnShow:
            break;
    }
    // Comes after the switch because Show decides which path is on show.
    DescribePreview();
}

void MainWindow::LoadPicture(const PictureFile& file, std::optional<PreparedPicture> prepared) {
    // Cleared before reading, so that a file that fails to load does not leave the previous
    // picture standing as if it were the new one.
    ui_.preview->ClearPicture();
    // The file is read even when a prepared surface exists: printing takes its picture from the
    // holder, and the version check below needs the source just read.
    ui_.pictureHolder->LoadFromFile(file);
    // If the file changed after its surface was drawn, the versions differ, and the picture just
    // read is drawn below instead.
    if (prepared && SameVersion(prepared->Source, ui_.pictureHolder->Picture().Source()))
        return ui_.preview->SetBitmap(std::move(prepared->Canvas));
    QPainter painter(&ui_.preview->Canvas());
    // The size is the preview's own in logical pixels, not that of the hidden holder.
    DrawCentred(ui_.pictureHolder->Picture(), painter, ui_.preview->width(), ui_.preview->height());
}

}  // namespace pixaro
