/*
 * Draws the session's current picture on a borderless black window of its own and turns keys,
 * clicks, wheel turns and slide-show ticks into session steps. A step does not draw anything
 * itself: Run asks the session to move, the session's view change comes back through the main
 * window to ShowView, and paintEvent draws what ShowView kept. Being visible is what counts as
 * being in full screen, so Enter and Leave both test it first. Session steps pass through
 * StepOrLeave, which closes the view before an error goes on to the caller.
 */
#include "ui/FullScreenView.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include "catalogue/WindowDesign.h"
#include "session/ViewerSession.h"
#include "ui/Controls.h"
#include "ui/DefaultErrorDialog.h"

namespace pixaro {

// Without a parent widget this is a top-level window that can cover a screen, and the main window
// is held only by reference, so it must outlive this one. The shortcuts need no availability test
// here, hence the constant true.
FullScreenView::FullScreenView(ViewerSession& session, QWidget& window)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint),
      session_(session),
      window_(window),
      show_(session),
      keys_(
          *this, KeyboardShortcuts::Keys::OfFullScreen, [](Command) { return true; },
          [this](Command command) { Run(command); }) {
    setWindowTitle(Utf8Text(design::WindowTitle));
    setCursor(Qt::BlankCursor);
    setFocusPolicy(Qt::StrongFocus);
    // The inner call leaves full screen when a tick's step fails; the outer one then receives the
    // error, which would otherwise escape into the timer's event handling.
    show_.OnTick = [this] { HandleEvent([this] { StepOrLeave([this] { show_.Step(); }); }); };
    captionTimer_.setSingleShot(true);
    captionTimer_.setInterval(design::FullScreenCaptionMs);
    // The caption stays at full strength for the timer's length, and only then does the fade run
    // from 1 to 0.
    connect(&captionTimer_, &QTimer::timeout, this, [this] { captionFade_.start(); });
    captionFade_.setStartValue(1.0);
    captionFade_.setEndValue(0.0);
    captionFade_.setDuration(design::FullScreenFadeMs);
    connect(&captionFade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        captionOpacity_ = value.toReal();
        update();
    });
}

void FullScreenView::Enter() {
    // A second call must change nothing: StartSlideShow calls this even when the view is already
    // up.
    if (Active()) return;
    QScreen* screen = window_.screen();
    // Placed on the main window's screen before it is shown, so that full screen covers that
    // screen and not another one.
    setGeometry(screen->geometry());
    showFullScreen();
    // The view has to be visible by now, because Leave does nothing for a hidden one and a failed
    // drawing would leave a black screen standing. On failure the lines below are skipped.
    StepOrLeave(
        [&] { session_.ShowFullScreen(screen->geometry().size(), screen->devicePixelRatio()); });
    activateWindow();
    setFocus();
}

void FullScreenView::Leave() {
    if (!Active()) return;
    // Called whether or not a show runs, so no tick can step the session after the view is gone
    // and the screen saver is released.
    StopSlideShow();
    hide();
    window_.activateWindow();
    // Comes last, when this view is already hidden, so the window is back even if drawing the
    // fitted picture fails.
    session_.ShowFitted();
}

void FullScreenView::ToggleSlideShow() {
    if (show_.Running()) return StopSlideShow();
    // Starts again at the length the show already has, including any change made by the longer and
    // shorter keys.
    StartSlideShow(show_.Seconds());
}

void FullScreenView::StartSlideShow(int seconds) {
    show_.SetSeconds(seconds);
    // Entering comes before starting: if it throws, neither the show nor the hold on the screen
    // saver begins.
    Enter();
    show_.Start();
    screenSaver_.Hold();
}

void FullScreenView::StopSlideShow() {
    show_.Stop();
    screenSaver_.Release();
}

template <class Step>
void FullScreenView::StepOrLeave(Step&& step) {
    // The bare throw passes on the same exception with its own type, so callers can still tell
    // errors apart after full screen has ended.
    try {
        std::forward<Step>(step)();
    } catch (...) {
        Leave();
        throw;
    }
}

void FullScreenView::Run(Command command) {
    switch (command) {
        case Command::FullScreenFirst:
            return StepOrLeave([this] { session_.Go(Browsing::Step::First); });
        case Command::FullScreenPrevious:
            return StepOrLeave([this] { session_.Go(Browsing::Step::Previous); });
        case Command::FullScreenNext:
            return StepOrLeave([this] { session_.Go(Browsing::Step::Next); });
        case Command::FullScreenLast:
            return StepOrLeave([this] { session_.Go(Browsing::Step::Last); });
        case Command::FullScreen:
        case Command::LeaveFullScreen:
            // The key that enters full screen also leaves it, since both commands end here.
            return Leave();
        case Command::SlideShow:
            return ToggleSlideShow();
        case Command::LongerSlides:
            show_.Longer();
            // The new length is read back from the show after the change, so the caption states
            // what is really in force.
            return ShowCaption(Utf8Text(design::SlideLengthText).arg(show_.Seconds()));
        case Command::ShorterSlides:
            show_.Shorter();
            return ShowCaption(Utf8Text(design::SlideLengthText).arg(show_.Seconds()));
        default:
            // Rows that work everywhere are bound in this window too; one without a case above is
            // ignored.
            return;
    }
}

void FullScreenView::ShowView(const SessionView& view) {
    surface_ = view.Surface;
    notFound_ = view.NotFound;
    const QString counter = Utf8Text(view.Counter);
    // When the file was not found the caption is the counter alone, as paintEvent puts the
    // not-found text in the middle of the screen.
    ShowCaption(notFound_ ? counter : counter + QLatin1Char('\n') + Utf8Text(view.ShownName()));
    Announce(view);
    update();
}

// Said as a screen reader says a changed name: the number, the count and the name.
void FullScreenView::Announce(const SessionView& view) {
    const Numbering& numbers = session_.Numbers();
    // The name is filled in last, so a "%1" within a file name is not taken for a place marker by
    // a later arg call.
    setAccessibleName(Utf8Text(design::FullScreenAnnouncement)
                          .arg(numbers.CurrentNumber)
                          .arg(numbers.PictureCount)
                          .arg(Utf8Text(view.ShownName())));
    QAccessibleEvent changed(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
}

void FullScreenView::ShowCaption(const QString& caption) {
    caption_ = caption;
    // Stopped before the opacity is set, or a running fade would go on and overwrite the 1.
    // Starting the timer again restarts its full wait, so quick steps keep the caption up.
    captionFade_.stop();
    captionOpacity_ = 1;
    captionTimer_.start();
    update();
}

void FullScreenView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    // The surface is drawn at the corner without scaling; the session was given the screen's size
    // and pixel ratio in Enter and has fitted it already.
    if (!surface_.isNull()) painter.drawImage(QPoint(0, 0), surface_);
    if (notFound_) {
        painter.setPen(TextRed);
        painter.drawText(rect(), Qt::AlignCenter, Utf8Text(design::NotFoundText));
    }
    if (captionOpacity_ <= 0) return;
    // Set only after the picture and the not-found text are drawn, so the fade touches the caption
    // alone.
    painter.setOpacity(captionOpacity_);
    // Keeps the text 24 pixels off each edge: on a 1920 x 1080 view the band is 1872 x 1032. The
    // black copy, one pixel right and down, goes first as a shadow that keeps the white text
    // readable on bright pictures.
    const QRect band = rect().adjusted(24, 24, -24, -24);
    painter.setPen(Qt::black);
    painter.drawText(band.translated(1, 1), Qt::AlignLeft | Qt::AlignBottom, caption_);
    painter.setPen(Qt::white);
    painter.drawText(band, Qt::AlignLeft | Qt::AlignBottom, caption_);
}

// Modifiers are part of the comparison, so Ctrl with a key does not match a row that names the key
// alone. Empty names are unused places in a row and are skipped.
bool FullScreenView::KeyOf(const QKeyEvent& key, std::initializer_list<Command> commands) {
    const QKeySequence pressed(key.keyCombination());
    for (const Command command : commands)
        for (std::string_view name : DesignOf(command).Keys)
            if (!name.empty() &&
                QKeySequence::fromString(QString::fromLatin1(name.data(), name.size()),
                                         QKeySequence::PortableText) == pressed)
                return true;
    return false;
}

// While the show runs, a key other than its own stops it and stays on the picture: the key is
// taken before its shortcut would run. The keys that leave full screen still leave it.
bool FullScreenView::event(QEvent* event) {
    // Qt sends this event before it looks for a shortcut. Accepting it makes the key an ordinary
    // key press, so its shortcut does not run; passing it to QWidget lets the shortcut go ahead.
    if (event->type() == QEvent::ShortcutOverride && show_.Running()) {
        const auto& key = static_cast<const QKeyEvent&>(*event);
        if (!KeyOf(key, {Command::SlideShow, Command::LongerSlides, Command::ShorterSlides})) {
            StopSlideShow();
            if (KeyOf(key, {Command::FullScreen, Command::LeaveFullScreen}))
                return QWidget::event(event);
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

// A click on the screen's left third goes back, on its right third on; during the show any
// click stops it.
void FullScreenView::mousePressEvent(QMouseEvent* event) {
    if (show_.Running()) return StopSlideShow();
    // With a width of 1000 a third is 333: x below 333 goes back, x from 667 goes on, and a click
    // between them does nothing.
    const int third = width() / 3;
    if (event->position().x() < third)
        HandleEvent([this] { Run(Command::FullScreenPrevious); });
    else if (event->position().x() >= width() - third)
        HandleEvent([this] { Run(Command::FullScreenNext); });
}

void FullScreenView::wheelEvent(QWheelEvent* event) {
    if (show_.Running()) return StopSlideShow();
    // One step a notch; a touchpad's small turns add up to one.
    wheelTurn_ += event->angleDelta().y();
    // Turns of 50, 50 and 50 add up to 150, which gives one step back and keeps 30 for the next
    // event. A single event of -360 gives three steps on. The notch is taken off before the step
    // runs, so the loop ends even when a step fails.
    constexpr int Notch = 120;
    while (wheelTurn_ >= Notch) {
        wheelTurn_ -= Notch;
        HandleEvent([this] { Run(Command::FullScreenPrevious); });
    }
    while (wheelTurn_ <= -Notch) {
        wheelTurn_ += Notch;
        HandleEvent([this] { Run(Command::FullScreenNext); });
    }
}

}  // namespace pixaro
