// The viewer's session without a window: what it shows after each step, the failed-load rule,
// the prize game, the natural size and the pictures drawn ahead.
#include <sys/stat.h>
#include <QtTest>
#include <vector>

#include "base/Error.h"
#include "catalogue/WindowDesign.h"
#include "harness/ContentFixture.h"
#include "session/SlideShow.h"
#include "session/ViewerSession.h"

using namespace pixaro;
using namespace pixaro::test;

namespace {

// A session over a content folder that records every view it publishes and every text it
// opens.
struct RecordedSession {
    explicit RecordedSession(const ContentFolder& content)
        : session(content.Folder(), [this](const std::string& path) { opened.push_back(path); }) {
        session.OnViewChanged = [this](const SessionView& view) { views.push_back(view); };
        session.FindContent();
    }
    // The step's error message; empty when it succeeded.
    template <class Step>
    QString Fails(Step&& step) {
        try {
            step();
        } catch (const Error& error) {
            return QString::fromUtf8(error.what());
        }
        return {};
    }
    // Within the JPEG's rounding of a plain colour.
    bool MiddleIs(QColor colour) const {
        const QColor middle = Middle();
        return qAbs(middle.red() - colour.red()) <= 2 &&
               qAbs(middle.green() - colour.green()) <= 2 &&
               qAbs(middle.blue() - colour.blue()) <= 2;
    }
    QColor Middle() const {
        const QImage& surface = session.View().Surface;
        return surface.pixelColor(surface.width() / 2, surface.height() / 2);
    }
    ViewerSession session;
    std::vector<SessionView> views;
    std::vector<std::string> opened;
};

void Numbered(const ContentFolder& content, int count, QColor colour = Qt::red) {
    for (int n = 1; n <= count; ++n)
        content.Picture(QStringLiteral("Bilder/%1.BMP").arg(n), {40, 30}, colour);
}

// The slide show's clock turned by hand: the test says when the interval has passed.
struct HandClock : SlideShow::Clock {
    void Start(std::chrono::milliseconds interval) override { running = interval; }
    void Stop() override { running.reset(); }
    void Tick() {
        QVERIFY(running);
        OnTick();
    }
    std::optional<std::chrono::milliseconds> running;
};

HandClock& TurnedByHand(SlideShow& show) {
    auto clock = std::make_unique<HandClock>();
    HandClock& hand = *clock;
    show.UseClock(std::move(clock));
    return hand;
}

}  // namespace

class SessionTest : public QObject {
    Q_OBJECT

  private slots:
    // Each step tells the view once, with the counter, the caption and the drawn surface.
    void stepsPublishWhatIsOnShow() {
        ContentFolder content;
        Numbered(content, 3);
        RecordedSession recorded(content);
        ViewerSession& session = recorded.session;
        QCOMPARE(session.View().Counter, std::string(design::CounterLabel.Caption));
        session.ShowFirstPicture();
        session.Go(Browsing::Step::Next);
        session.Go(Browsing::Step::Last);
        QCOMPARE(recorded.views.size(), std::size_t{3});
        QCOMPARE(recorded.views[1].Counter, std::string("2 / 3"));
        QCOMPARE(recorded.views[1].Caption, content.StdPath("Bilder/2.BMP"));
        const SessionView& last = recorded.views.back();
        QCOMPARE(last.Counter, std::string("3 / 3"));
        QVERIFY(!last.NotFound);
        QCOMPARE(last.Surface.deviceIndependentSize().toSize(),
                 QSize(design::PreviewBoxWidth, design::PreviewBoxHeight));
        QCOMPARE(recorded.Middle(), QColor(Qt::red));
        QCOMPARE(session.PathOnShow(), content.StdPath("Bilder/3.BMP"));
        QCOMPARE(session.PictureOnShow().Width(), 40);
    }

    // A missing picture is no error: the not-found caption, an empty preview, nothing to print.
    void missingPictureShowsNotFound() {
        ContentFolder content;
        Numbered(content, 2);
        RecordedSession recorded(content);
        recorded.session.ShowFirstPicture();
        content.Remove("Bilder/2.BMP");
        recorded.session.Go(Browsing::Step::Next);
        const SessionView& view = recorded.session.View();
        QCOMPARE(view.Caption, std::string(design::NotFoundText));
        QVERIFY(view.NotFound);
        QVERIFY(view.Surface.isNull());
        QVERIFY(recorded.session.PathOnShow().empty());
        QVERIFY(recorded.session.PictureOnShow().Empty());
    }

    // A picture that fails to load or to draw: its message, the counter moved on, the caption
    // of what showed before, nothing on show; the same number shows once the file is mended.
    void failedLoad_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("bytes");  // empty: a named pipe
        QTest::newRow("not a regular file") << "Bilder/2.BMP" << QByteArray();
        QTest::newRow("damaged bitmap") << "Bilder/2.BMP" << QByteArray("BM xx");
        QTest::newRow("damaged JPEG header") << "Bilder/2.JPG" << QByteArray("\xFF\xD8\xFF\x00", 4);
        QTest::newRow("JPEG damaged after its header")
            << "Bilder/2.JPG" << JpegDamagedAfterHeader();
    }
    void failedLoad() {
        QFETCH(QString, file);
        QFETCH(QByteArray, bytes);
        ContentFolder content;
        content.Picture("Bilder/1.BMP", {40, 30}, Qt::red);
        if (bytes.isEmpty())
            QCOMPARE(mkfifo(content.StdPath(file).c_str(), 0600), 0);
        else
            content.Bytes(file, bytes);
        RecordedSession recorded(content);
        ViewerSession& session = recorded.session;
        session.ShowFirstPicture();
        const QString expected = LoadError(content.StdPath(file));
        QVERIFY(!expected.isEmpty());
        QCOMPARE(recorded.Fails([&] { session.Go(Browsing::Step::Next); }), expected);
        const SessionView& view = session.View();
        QCOMPARE(recorded.views.size(), std::size_t{2});
        QCOMPARE(view.Counter, std::string("2 / 2"));
        QCOMPARE(view.Caption, content.StdPath("Bilder/1.BMP"));
        QVERIFY(!view.NotFound);
        QVERIFY(view.Surface.isNull());
        QVERIFY(session.PathOnShow().empty());
        QVERIFY(session.PictureOnShow().Empty());

        content.Remove(file);
        content.Picture(file, {40, 30}, Qt::blue);
        QCOMPARE(recorded.Fails([&] { session.ShowCurrentPicture(); }), QString());
        QCOMPARE(session.PathOnShow(), content.StdPath(file));
        QVERIFY(recorded.MiddleIs(Qt::blue));
    }

    // The prize game opens the prize text, shows the prize counter and keeps the current
    // number; through the list's prize entry the number becomes the prize's 0.
    void listRows_data() {
        QTest::addColumn<bool>("prizeText");
        QTest::newRow("with the prize text") << true;
        QTest::newRow("without it") << false;
    }
    void listRows() {
        QFETCH(bool, prizeText);
        ContentFolder content;
        Numbered(content, 4);
        content.Picture("Bilder/Gewinn.BMP", {40, 30}, Qt::blue);
        if (prizeText) content.Bytes("Gewinn.txt", "Gewonnen!");
        RecordedSession recorded(content);
        ViewerSession& session = recorded.session;
        session.ShowFirstPicture();
        session.ChooseListRow(3);  // "Bild 3" behind the prize entry
        QCOMPARE(session.Numbers().CurrentNumber, std::uint16_t{3});
        session.PlayPrizeGame();
        QCOMPARE(session.View().Counter, std::string("0 / 4"));
        QCOMPARE(session.PathOnShow(), content.StdPath("Bilder/Gewinn.BMP"));
        QCOMPARE(recorded.Middle(), QColor(Qt::blue));
        QCOMPARE(session.Numbers().CurrentNumber, std::uint16_t{3});
        QCOMPARE(recorded.opened, prizeText ? std::vector{content.StdPath("Gewinn.txt")}
                                            : std::vector<std::string>{});
        session.Go(Browsing::Step::Next);
        QCOMPARE(session.View().Counter, std::string("4 / 4"));
        session.ChooseListRow(0);
        QCOMPARE(session.PathOnShow(), content.StdPath("Bilder/Gewinn.BMP"));
        QCOMPARE(session.Numbers().CurrentNumber, std::uint16_t{0});
        session.Go(Browsing::Step::Next);
        QCOMPARE(session.View().Counter, std::string("1 / 4"));
    }

    // The natural size draws the picture on show anew at its own size; a failure there leaves
    // the fitted view and nothing on show.
    void naturalSize_data() {
        QTest::addColumn<bool>("damaged");
        QTest::newRow("readable") << false;
        QTest::newRow("damaged since shown") << true;
    }
    void naturalSize() {
        QFETCH(bool, damaged);
        ContentFolder content;
        content.Picture("Bilder/1.BMP", {700, 500}, Qt::green);
        RecordedSession recorded(content);
        ViewerSession& session = recorded.session;
        session.ShowFirstPicture();
        if (damaged) content.Bytes("Bilder/1.BMP", "BM damaged");
        const QString failure = recorded.Fails([&] { session.ShowAtNaturalSize(); });
        QCOMPARE(failure.isEmpty(), !damaged);
        QCOMPARE(session.AtNaturalSize(), !damaged);
        if (damaged) {
            QVERIFY(session.View().Surface.isNull());
            QVERIFY(session.PathOnShow().empty());
            return;
        }
        QCOMPARE(session.View().Surface.size(), QSize(700, 500));
        QCOMPARE(recorded.Middle(), QColor(Qt::green));
        session.ShowFitted();
        QCOMPARE(session.View().Surface.size(),
                 QSize(design::PreviewBoxWidth, design::PreviewBoxHeight));
    }

    // A screen of another pixel ratio gets the picture drawn in its device pixels.
    void pixelRatio() {
        ContentFolder content;
        content.Picture("Bilder/1.BMP", {40, 30}, Qt::red);
        RecordedSession recorded(content);
        ViewerSession& session = recorded.session;
        session.ShowFirstPicture();
        session.SetPixelRatio(2);
        QCOMPARE(recorded.views.size(), std::size_t{2});
        QCOMPARE(session.View().Surface.devicePixelRatio(), 2.0);
        QCOMPARE(session.View().Surface.size(),
                 QSize(2 * design::PreviewBoxWidth, 2 * design::PreviewBoxHeight));
        session.SetPixelRatio(2);
        QCOMPARE(recorded.views.size(), std::size_t{2});
    }

    // The neighbours in the direction of travel are drawn ahead; the step to one shows exactly
    // what drawing it afresh shows.
    void drawsAhead() {
        ContentFolder content;
        const std::array<QColor, 5> colours{Qt::red, Qt::green, Qt::blue, Qt::cyan, Qt::magenta};
        for (int n = 1; n <= 5; ++n)
            content.Picture(QStringLiteral("Bilder/%1.BMP").arg(n), {40, 30}, colours[n - 1]);
        RecordedSession recorded(content);
        ViewerSession& session = recorded.session;
        session.ShowNumber(3);
        const auto paths = [&](std::initializer_list<const char*> names) {
            std::vector<std::string> wanted;
            for (const char* name : names) wanted.push_back(content.StdPath(name));
            return wanted;
        };
        QTRY_VERIFY(session.Prepared().Settled() &&
                    session.Prepared().ReadyPaths() ==
                        paths({"Bilder/2.BMP", "Bilder/4.BMP", "Bilder/5.BMP"}));
        session.Go(Browsing::Step::Previous);
        const QImage prepared = session.View().Surface;
        QCOMPARE(recorded.Middle(), QColor(Qt::green));
        session.Redraw();
        QCOMPARE(session.View().Surface, prepared);
        // Now travelling down: 1 and 3 are wanted, the one behind is 3.
        QTRY_VERIFY(session.Prepared().Settled() &&
                    session.Prepared().WantedPaths() == paths({"Bilder/1.BMP", "Bilder/3.BMP"}));
    }

    // Content files are looked up when asked: they may come and go while the program runs.
    void lookupsFollowTheDisk() {
        ContentFolder content;
        RecordedSession recorded(content);
        const ViewerSession& session = recorded.session;
        QVERIFY(!session.SplashPicture().Exists());
        QVERIFY(!session.BackgroundPicture().Exists());
        QVERIFY(!session.HasOrderForm());
        content.Picture("Splash.BMP", {32, 24}, Qt::red);
        content.Picture("Backg.JPG", {32, 24}, Qt::red);
        content.Bytes("BESTLLG.TXT", "Bestellung");
        QCOMPARE(session.SplashPicture().Path, content.StdPath("Splash.BMP"));
        QCOMPARE(session.BackgroundPicture().Path, content.StdPath("Backg.JPG"));
        QVERIFY(session.HasOrderForm());
        recorded.session.OpenOrderForm();
        QCOMPARE(recorded.opened, std::vector{content.StdPath("BESTLLG.TXT")});
    }

    // Full screen fits the picture to the whole screen in its device pixels, on black; a small
    // picture is enlarged as in the preview.
    void fullScreenFitsTheScreen_data() {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<qreal>("pixelRatio");
        QTest::addColumn<QRect>("fitted");  // in device pixels of a 1920 x 1080 screen
        QTest::newRow("wide, ratio 1") << QSize(40, 30) << 1.0 << QRect(240, 0, 1440, 1080);
        QTest::newRow("wide, ratio 2") << QSize(40, 30) << 2.0 << QRect(240, 0, 1440, 1080);
        QTest::newRow("tall, ratio 1") << QSize(30, 40) << 1.0 << QRect(555, 0, 810, 1080);
        QTest::newRow("tall, ratio 2") << QSize(30, 40) << 2.0 << QRect(555, 0, 810, 1080);
        QTest::newRow("panorama, ratio 2") << QSize(64, 16) << 2.0 << QRect(0, 300, 1920, 480);
    }
    void fullScreenFitsTheScreen() {
        QFETCH(QSize, picture);
        QFETCH(qreal, pixelRatio);
        QFETCH(QRect, fitted);
        ContentFolder content;
        content.Picture("Bilder/1.BMP", picture, Qt::red);
        RecordedSession recorded(content);
        ViewerSession& session = recorded.session;
        session.ShowFirstPicture();
        const QSize screen(qRound(1920 / pixelRatio), qRound(1080 / pixelRatio));
        session.ShowFullScreen(screen, pixelRatio);
        const QImage& surface = session.View().Surface;
        QCOMPARE(surface.size(), QSize(1920, 1080));
        QCOMPARE(surface.devicePixelRatio(), pixelRatio);
        QVERIFY(AllPixels(surface, fitted.adjusted(1, 1, -1, -1), Qt::red));
        const QRect outside = fitted.left() > 0 ? QRect(0, 0, fitted.left() - 1, 1080)
                                                : QRect(0, 0, 1920, fitted.top() - 1);
        QVERIFY(AllPixels(surface, outside, Qt::black));

        // Back in the window on the same number, drawn for the preview again.
        session.ShowFitted();
        QCOMPARE(session.View().Counter, std::string("1 / 1"));
        QCOMPARE(session.View().Surface.deviceIndependentSize().toSize(),
                 QSize(design::PreviewBoxWidth, design::PreviewBoxHeight));
    }

    // The show steps at each tick, from the last picture back to the first, never to the prize
    // picture, and is stopped by hand.
    void slideShowStepsAndWraps() {
        ContentFolder content;
        Numbered(content, 3);
        content.Picture("Bilder/Gewinn.BMP", {40, 30}, Qt::green);
        RecordedSession recorded(content);
        ViewerSession& session = recorded.session;
        session.ShowFirstPicture();
        session.Go(Browsing::Step::Next);
        SlideShow show(session);
        HandClock& clock = TurnedByHand(show);
        show.Start();
        QCOMPARE(clock.running, std::optional(std::chrono::milliseconds(5000)));
        QStringList counters;
        for (int tick = 0; tick < 4; ++tick) {
            clock.Tick();
            counters << QString::fromStdString(session.View().Counter);
            QVERIFY(!recorded.MiddleIs(Qt::green));
        }
        QCOMPARE(counters, QStringList({"3 / 3", "1 / 3", "2 / 3", "3 / 3"}));
        show.Stop();
        QVERIFY(!show.Running());
        QVERIFY(!clock.running);
    }

    // + and - step through the lengths, kept within 2 to 60 s; a running show goes on at the
    // new length, a stopped one stays stopped.
    void slideShowLengths() {
        ContentFolder content;
        Numbered(content, 1);
        RecordedSession recorded(content);
        SlideShow show(recorded.session);
        HandClock& clock = TurnedByHand(show);
        QCOMPARE(show.Seconds(), 5);
        show.Shorter();
        QVERIFY(!clock.running);
        show.Start();
        QCOMPARE(show.Seconds(), 4);
        for (int press = 0; press < 5; ++press) show.Shorter();
        QCOMPARE(show.Seconds(), 2);
        QCOMPARE(clock.running, std::optional(std::chrono::milliseconds(2000)));
        show.Longer();
        QCOMPARE(clock.running, std::optional(std::chrono::milliseconds(3000)));
        for (int press = 0; press < 20; ++press) show.Longer();
        QCOMPARE(show.Seconds(), 60);
        show.SetSeconds(61);
        show.SetSeconds(1);
        QCOMPARE(show.Seconds(), 60);
    }

    // A picture that fails during the show stops it with the picture's message.
    void slideShowStopsAtAFailure() {
        ContentFolder content;
        content.Picture("Bilder/1.BMP", {40, 30}, Qt::red);
        content.Bytes("Bilder/2.BMP", "BM xx");
        RecordedSession recorded(content);
        recorded.session.ShowFirstPicture();
        SlideShow show(recorded.session);
        HandClock& clock = TurnedByHand(show);
        show.Start();
        QCOMPARE(recorded.Fails([&] { show.Step(); }), LoadError(content.StdPath("Bilder/2.BMP")));
        QVERIFY(!show.Running());
        QVERIFY(!clock.running);
    }

    // The slide-show file: its first line's seconds; none, or a bad value, as the check reports.
    void slideShowFile_data() {
        QTest::addColumn<QByteArray>("text");  // empty: no file
        QTest::addColumn<int>("seconds");      // 0: no setting
        QTest::addColumn<bool>("valid");
        QTest::newRow("no file") << QByteArray() << 0 << false;
        QTest::newRow("plain") << QByteArray("7") << 7 << true;
        QTest::newRow("blanks, CRLF, more lines") << QByteArray(" 12\t\r\nx\r\n") << 12 << true;
        QTest::newRow("byte order mark") << QByteArray(
                                                "\xEF\xBB\xBF"
                                                "60\n")
                                         << 60 << true;
        QTest::newRow("too short") << QByteArray("1\n") << 5 << false;
        QTest::newRow("too long") << QByteArray("61") << 5 << false;
        QTest::newRow("a word") << QByteArray("fuenf") << 5 << false;
        QTest::newRow("a unit") << QByteArray("5 s") << 5 << false;
        QTest::newRow("empty first line") << QByteArray("\n5") << 5 << false;
        QTest::newRow("many digits") << QByteArray("0000000000000000000007") << 5 << false;
    }
    void slideShowFile() {
        QFETCH(QByteArray, text);
        QFETCH(int, seconds);
        QFETCH(bool, valid);
        ContentFolder content;
        Numbered(content, 1);
        if (!text.isEmpty()) content.Bytes("Diashow.txt", text);
        RecordedSession recorded(content);
        const std::optional<SlideShowSetting> setting = recorded.session.SlideShowFile();
        QCOMPARE(setting.has_value(), seconds > 0);
        if (!setting) return;
        QCOMPARE(setting->Seconds, seconds);
        QCOMPARE(setting->Valid, valid);
    }
};

QTEST_MAIN(SessionTest)
#include "test_session.moc"
