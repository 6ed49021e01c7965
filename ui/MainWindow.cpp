#include "ui/Unit1.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include "assets/Assets.h"
#include "catalogue/FitRect.h"
#include "output/CopyPicture.h"
#include "output/PrintPicture.h"
#include "ui/Accessible.h"
#include "ui/BusyCursor.h"
#include "ui/DefaultErrorDialog.h"
#include "ui/Fonts.h"
#include "ui/Unit2.h"

namespace pixaro {

TForm1* Form1 = nullptr;

namespace {

const QString NotFoundText = QStringLiteral("Bild nicht gefunden!");

QString Text(const std::string& utf8) { return QString::fromStdString(utf8); }

// The built-in background decoded by our own JPEG decoder, at its natural size: drawn for
// twice the pixels on screens of more than one device pixel per window pixel.
QImage BuiltInBackground(qreal devicePixelRatio) {
    const int scale = devicePixelRatio > 1 ? 2 : 1;
    const QByteArray jpeg = BuiltInBackgroundJpeg(scale);
    try {
        const auto graphic = DecodeJpeg(Bytes(jpeg.begin(), jpeg.end()));
        QImage pixels(graphic->Width(), graphic->Height(), QImage::Format_RGB32);
        pixels.fill(Qt::white);
        QPainter painter(&pixels);
        graphic->Draw(painter, pixels.rect());
        painter.end();
        pixels.setDevicePixelRatio(scale);
        return pixels;
    } catch (const std::exception&) {
        // The window stays usable on white should the embedded picture ever be unreadable.
        return {};
    }
}

struct LabelSpec {
    int left, top, width, height;
    const char* caption;
};

}  // namespace

TForm1::TForm1(std::string programFolder)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint),
      Folder(std::move(programFolder)),
      router_(new PointerRouter(this)) {
    setWindowTitle(QStringLiteral("Pixaro"));
    setWindowIcon(ProgramIcon());
    setFixedSize(ClientWidth, ClientHeight);
    QPalette white = palette();
    white.setColor(QPalette::Window, clWhite);
    setPalette(white);
    setAutoFillBackground(true);
    setFont(WindowsFont(QStringLiteral("MS Sans Serif"), 11));
    InstallControlAccessibility();
    CreateControls();
    WireEvents();
    DescribeControls();
    CreateShortcuts();
    if (!Form1) Form1 = this;
}

TForm1::~TForm1() {
    if (Form1 == this) Form1 = nullptr;
}

void TForm1::CreateControls() {
    const QFont buttonFont = WindowsFont(QStringLiteral("Arial"), 24, true);
    const QFont pathFont = WindowsFont(QStringLiteral("Times New Roman"), 15);
    auto makeLabel = [this](const LabelSpec& design, const QFont& font, const QColor& color,
                            Qt::Alignment alignment) {
        auto* label = new TLabel(this);
        label->setGeometry(design.left, design.top, design.width, design.height);
        label->setFont(font);
        label->SetFontColor(color);
        label->Alignment = alignment;
        label->SetCaption(QString::fromUtf8(design.caption));
        return label;
    };
    auto makeButton = [&](const LabelSpec& design) {
        TLabel* button = makeLabel(design, buttonFont, clWhite, Qt::AlignHCenter);
        button->setCursor(Qt::PointingHandCursor);
        return button;
    };

    // Creation order is stacking order: a later control lies above an earlier one.
    Backg = new TImage(this, true);
    Backg->setGeometry(0, 0, ClientWidth, ClientHeight);
    Backg->SetBitmap(BuiltInBackground(Backg->devicePixelRatioF()));
    Beschr = makeLabel({72, 456, 201, 17, "Beschr"}, pathFont, clYellow, Qt::AlignLeft);
    BildNr = makeLabel({8, 456, 49, 17, "BildNr"}, pathFont, clWhite, Qt::AlignRight);
    SBInfo = makeButton({8, 296, 65, 33, "Info"});
    SBFirst = makeButton({16, 256, 57, 33, "<<"});
    SBLast = makeButton({200, 256, 57, 33, ">>"});
    SBPrev = makeButton({80, 256, 57, 33, "<"});
    SBNext = makeButton({136, 256, 57, 33, ">"});
    SBCopy = makeButton({8, 376, 65, 33, "Copy"});
    SBExit = makeButton({8, 416, 65, 33, "Exit"});
    SBPrint = makeButton({8, 336, 65, 33, "Print"});
    Bildorg = new TImage(this, false);
    Bildorg->setGeometry(224, 40, 25, 25);
    Bildorg->hide();
    Bestllg = makeLabel({8, 8, 72, 13, "BESTLLG.TXT"},
                        WindowsFont(QStringLiteral("MS Sans Serif"), 11, false, true), clYellow,
                        Qt::AlignLeft);
    Bestllg->SetAutoSize(true);
    Bestllg->setCursor(Qt::PointingHandCursor);
    Bestllg->hide();
    Gewinn = makeLabel({16, 120, 225, 22, "Für Gewinnspiel hier klicken...     "},
                       WindowsFont(QStringLiteral("Arial"), 19, true), clRed, Qt::AlignLeft);
    Gewinn->hide();
    Label1 = makeLabel(
        {48, 226, 177, 33, "Zum Vergrößern und Verschieben auf das große Bild doppelklicken!"},
        WindowsFont(QStringLiteral("Arial"), 11), clWhite, Qt::AlignHCenter);
    Label1->WordWrap = true;
    Gewinnshape = new TShape(this);
    Gewinnshape->setGeometry(8, 40, 257, 201);
    Gewinnshape->setCursor(Qt::PointingHandCursor);
    Gewinnshape->hide();
    Bild = new TImage(this, false);
    Bild->setGeometry(276, 11, 338, 456);
    Bild->setCursor(Qt::PointingHandCursor);
    Bild->Hint = QStringLiteral("Zum Vergrößern und Verschieben auf dieses Bild doppelklicken!");
    Auswahl = new TListBox(this, 13);
    Auswahl->setGeometry(80, 296, 177, 153);
    Auswahl->setCursor(Qt::PointingHandCursor);
    Auswahl->viewport()->setCursor(Qt::PointingHandCursor);
    router_->AddWindowedChild(Auswahl->viewport());
    setFocusProxy(Auswahl);

    GewinnTimer = new QTimer(this);
    GewinnTimer->setInterval(100);
    printing_ = std::make_unique<PicturePrinting>();
}

void TForm1::WireEvents() {
    SBFirst->Events.OnClick = Handler(&TForm1::SBFirstClick);
    SBLast->Events.OnClick = Handler(&TForm1::SBLastClick);
    SBPrev->Events.OnClick = Handler(&TForm1::SBPrevClick);
    SBNext->Events.OnClick = Handler(&TForm1::SBNextClick);
    SBCopy->Events.OnClick = Handler(&TForm1::SBCopyClick);
    SBPrint->Events.OnClick = Handler(&TForm1::SBPrintClick);
    Auswahl->OnClick = Handler(&TForm1::AuswahlClick);
    SBInfo->Events.OnClick = Handler(&TForm1::SBInfoClick);
    SBExit->Events.OnClick = Handler(&TForm1::SBExitClick);
    for (TLabel* button : LabelButtons()) {
        button->Events.OnMouseMove = Handler(&TForm1::SBFirstMouseMove);
        button->Events.OnMouseDown = Handler(&TForm1::SBFirstMouseDown);
    }
    const std::array<TGraphicControl*, 4> resetGroup{Backg, Beschr, BildNr, Gewinnshape};
    for (TGraphicControl* control : resetGroup)
        control->Events.OnMouseMove = Handler(&TForm1::BackgMouseMove);
    Gewinnshape->Events.OnMouseUp = Handler(&TForm1::GewinnshapeMouseUp);
    Bestllg->Events.OnClick = Handler(&TForm1::BestllgClick);
    Bild->Events.OnDblClick = Handler(&TForm1::BildDblClick);
    Bild->Events.OnMouseDown = Handler(&TForm1::BildMouseDown);
    Bild->Events.OnMouseMove = Handler(&TForm1::BildMouseMove);
    Bild->Events.OnMouseUp = Handler(&TForm1::BildMouseUp);
    connect(GewinnTimer, &QTimer::timeout, this, [this] { GewinnTimerTimer(GewinnTimer); });
}

void TForm1::DescribeControls() {
    const std::array<std::pair<TLabel*, const char*>, 8> buttons{{
        {SBFirst, "Erstes Bild"},
        {SBPrev, "Vorheriges Bild"},
        {SBNext, "Nächstes Bild"},
        {SBLast, "Letztes Bild"},
        {SBInfo, "Info"},
        {SBPrint, "Drucken"},
        {SBCopy, "Kopieren"},
        {SBExit, "Beenden"},
    }};
    for (const auto& [button, name] : buttons) {
        button->AccessibleRole = QAccessible::Button;
        button->setAccessibleName(QString::fromUtf8(name));
        button->OnPress = button->Events.OnClick;
    }
    Bild->AccessibleRole = QAccessible::Graphic;
    Bild->setAccessibleName(QStringLiteral("Bildvorschau"));
    Auswahl->setAccessibleName(QStringLiteral("Bildauswahl"));
    Bestllg->AccessibleRole = QAccessible::Link;
    Bestllg->OnPress = Bestllg->Events.OnClick;
    // The marquee's caption turns every tick; its name stays put.
    Gewinn->setAccessibleName(QString::fromUtf8("Für Gewinnspiel hier klicken..."));
    Gewinnshape->AccessibleRole = QAccessible::Button;
    Gewinnshape->setAccessibleName(QStringLiteral("Gewinnspiel"));
    Gewinnshape->OnPress = [this](QObject* Sender) {
        GewinnshapeMouseUp(Sender, Qt::LeftButton, {Qt::NoButton, Qt::NoModifier}, 2, 2);
    };
}

void TForm1::DescribePreview() {
    const QString shown =
        CurrentFile.empty() ? NotFoundText : Text(std::string(FileNamePart(CurrentFile)));
    Bild->setAccessibleDescription(QStringLiteral("Bild %1: %2").arg(BildNr->Caption(), shown));
}

std::array<TLabel*, 8> TForm1::LabelButtons() const {
    return {SBInfo, SBFirst, SBLast, SBPrev, SBNext, SBCopy, SBExit, SBPrint};
}

void TForm1::ShowMainWindow() {
    HandleEvent([this] { FormShow(this); });
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    move(screen.x() + (screen.width() - width()) / 2,
         screen.y() + (screen.height() - height()) / 2);
    show();
    activateWindow();
    Auswahl->setFocus();
    connect(windowHandle(), &QWindow::screenChanged, this,
            [this] { HandleEvent([this] { FollowScreenRatio(); }); });
}

void TForm1::FollowScreenRatio() {
    if (CurrentFile.empty() || !Bild->HasCanvas() ||
        Bild->Canvas().devicePixelRatio() == Bild->devicePixelRatioF())
        return;
    LadeBild(PictureFileAt(CurrentFile));
}

void TForm1::FormShow(QObject*) {
    const PictureFile splash = FindPictureFile(SplashBase(Folder));
    bool splashPresent = false;
    if (splash.Exists()) {
        Form2->Backgr->LoadFromFile(splash);
        splashPresent = true;
    }
    const PictureFile background = FindPictureFile(BackgroundBase(Folder));
    if (background.Exists()) Backg->LoadFromFile(background);
    Bestllg->setVisible(FileExists(OrderFormPath(Folder)));
    PrizeFile = FindPictureFile(PrizeBase(Folder)).Path;
    Auswahl->Items.Clear();
    if (!PrizeFile.empty()) {
        Gewinn->show();
        GewinnTimer->start();
        Gewinnshape->show();
        Auswahl->Items.AppendPrizeEntry();
    } else {
        Gewinn->hide();
        GewinnTimer->stop();
        Gewinnshape->hide();
    }
    Numbers.PictureCount = CountPictures(Folder);
    Numbers.CurrentNumber = 1;
    Auswahl->Items.AppendNumberedEntries(Numbers.PictureCount);
    if (splashPresent) Form2->ShowModal();
    ZeigBild();
}

void TForm1::SBFirstClick(QObject*) {
    Numbers.GoFirst();
    ZeigBild();
}

void TForm1::SBLastClick(QObject*) {
    Numbers.GoLast();
    ZeigBild();
}

void TForm1::SBPrevClick(QObject*) {
    Numbers.GoPrevious();
    ZeigBild();
}

void TForm1::SBNextClick(QObject*) {
    Numbers.GoNext();
    ZeigBild();
}

void TForm1::ZeigBild() {
    const BusyCursor busy;
    const PictureFile file = FindPictureFile(PictureBase(Folder, Numbers.CurrentNumber));
    Beschr->SetFontColor(clWhite);
    BildNr->SetCaption(Text(CounterText(Numbers.CurrentNumber, Numbers.PictureCount)));
    ShowPictureFile(file);
}

void TForm1::LadeBild(const PictureFile& file) {
    Bild->ClearPicture();
    Bildorg->LoadFromFile(file);
    QPainter painter(&Bild->Canvas());
    DrawCentred(Bildorg->Picture(), painter, Bild->width(), Bild->height());
}

void TForm1::AuswahlClick(QObject*) {
    Numbers.NumberForListIndex(Auswahl->ItemIndex(), !PrizeFile.empty());
    if (Numbers.CurrentNumber != 0)
        ZeigBild();
    else
        GewinnshapeMouseUp(this, Qt::LeftButton, {Qt::LeftButton, Qt::NoModifier}, 2, 2);
}

void TForm1::ShowPictureFile(const PictureFile& file) {
    if (!file.Exists()) {
        Beschr->SetCaption(NotFoundText);
        Beschr->SetFontColor(clRed);
        CurrentFile.clear();
        Bild->ClearPicture();
    } else if (file.Path != CurrentFile) {
        LadeBild(file);
        Beschr->SetCaption(Text(file.Path));
        CurrentFile = file.Path;
    }
    DescribePreview();
}

}  // namespace pixaro
