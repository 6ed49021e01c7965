#include "ui/MainWindow.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include "assets/Assets.h"
#include "catalogue/FitRect.h"
#include "catalogue/WindowDesign.h"
#include "output/PrintPicture.h"
#include "ui/Accessible.h"
#include "ui/BusyCursor.h"
#include "ui/DefaultErrorDialog.h"
#include "ui/Fonts.h"
#include "ui/SplashWindow.h"
#include "ui/StartUpPictures.h"

namespace pixaro {

namespace {

QString Text(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

void Place(QWidget* control, const design::ControlDesign& design) {
    control->setGeometry(design.Left, design.Top, design.Width, design.Height);
}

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
    setWindowTitle(Text(design::WindowTitle));
    setWindowIcon(ProgramIcon());
    setFixedSize(ClientWidth, ClientHeight);
    QPalette white = palette();
    white.setColor(QPalette::Window, TextWhite);
    setPalette(white);
    setAutoFillBackground(true);
    setFont(WindowsFont(QStringLiteral("MS Sans Serif"), 11));
    InstallControlAccessibility();
    ui_ = CreateControls();
    WireEvents();
    DescribeControls();
    CreateShortcuts();
}

MainWindow::~MainWindow() = default;

void MainWindow::UseSplashWindow(SplashWindow& splash) { splash_ = &splash; }

MainWindow::Widgets MainWindow::CreateControls() {
    const QFont buttonFont = WindowsFont(QStringLiteral("Arial"), 24, true);
    const QFont pathFont = WindowsFont(QStringLiteral("Times New Roman"), 15);
    auto makeLabel = [this](const design::ControlDesign& design, const QFont& font,
                            const QColor& color, Qt::Alignment alignment) {
        auto* label = new TextLabel(this);
        Place(label, design);
        label->setFont(font);
        label->SetFontColor(color);
        label->Alignment = alignment;
        label->SetCaption(Text(design.Caption));
        return label;
    };
    auto makeButton = [&](const design::ControlDesign& design) {
        TextLabel* button = makeLabel(design, buttonFont, TextWhite, Qt::AlignHCenter);
        button->setCursor(Qt::PointingHandCursor);
        return button;
    };

    // Creation order is stacking order: a later control lies above an earlier one.
    Widgets ui;
    ui.background = new PictureView(this, true);
    ui.background->setGeometry(0, 0, ClientWidth, ClientHeight);
    ui.background->SetBitmap(StartUpBackground(ui.background->devicePixelRatioF()));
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
    ui.pictureHolder = new PictureView(this, false);
    ui.pictureHolder->setGeometry(224, 40, 25, 25);
    ui.pictureHolder->hide();
    ui.orderFormLink = makeLabel(design::OrderFormLink,
                                 WindowsFont(QStringLiteral("MS Sans Serif"), 11, false, true),
                                 TextYellow, Qt::AlignLeft);
    ui.orderFormLink->SetAutoSize(true);
    ui.orderFormLink->setCursor(Qt::PointingHandCursor);
    ui.orderFormLink->hide();
    ui.prizeMarquee =
        makeLabel(design::PrizeMarquee, WindowsFont(QStringLiteral("Arial"), 19, true), TextRed,
                  Qt::AlignLeft);
    ui.prizeMarquee->hide();
    ui.zoomHint = makeLabel(design::ZoomHint, WindowsFont(QStringLiteral("Arial"), 11), TextWhite,
                            Qt::AlignHCenter);
    ui.zoomHint->WordWrap = true;
    ui.prizeArea = new HotArea(this);
    Place(ui.prizeArea, design::PrizeArea);
    ui.prizeArea->setCursor(Qt::PointingHandCursor);
    ui.prizeArea->hide();
    ui.preview = new PictureView(this, false);
    ui.preview->setGeometry(PreviewHome);
    ui.preview->setCursor(Qt::PointingHandCursor);
    ui.preview->Hint = Text(design::PreviewHint);
    ui.pictureList = new PictureList(this, design::ListItemHeight);
    Place(ui.pictureList, design::PictureList);
    ui.pictureList->setCursor(Qt::PointingHandCursor);
    ui.pictureList->viewport()->setCursor(Qt::PointingHandCursor);
    router_->AddWindowedChild(ui.pictureList->viewport());
    setFocusProxy(ui.pictureList);

    ui.marqueeTimer = new QTimer(this);
    ui.marqueeTimer->setInterval(design::MarqueeIntervalMs);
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
    preparationTimer_->setSingleShot(true);
    connect(preparationTimer_, &QTimer::timeout, this, [this] { PrepareNeighbours(); });
}

void MainWindow::DescribeControls() {
    const std::array<std::pair<TextLabel*, const design::ControlDesign*>, 8> buttons{{
        {ui_.firstButton, &design::FirstButton},
        {ui_.previousButton, &design::PreviousButton},
        {ui_.nextButton, &design::NextButton},
        {ui_.lastButton, &design::LastButton},
        {ui_.infoButton, &design::InfoButton},
        {ui_.printButton, &design::PrintButton},
        {ui_.copyButton, &design::CopyButton},
        {ui_.exitButton, &design::ExitButton},
    }};
    for (const auto& [button, design] : buttons) {
        button->AccessibleRole = QAccessible::Button;
        button->setAccessibleName(Text(design->AccessibleName));
        button->OnPress = button->Events.Click;
    }
    ui_.preview->AccessibleRole = QAccessible::Graphic;
    ui_.preview->setAccessibleName(Text(design::Preview.AccessibleName));
    ui_.pictureList->setAccessibleName(Text(design::PictureList.AccessibleName));
    ui_.orderFormLink->AccessibleRole = QAccessible::Link;
    ui_.orderFormLink->OnPress = ui_.orderFormLink->Events.Click;
    ui_.prizeMarquee->setAccessibleName(Text(design::PrizeMarquee.AccessibleName));
    ui_.prizeArea->AccessibleRole = QAccessible::Button;
    ui_.prizeArea->setAccessibleName(Text(design::PrizeArea.AccessibleName));
    ui_.prizeArea->OnPress = Action(&MainWindow::PlayPrizeGame);
}

void MainWindow::DescribePreview() {
    const std::string& onShow = browsing_.PathOnShow();
    const QString shown = onShow.empty() ? Text(design::NotFoundText) : Text(FileNamePart(onShow));
    ui_.preview->setAccessibleDescription(
        QStringLiteral("Bild %1: %2").arg(ui_.counterLabel->Caption(), shown));
}

std::array<TextLabel*, 8> MainWindow::LabelButtons() const {
    return {ui_.infoButton, ui_.firstButton, ui_.lastButton, ui_.previousButton,
            ui_.nextButton, ui_.copyButton,  ui_.exitButton, ui_.printButton};
}

void MainWindow::ShowMainWindow() {
    HandleEvent([this] { StartUp(); });
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    move(screen.x() + (screen.width() - width()) / 2,
         screen.y() + (screen.height() - height()) / 2);
    show();
    activateWindow();
    ui_.pictureList->setFocus();
    connect(windowHandle(), &QWindow::screenChanged, this,
            [this] { HandleEvent([this] { FollowScreenRatio(); }); });
}

void MainWindow::FollowScreenRatio() {
    PictureView& preview = *ui_.preview;
    if (browsing_.PathOnShow().empty() || !preview.HasCanvas() ||
        preview.Canvas().devicePixelRatio() == preview.devicePixelRatioF())
        return;
    LoadPicture(PictureFileAt(browsing_.PathOnShow()));
}

void MainWindow::StartUp() {
    const std::string& folder = browsing_.Folder();
    const PictureFile splash = FindPictureFile(SplashBase(folder));
    const bool showSplash = splash.Exists() && splash_;
    if (showSplash) splash_->LoadPicture(splash);
    const PictureFile background = FindPictureFile(BackgroundBase(folder));
    if (background.Exists()) ui_.background->LoadFromFile(background);
    ui_.orderFormLink->setVisible(FileExists(OrderFormPath(folder)));
    browsing_.FindContent();
    ListEntriesModel& entries = ui_.pictureList->Items;
    entries.Clear();
    const bool prize = browsing_.HasPrize();
    ui_.prizeMarquee->setVisible(prize);
    ui_.prizeArea->setVisible(prize);
    if (prize) {
        ui_.marqueeTimer->start();
        entries.AppendPrizeEntry();
    } else {
        ui_.marqueeTimer->stop();
    }
    entries.AppendNumberedEntries(browsing_.Numbers().PictureCount);
    if (showSplash) splash_->RunModal();
    AdoptStartUpPicture();
    ShowCurrentPicture();
}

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
    startUp_ = nullptr;
}

void MainWindow::GoFirst() { ShowNumberedPicture(browsing_.Go(Browsing::Step::First)); }

void MainWindow::GoPrevious() { ShowNumberedPicture(browsing_.Go(Browsing::Step::Previous)); }

void MainWindow::GoNext() { ShowNumberedPicture(browsing_.Go(Browsing::Step::Next)); }

void MainWindow::GoLast() { ShowNumberedPicture(browsing_.Go(Browsing::Step::Last)); }

void MainWindow::ShowListChoice() {
    if (const auto file = browsing_.ChooseListRow(ui_.pictureList->ItemIndex()))
        ShowNumberedPicture(*file);
    else
        PlayPrizeGame();
}

void MainWindow::ShowCurrentPicture() { ShowNumberedPicture(browsing_.CurrentPicture()); }

void MainWindow::ShowNumberedPicture(const PictureFile& file) {
    // A prepared picture shows at once: no busy cursor for it.
    std::optional<BusyCursor> busy;
    if (!PreparedReady(file)) busy.emplace();
    preparationTimer_->start();
    ui_.captionLabel->SetFontColor(TextWhite);
    ui_.counterLabel->SetCaption(Text(browsing_.Counter()));
    ShowPicture(file);
}

void MainWindow::ShowPicture(const PictureFile& file) {
    const auto load = [this](const PictureFile& shown) { LoadPicture(shown, TakePrepared(shown)); };
    switch (browsing_.Show(file, load)) {
        case Browsing::Outcome::NotFound:
            ui_.captionLabel->SetCaption(Text(design::NotFoundText));
            ui_.captionLabel->SetFontColor(TextRed);
            ui_.preview->ClearPicture();
            break;
        case Browsing::Outcome::Loaded:
            ui_.captionLabel->SetCaption(Text(file.Path));
            break;
        case Browsing::Outcome::AlreadyOnShow:
            break;
    }
    DescribePreview();
}

void MainWindow::LoadPicture(const PictureFile& file, std::optional<PreparedPicture> prepared) {
    ui_.preview->ClearPicture();
    if (prepared && prepared->Loaded && SameVersion(prepared->Source, IdentityOf(file.OnDisk))) {
        ui_.pictureHolder->UsePicture(std::move(*prepared->Loaded));
        return ui_.preview->SetBitmap(std::move(prepared->Canvas));
    }
    ui_.pictureHolder->LoadFromFile(file);
    if (prepared && SameVersion(prepared->Source, ui_.pictureHolder->Picture().Source()))
        return ui_.preview->SetBitmap(std::move(prepared->Canvas));
    QPainter painter(&ui_.preview->Canvas());
    DrawCentred(ui_.pictureHolder->Picture(), painter, ui_.preview->width(), ui_.preview->height());
}

}  // namespace pixaro
