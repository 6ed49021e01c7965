// Full screen and the slide show in the real window on a 1920 x 1080 screen (at the pixel ratio
// the test runs with): each key's step, the fit to the screen, the caption, what a screen reader
// hears, the show's ticks and what stops it, a failed picture, the slide-show file and the
// screen saver's hold through a stand-in for the desktop's service on the session bus.
#include <QDBusConnection>
#include <QThread>
#include <mutex>

#include "UiFixture.h"
#include "catalogue/FitRect.h"
#include "ui/DefaultErrorDialog.h"
#include "ui/FullScreenView.h"

using namespace pixaro;
using namespace pixaro::test;

namespace {

const QColor Colours[] = {Qt::red, Qt::blue, Qt::green, Qt::yellow};
constexpr int PictureCount = 4;

void FourPictures(const ContentFolder& content) {
    for (int n = 1; n <= PictureCount; ++n)
        content.Picture(QStringLiteral("Bilder/%1.BMP").arg(n), {40, 30}, Colours[n - 1]);
}

// A key as the table names it, pressed where the focus is.
void Key(const QString& portable) {
    const QKeyCombination key = QKeySequence::fromString(portable, QKeySequence::PortableText)[0];
    QWidget* target = QApplication::focusWidget();
    QTest::keyClick(target ? target : QApplication::activeWindow(), key.key(),
                    key.keyboardModifiers());
}

// The slide show's clock turned by hand.
struct HandClock : SlideShow::Clock {
    void Start(std::chrono::milliseconds interval) override { running = interval; }
    void Stop() override { running.reset(); }
    std::optional<std::chrono::milliseconds> running;
};

// The desktop's screen-saver service as the program calls it, on a bus connection of its own
// served by a thread of its own, since the program waits for its answer.
class ScreenSaverService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

  public:
    ScreenSaverService() {
        moveToThread(&thread_);
        thread_.start();
        bus_ = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, "screen saver"));
        registered_ = bus_->registerObject("/org/freedesktop/ScreenSaver", this,
                                           QDBusConnection::ExportAllSlots) &&
                      bus_->registerService("org.freedesktop.ScreenSaver");
    }
    ~ScreenSaverService() override {
        bus_->unregisterService("org.freedesktop.ScreenSaver");
        bus_->unregisterObject("/org/freedesktop/ScreenSaver");
        thread_.quit();
        thread_.wait();
        bus_.reset();
        QDBusConnection::disconnectFromBus("screen saver");
    }
    bool Registered() const { return registered_; }
    QStringList Calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }

  public slots:
    uint Inhibit(const QString& application, const QString& reason) {
        std::lock_guard lock(mutex_);
        calls_ << "Inhibit " + application + " " + reason;
        return 41;
    }
    void UnInhibit(uint cookie) {
        std::lock_guard lock(mutex_);
        calls_ << "UnInhibit " + QString::number(cookie);
    }

  private:
    QThread thread_;
    std::unique_ptr<QDBusConnection> bus_;
    bool registered_ = false;
    mutable std::mutex mutex_;
    QStringList calls_;
};

// A started window with four pictures, on picture 2, whose slide show runs on a hand clock.
struct FullScreenFixture {
    explicit FullScreenFixture(const ContentFolder& content)
        : started(content), form(started.form) {
        auto hand = std::make_unique<HandClock>();
        clock = hand.get();
        View().Slides().UseClock(std::move(hand));
        QVERIFY(QTest::qWaitForWindowActive(&form));
        Press(form, ">");
    }
    FullScreenView& View() { return form.FullScreen(); }
    // Full screen, active and with the focus, as the desktop gives it.
    void Enter() {
        Key("F11");
        QVERIFY(QTest::qWaitForWindowActive(&View()));
    }
    QString Counter() { return form.Parts().counterLabel->Caption(); }
    void Tick() {
        QVERIFY(clock->running);
        clock->OnTick();
    }
    StartedWindow started;
    MainWindow& form;
    HandClock* clock = nullptr;
};

}  // namespace

class FullScreenTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        QCOMPARE(QGuiApplication::primaryScreen()->size() *
                     QGuiApplication::primaryScreen()->devicePixelRatio(),
                 QSize(1920, 1080));
    }

    // From picture 2 of 4: where each key leads, and whether full screen is still on.
    void keys_data() {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<int>("number");
        QTest::addColumn<bool>("fullScreen");
        QTest::newRow("F11") << QStringList{"F11"} << 2 << true;
        QTest::newRow("Right") << QStringList{"F11", "Right"} << 3 << true;
        QTest::newRow("PgDown") << QStringList{"F11", "PgDown"} << 3 << true;
        QTest::newRow("Left") << QStringList{"F11", "Left"} << 1 << true;
        QTest::newRow("PgUp") << QStringList{"F11", "PgUp"} << 1 << true;
        QTest::newRow("End") << QStringList{"F11", "End"} << 4 << true;
        QTest::newRow("Home") << QStringList{"F11", "End", "Home"} << 1 << true;
        QTest::newRow("Right at the last") << QStringList{"F11", "End", "Right"} << 4 << true;
        QTest::newRow("Escape") << QStringList{"F11", "Right", "Escape"} << 3 << false;
        QTest::newRow("F11 again") << QStringList{"F11", "Left", "F11"} << 1 << false;
        QTest::newRow("Space") << QStringList{"Space"} << 2 << true;
    }
    void keys() {
        QFETCH(QStringList, keys);
        QFETCH(int, number);
        QFETCH(bool, fullScreen);
        ContentFolder content;
        FourPictures(content);
        FullScreenFixture shown(content);
        for (const QString& key : keys) {
            Key(key);
            QWidget* shownWindow =
                shown.View().Active() ? static_cast<QWidget*>(&shown.View()) : &shown.form;
            QVERIFY(QTest::qWaitForWindowActive(shownWindow));
        }
        const QString counter = QStringLiteral("%1 / %2").arg(number).arg(PictureCount);
        QCOMPARE(shown.View().Active(), fullScreen);
        QCOMPARE(shown.Counter(), counter);
        if (!fullScreen) {
            QVERIFY(Preview(shown.form).pixelColor(169, 228) == Colours[number - 1]);
            return;
        }
        QCOMPARE(shown.View().Caption(), counter + QStringLiteral("\n%1.BMP").arg(number));
        QCOMPARE(shown.View().accessibleName(),
                 QStringLiteral("Bild %1 von %2: %1.BMP").arg(number).arg(PictureCount));
    }

    // The picture covers the screen's height in device pixels, centred on black, drawn for the
    // screen rather than stretched from the preview.
    void fillsTheScreen() {
        ContentFolder content;
        FourPictures(content);
        FullScreenFixture shown(content);
        shown.Enter();
        FullScreenView& view = shown.View();
        QCOMPARE(view.geometry(), QGuiApplication::primaryScreen()->geometry());
        const QImage drawn = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(drawn.size(), QSize(1920, 1080));
        const FitRectangle fit = FitRect(40, 30, 1920, 1080, Placement::Centred);
        const QRect fitted(fit.Left, fit.Top, fit.Right - fit.Left, fit.Bottom - fit.Top);
        QCOMPARE(fitted, QRect(240, 0, 1440, 1080));
        // The caption's band at the bottom aside.
        QVERIFY(AllPixels(drawn, fitted.adjusted(1, 1, -1, -200), Colours[1]));
        QVERIFY(AllPixels(drawn, QRect(0, 0, fitted.left() - 1, 880), Qt::black));
        QVERIFY(AllPixels(drawn, QRect(fitted.right() + 1, 0, 1920 - fitted.right() - 1, 1080),
                          Qt::black));
    }

    // The counter and the name fade after a step, and come back with the next.
    void captionFades() {
        ContentFolder content;
        FourPictures(content);
        FullScreenFixture shown(content);
        shown.Enter();
        QVERIFY(!shown.View().Caption().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(shown.View().Caption().isEmpty(), 10000);
        Key("Right");
        QCOMPARE(shown.View().Caption(), QStringLiteral("3 / 4\n3.BMP"));
    }

    // A click on the left or right third pages; the middle does nothing.
    void clicksPage() {
        ContentFolder content;
        FourPictures(content);
        FullScreenFixture shown(content);
        shown.Enter();
        FullScreenView& view = shown.View();
        const int width = view.width();
        Click(&view, {width - 10, 500});
        QCOMPARE(shown.Counter(), QStringLiteral("3 / 4"));
        Click(&view, {width / 2, 500});
        QCOMPARE(shown.Counter(), QStringLiteral("3 / 4"));
        Click(&view, {10, 500});
        Click(&view, {10, 500});
        QCOMPARE(shown.Counter(), QStringLiteral("1 / 4"));
    }

    // The show's ticks go on round the catalogue; + and - change the length and show it;
    // whatever else is pressed or clicked stops the show and stays on the picture; the keys
    // that leave full screen leave it too.
    void slideShowStops_data() {
        QTest::addColumn<QString>("stop");  // a key, or "click" or "wheel"
        QTest::addColumn<bool>("fullScreen");
        QTest::newRow("Space") << "Space" << true;
        QTest::newRow("Right") << "Right" << true;
        QTest::newRow("Escape") << "Escape" << false;
        QTest::newRow("a letter") << "A" << true;
        QTest::newRow("click") << "click" << true;
        QTest::newRow("wheel") << "wheel" << true;
        QTest::newRow("F11") << "F11" << false;
    }
    void slideShowStops() {
        QFETCH(QString, stop);
        QFETCH(bool, fullScreen);
        ContentFolder content;
        FourPictures(content);
        FullScreenFixture shown(content);
        Key("Space");
        QVERIFY(QTest::qWaitForWindowActive(&shown.View()));
        QCOMPARE(shown.clock->running, std::optional(std::chrono::milliseconds(5000)));
        for (const int number : {3, 4, 1}) {
            shown.Tick();
            QCOMPARE(shown.Counter(), QStringLiteral("%1 / 4").arg(number));
        }
        Key("+");
        QCOMPARE(shown.clock->running, std::optional(std::chrono::milliseconds(6000)));
        QCOMPARE(shown.View().Caption(), QStringLiteral("Diashow: 6 s"));
        Key("-");
        Key("-");
        QCOMPARE(shown.clock->running, std::optional(std::chrono::milliseconds(4000)));

        FullScreenView& view = shown.View();
        if (stop == "click") {
            Click(&view, {view.width() - 10, 500});
        } else if (stop == "wheel") {
            QWheelEvent turn(QPointF(500, 500), view.mapToGlobal(QPointF(500, 500)), {}, {0, -120},
                             Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(&view, &turn);
        } else {
            Key(stop);
        }
        QVERIFY(!view.Slides().Running());
        QVERIFY(!shown.clock->running);
        QCOMPARE(view.Active(), fullScreen);
        QCOMPARE(shown.Counter(), QStringLiteral("1 / 4"));
    }

    // A picture that fails during the show: the error box, the window back on that number.
    void failedPictureLeaves() {
        ContentFolder content;
        FourPictures(content);
        content.Remove("Bilder/3.BMP");
        content.Bytes("Bilder/3.BMP", "BM xx");
        FullScreenFixture shown(content);
        Key("Space");
        shown.Tick();
        QCOMPARE(shown.started.dialogs.Boxes.size(), std::size_t{1});
        QCOMPARE(shown.started.dialogs.Boxes.front().Text,
                 DefaultErrorText(LoadError(content.StdPath("Bilder/3.BMP"))));
        QVERIFY(!shown.View().Active());
        QVERIFY(!shown.View().Slides().Running());
        QCOMPARE(shown.Counter(), QStringLiteral("3 / 4"));
    }

    // A folder with a slide-show file starts as a show at its length.
    void slideShowFileStartsTheShow_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("seconds");
        QTest::newRow("7 s") << QByteArray("7\r\n") << 7;
        QTest::newRow("a bad value") << QByteArray("sieben") << 5;
    }
    void slideShowFileStartsTheShow() {
        QFETCH(QByteArray, text);
        QFETCH(int, seconds);
        ContentFolder content;
        FourPictures(content);
        content.Bytes("Diashow.txt", text);
        StartedWindow started(content);
        FullScreenView& view = started.form.FullScreen();
        QVERIFY(view.Active());
        QVERIFY(view.Slides().Running());
        QCOMPARE(view.Slides().Seconds(), seconds);
        QCOMPARE(started.form.Parts().counterLabel->Caption(), QStringLiteral("1 / 4"));
    }

    // The show holds the screen saver off through the desktop's service, and lets go when it
    // stops; without the service it runs as well.
    void screenSaverHeldOff() {
        if (!QDBusConnection::sessionBus().isConnected()) QSKIP("no session bus");
        ContentFolder content;
        FourPictures(content);
        {
            FullScreenFixture shown(content);
            Key("Space");
            QVERIFY(QTest::qWaitForWindowActive(&shown.View()));
            QVERIFY(shown.View().Slides().Running());
            QVERIFY(!shown.View().ScreenSaver().Held());
            Key("Space");
        }
        ScreenSaverService service;
        QVERIFY(service.Registered());
        FullScreenFixture shown(content);
        Key("Space");
        QVERIFY(QTest::qWaitForWindowActive(&shown.View()));
        QVERIFY(shown.View().ScreenSaver().Held());
        QCOMPARE(service.Calls(), QStringList{"Inhibit Pixaro Diashow"});
        Key("Space");
        QVERIFY(!shown.View().ScreenSaver().Held());
        QTRY_COMPARE(service.Calls(), QStringList({"Inhibit Pixaro Diashow", "UnInhibit 41"}));
    }
};

QTEST_MAIN(FullScreenTest)
#include "test_fullscreen.moc"
