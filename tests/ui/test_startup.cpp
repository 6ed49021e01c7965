/*
 * Runs the program's start-up against folders filled for the purpose and checks what the user
 * would then find: window states, list entries, captions, reported errors and drawn pixels. A
 * typical case writes its files first, then builds the windows on that folder, calls
 * ShowMainWindow and compares the result. The files have to come first, because drawing of picture
 * 1 may begin before the main window is shown. When a splash picture loads, ShowMainWindow returns
 * only after the splash has closed, so checks on the splash are queued as timers before the call
 * and run inside it. Error messages are read from RecordedDialogs.
 */
#include <QGuiApplication>
#include <QScreen>
#include <QtTest>

#include <sys/stat.h>

#include "UiFixture.h"
#include "ui/DefaultErrorDialog.h"
#include "ui/Fonts.h"

using namespace pixaro;
using namespace pixaro::test;

namespace {

// Collects the display text of the rows from top to bottom, so that a single comparison checks
// wording, order and number of entries. An empty list gives an empty result.
QStringList Entries(const PictureList& list) {
    QStringList entries;
    for (int row = 0; row < list.Items.rowCount(); ++row)
        entries << list.Items.index(row).data().toString();
    return entries;
}

// Gives the top-left position that centres a window of this size on the whole primary screen, not
// just the area left free by panels. Halves are cut off by the integer division: on a 1920 by 1080
// screen a 640 by 480 window belongs at 640,300.
QPoint ScreenCentre(QSize size) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    return {(screen.width() - size.width()) / 2, (screen.height() - size.height()) / 2};
}

// Starts with the two letters that mark a bitmap file, but plain text follows where the header
// fields should be, so decoding fails at once. JpegDamagedAfterHeader serves the cases where the
// failure has to come later.
const QByteArray Damaged("BM this is no bitmap at all");

}  // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name. The cases share no windows or folders. Within a case the folder and the
// dialog recorder are declared before the windows, so they are destroyed after them and outlast
// anything the windows still do while closing.
class StartupTest : public QObject {
    Q_OBJECT

  private slots:
    // Runs once before the first case, so the substitutions are in place before any window is
    // built and text is laid out.
    void initTestCase() { InstallFontSubstitutions(); }

    // With no content at all the start-up must still end in a usable window, and without a
    // message: missing files are a normal state, unlike damaged ones.
    void emptyFolder() {
        ContentFolder content;
        RecordedDialogs dialogs;
        Windows windows(content);
        MainWindow& form = *windows.main;
        form.ShowMainWindow();
        QVERIFY(dialogs.Boxes.empty());
        QVERIFY(form.isVisible());
        QVERIFY(!windows.splash->isVisible());
        QCOMPARE(form.pos(), ScreenCentre(QSize(640, 480)));
        QCOMPARE(form.Parts().pictureList->Items.rowCount(), 0);
        QCOMPARE(form.Session().Numbers().PictureCount, std::uint16_t{0});
        // The current number starts at 1 even when nothing was counted, which is why the counter
        // below reads "1 / 0".
        QCOMPARE(form.Session().Numbers().CurrentNumber, std::uint16_t{1});
        QCOMPARE(form.Parts().counterLabel->Caption(), QStringLiteral("1 / 0"));
        QCOMPARE(form.Parts().captionLabel->Caption(), QStringLiteral("Bild nicht gefunden!"));
        QCOMPARE(form.Parts().captionLabel->FontColor(), TextRed);
        QVERIFY(form.Parts().preview->Empty());
        QVERIFY(form.Parts().orderFormLink->isHidden());
        QVERIFY(form.Parts().prizeMarquee->isHidden());
        QVERIFY(form.Parts().prizeArea->isHidden());
        QVERIFY(!form.Marquee().Timer().isActive());
        QVERIFY(form.Session().PrizePath().empty());
        // The application has no focus widget until one of its windows is active, so the focus can
        // be checked only after this wait.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QCOMPARE(QApplication::focusWidget(), form.Parts().pictureList);
    }

    // Number 3 is left out on purpose. Counting goes up from 1 and ends at the first gap, so 4.BMP
    // is neither counted nor listed.
    void prizeOrderFormAndPictures() {
        ContentFolder content;
        content.Picture("Bilder/Gewinn.BMP", {40, 30}, Qt::blue);
        content.Picture("Bilder/1.BMP", {40, 30}, Qt::red);
        content.Picture("Bilder/2.BMP", {40, 30}, Qt::green);
        content.Picture("Bilder/4.BMP", {40, 30}, Qt::green);
        content.Bytes("BESTLLG.TXT", "Bestellung");
        RecordedDialogs dialogs;
        Windows windows(content);
        MainWindow& form = *windows.main;
        form.ShowMainWindow();
        QVERIFY(dialogs.Boxes.empty());
        // The prize picture gets the first row but does not take part in the numbering: three rows
        // here, yet the counter shows "1 / 2".
        QCOMPARE(Entries(*form.Parts().pictureList),
                 QStringList({"Gewinnspiel", "Bild 1", "Bild 2"}));
        QCOMPARE(form.Session().PrizePath(), content.StdPath("Bilder/Gewinn.BMP"));
        QVERIFY(!form.Parts().prizeMarquee->isHidden());
        QVERIFY(!form.Parts().prizeArea->isHidden());
        QVERIFY(form.Marquee().Timer().isActive());
        QVERIFY(!form.Parts().orderFormLink->isHidden());
        QCOMPARE(form.Parts().counterLabel->Caption(), QStringLiteral("1 / 2"));
        QCOMPARE(form.Parts().captionLabel->Caption(), content.Path("Bilder/1.BMP"));
        QCOMPARE(form.Parts().captionLabel->FontColor(), TextWhite);
        QCOMPARE(form.Session().PathOnShow(), content.StdPath("Bilder/1.BMP"));
        // Picture 1 is on show although no row is selected; the start-up does not pick it through
        // the list.
        QVERIFY(form.Parts().pictureList->ItemIndex() == -1);
    }

    // The splash window is shown modally after everything is counted and listed, before
    // picture 1 is shown and before the main window is on screen; a click closes it.
    void splashComesBetweenListAndPictureOne() {
        ContentFolder content;
        content.Picture("Splash.BMP", {400, 300}, Qt::yellow);
        content.Picture("Bilder/1.BMP", {40, 30}, Qt::red);
        RecordedDialogs dialogs;
        Windows windows(content);
        MainWindow& form = *windows.main;
        SplashWindow& splash = *windows.splash;
        bool checked = false;
        // Fires inside the splash's modal loop, while ShowMainWindow is still running. A failing
        // QVERIFY in here leaves only the lambda, so the rest of the case goes on. The flag is set
        // first and checked after the call, because otherwise a splash that never appeared would
        // let these checks be skipped unnoticed.
        QTimer::singleShot(200, [&] {
            checked = true;
            QVERIFY(splash.isVisible());
            QVERIFY(splash.isModal());
            QVERIFY(!form.isVisible());
            QVERIFY(splash.Parts().closeTimer->isActive());
            QCOMPARE(splash.size(), QSize(320, 240));
            QCOMPARE(splash.pos(), ScreenCentre(QSize(320, 240)));
            QVERIFY(splash.windowFlags().testFlag(Qt::FramelessWindowHint));
            QCOMPARE(splash.cursor().shape(), Qt::PointingHandCursor);
            QCOMPARE(splash.Parts().picture->cursor().shape(), Qt::PointingHandCursor);
            QCOMPARE(Entries(*form.Parts().pictureList), QStringList({"Bild 1"}));
            // This is the caption the window has before any picture is shown. Together with the
            // filled list it proves that the splash comes after listing and before picture 1.
            QCOMPARE(form.Parts().captionLabel->Caption(), QStringLiteral("Beschr"));
            // A right click does not close it; a left click does.
            SendMouse(&splash, QEvent::MouseButtonPress, {5, 5}, Qt::RightButton, Qt::RightButton);
            SendMouse(&splash, QEvent::MouseButtonRelease, {5, 5}, Qt::RightButton, Qt::NoButton);
            QVERIFY(splash.isVisible());
            Click(&splash, {10, 10});
        });
        QElapsedTimer clock;
        clock.start();
        form.ShowMainWindow();
        QVERIFY(checked);
        // Well under the three seconds after which the splash closes by itself, so it was the
        // click that ended it.
        QVERIFY(clock.elapsed() < 2500);
        QVERIFY(dialogs.Boxes.empty());
        QVERIFY(!splash.isVisible());
        QVERIFY(!splash.Parts().closeTimer->isActive());
        QVERIFY(form.isVisible());
        QCOMPARE(form.Parts().captionLabel->Caption(), content.Path("Bilder/1.BMP"));
        // The splash picture sits at natural size in the top-left corner, cut off.
        const QImage shown = splash.grab().toImage();
        // grab() renders the widget even though it is hidden by now. The 400 by 300 picture is
        // larger than the 320 by 240 window, so the window's last pixel, 319,239, must be covered
        // too.
        QCOMPARE(shown.pixelColor(0, 0), QColor(Qt::yellow));
        QCOMPARE(shown.pixelColor(319, 239), QColor(Qt::yellow));
    }

    void splashClosesByItselfAfterThreeSeconds() {
        ContentFolder content;
        content.Picture("Splash.BMP", {100, 50}, Qt::yellow);
        RecordedDialogs dialogs;
        Windows windows(content);
        QColor corner;
        // Samples 200,200 while the splash is up. The picture covers only 100 by 50 pixels, so
        // this point must show the plain button colour of the palette.
        QTimer::singleShot(300,
                           [&] { corner = windows.splash->grab().toImage().pixelColor(200, 200); });
        QElapsedTimer clock;
        clock.start();
        windows.main->ShowMainWindow();
        // The lower bound proves that nothing closed the splash early; the wide upper one leaves
        // room for a slow machine.
        QVERIFY2(clock.elapsed() >= 2900 && clock.elapsed() < 4500,
                 qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(corner, QApplication::palette().color(QPalette::Button));
        QVERIFY(!windows.splash->isVisible());
        QVERIFY(!windows.splash->Parts().closeTimer->isActive());
    }

    // The type latest in the probe order wins, for the splash, the background and a picture.
    void latestTypeWins() {
        // Every name exists twice, red as JPG and blue as BMP, so any red pixel below means that
        // the wrong file was taken.
        ContentFolder content;
        content.Picture("Splash.JPG", {320, 240}, Qt::red);
        content.Picture("Splash.BMP", {320, 240}, Qt::blue);
        content.Picture("Backg.JPG", {640, 480}, Qt::red);
        content.Picture("Backg.BMP", {640, 480}, Qt::blue);
        content.Picture("Bilder/1.JPG", {40, 30}, Qt::red);
        content.Picture("Bilder/1.BMP", {40, 30}, Qt::blue);
        RecordedDialogs dialogs;
        Windows windows(content);
        // Dismiss ends the modal loop; without it the case would wait for the splash's own timer.
        QTimer::singleShot(100, [&] {
            QCOMPARE(windows.splash->grab().toImage().pixelColor(5, 5), QColor(Qt::blue));
            windows.splash->Dismiss();
        });
        windows.main->ShowMainWindow();
        QVERIFY(dialogs.Boxes.empty());
        // The background and the picture are both blue, so the caption is what tells which file
        // picture 1 came from.
        QCOMPARE(windows.main->Parts().captionLabel->Caption(), content.Path("Bilder/1.BMP"));
        const QImage shown = windows.main->grab().toImage();
        QCOMPARE(shown.pixelColor(5, 5), QColor(Qt::blue));
        QCOMPARE(shown.pixelColor(620, 20), QColor(Qt::blue));
        QCOMPARE(shown.pixelColor(300, 228), QColor(Qt::blue));
    }

    // The origin is half the difference between the 640 by 480 window and the picture. The larger
    // one gives (640 - 700) / 2 = -30 and (480 - 500) / 2 = -10. For 637 by 475 the differences 3
    // and 5 are odd and are cut to 1 and 2.
    void contentBackgroundDrawnUnscaledAndCentred_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("origin");
        QTest::newRow("larger") << QSize(700, 500) << QPoint(-30, -10);
        QTest::newRow("smaller") << QSize(320, 240) << QPoint(160, 120);
        QTest::newRow("odd differences") << QSize(637, 475) << QPoint(1, 2);
    }
    void contentBackgroundDrawnUnscaledAndCentred() {
        QFETCH(QSize, size);
        QFETCH(QPoint, origin);
        ContentFolder content;
        // Each pixel's colour tells its place in the picture.
        QImage picture(size, QImage::Format_RGB32);
        // The colours repeat every 256 pixels, which still reveals a shift of a few pixels or any
        // scaling. Blue stays at 128, so no picture pixel can be mistaken for the white expected
        // around a smaller picture.
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                picture.setPixel(x, y, qRgb(x % 256, y % 256, 128));
        content.Save("Backg.BMP", picture);
        RecordedDialogs dialogs;
        Windows windows(content);
        windows.main->ShowMainWindow();
        QVERIFY(dialogs.Boxes.empty());
        // The preview would otherwise cover some of the sampled points.
        windows.main->Parts().preview->hide();
        const QImage shown = windows.main->grab().toImage().convertToFormat(QImage::Format_RGB32);
        for (QPoint p : {QPoint(0, 0), QPoint(639, 479), QPoint(320, 240), QPoint(600, 30)}) {
            // Turns a window point into a picture point. For the larger picture 0,0 becomes 30,10
            // and must have that pixel's colour; for the smaller one it becomes -160,-120, outside
            // the picture, and must be white.
            const QPoint inPicture = p - origin;
            const QColor expected = QRect(QPoint(), size).contains(inPicture)
                                        ? picture.pixelColor(inPicture)
                                        : QColor(Qt::white);
            QCOMPARE(shown.pixelColor(p), expected);
        }
    }

    // A damaged splash: the error is the first thing shown; the sequence stops there.
    void damagedSplashStopsTheSequence() {
        // All the other content is present and intact, so whatever is missing from the window
        // afterwards was not reached, rather than not found.
        ContentFolder content;
        content.Bytes("Splash.BMP", Damaged);
        content.Picture("Backg.BMP", {640, 480}, Qt::blue);
        content.Picture("Bilder/Gewinn.BMP", {40, 30}, Qt::blue);
        content.Picture("Bilder/1.BMP", {40, 30}, Qt::red);
        content.Bytes("BESTLLG.TXT", "Bestellung");
        RecordedDialogs dialogs;
        Windows windows(content);
        MainWindow& form = *windows.main;
        int splashShows = 0;
        // Tied to the splash window: no event loop may run here, and the next test's must not
        // find this check still waiting.
        QTimer::singleShot(0, windows.splash.get(),
                           [&] { splashShows += windows.splash->isVisible(); });
        form.ShowMainWindow();
        QCOMPARE(dialogs.Boxes.size(), std::size_t{1});
        const auto& box = dialogs.Boxes.front();
        QCOMPARE(box.Text, DefaultErrorText(LoadError(content.StdPath("Splash.BMP"))));
        QVERIFY(!box.Text.isEmpty());
        QCOMPARE(box.Caption, ApplicationTitle(QCoreApplication::applicationFilePath()));
        QCOMPARE(box.Icon, MessageIcon::Stop);
        QVERIFY(form.isVisible());
        QCOMPARE(splashShows, 0);
        QVERIFY(form.Parts().background->HasCanvas());  // the built-in background stays
        QVERIFY(form.Parts().orderFormLink->isHidden());
        QVERIFY(form.Session().PrizePath().empty());
        QVERIFY(form.Parts().prizeMarquee->isHidden());
        QVERIFY(!form.Marquee().Timer().isActive());
        QCOMPARE(form.Parts().pictureList->Items.rowCount(), 0);
        // 50 is the value from before counting, as the folder holds only picture 1.
        QCOMPARE(form.Session().Numbers().PictureCount, std::uint16_t{50});
        QCOMPARE(form.Parts().counterLabel->Caption(), QStringLiteral("BildNr"));
        QCOMPARE(form.Parts().captionLabel->Caption(), QStringLiteral("Beschr"));
        QVERIFY(form.Parts().preview->Empty());
        // With the initial values ">" steps on to 2, whose file is not there.
        Click(&form, {160, 275});
        QCOMPARE(form.Parts().counterLabel->Caption(), QStringLiteral("2 / 50"));
    }

    // The order form file is there, yet its link stays hidden: the error ends the sequence before
    // that step, as it does for a damaged splash.
    void damagedBackgroundKeepsTheBuiltInOne() {
        ContentFolder content;
        content.Bytes("Backg.BMP", Damaged);
        content.Bytes("BESTLLG.TXT", "Bestellung");
        RecordedDialogs dialogs;
        Windows windows(content);
        windows.main->ShowMainWindow();
        QCOMPARE(dialogs.Boxes.size(), std::size_t{1});
        QVERIFY(windows.main->Parts().background->HasCanvas());
        QVERIFY(windows.main->Parts().orderFormLink->isHidden());
    }

    // A splash or background that fails only when first drawn: reported once, however often
    // it is painted, and both windows then look as if the file were not there.
    void damagedAfterHeaderReportedOnce_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("splash") << QStringLiteral("Splash.JPG");
        QTest::newRow("background") << QStringLiteral("Backg.JPG");
    }
    void damagedAfterHeaderReportedOnce() {
        QFETCH(QString, file);
        ContentFolder content;
        content.Bytes(file, JpegDamagedAfterHeader());
        // Declared outside the block so that the grabbed images outlive the first set of windows.
        // The block also ends the first dialog recorder before the second one starts.
        QImage main, splash;
        {
            RecordedDialogs dialogs;
            Windows windows(content);
            // Only the splash's own loop runs it; gone with the window when there is none.
            QTimer::singleShot(100, windows.splash.get(), [&] {
                for (int paint = 0; paint < 3; ++paint) windows.splash->repaint();
                windows.splash->Dismiss();
            });
            windows.main->ShowMainWindow();
            // repaint() draws at once, and processEvents() then handles whatever the drawing has
            // posted, so a repeated report would be among the boxes counted next.
            for (int paint = 0; paint < 3; ++paint) {
                windows.main->repaint();
                QCoreApplication::processEvents();
            }
            QCOMPARE(dialogs.Boxes.size(), std::size_t{1});
            QCOMPARE(dialogs.Boxes.front().Text,
                     DefaultErrorText(LoadError(content.StdPath(file))));
            main = windows.main->grab().toImage();
            splash = windows.splash->grab().toImage();
        }
        // A second start on an empty folder supplies the reference: both windows must match it
        // pixel for pixel, leaving no trace of the part of the picture that could be read.
        ContentFolder without;
        RecordedDialogs dialogs;
        Windows windows(without);
        windows.main->ShowMainWindow();
        QCOMPARE(main, windows.main->grab().toImage());
        QCOMPARE(splash, windows.splash->grab().toImage());
    }

    // A FIFO or a sparse 200 GiB file named like a picture: counted, refused when loaded,
    // reported, and the start-up goes on to the window.
    void hostileFilesAreRefused_data() {
        // Opening a FIFO for reading normally blocks until a writer appears, and none ever does
        // here, so a start-up that simply opened the file would hang instead of failing a
        // comparison. The %1 in the messages stays open until the case fills in the file's path.
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("fifo");
        QTest::addColumn<QString>("message");
        const QString cannotOpen = QStringLiteral("Datei %1 kann nicht geöffnet werden.");
        const QString tooLarge = QStringLiteral("Datei %1 ist zu groß.");
        for (const char* file : {"Splash.JPG", "Backg.JPG", "Bilder/1.JPG"}) {
            QTest::addRow("%s, FIFO", file) << file << true << cannotOpen;
            QTest::addRow("%s, 200 GiB", file) << file << false << tooLarge;
        }
    }
    void hostileFilesAreRefused() {
        QFETCH(QString, file);
        QFETCH(bool, fifo);
        QFETCH(QString, message);
        ContentFolder content;
        if (fifo) {
            QCOMPARE(mkfifo(QFile::encodeName(content.Path(file)).constData(), 0600), 0);
        } else {
            QFile sparse(content.Path(file));
            QVERIFY(sparse.open(QIODevice::WriteOnly));
            // Only the length is set, so the file takes up next to no disk space. The shift has to
            // be done in 64 bits: 200 << 30 is 214748364800, far beyond a 32-bit int.
            QVERIFY(sparse.resize(qint64{200} << 30));
        }
        RecordedDialogs dialogs;
        Windows windows(content);
        windows.main->ShowMainWindow();
        QCOMPARE(dialogs.Boxes.size(), std::size_t{1});
        QCOMPARE(dialogs.Boxes[0].Text, message.arg(content.Path(file)));
        QVERIFY(windows.main->isVisible());
        if (file.startsWith("Bilder/"))
            QCOMPARE(windows.main->Parts().counterLabel->Caption(), QStringLiteral("1 / 1"));
    }

    // Picture 1 is drawn on a thread of its own from the program's start, exactly as the window
    // draws it; a picture that fails, or is no regular file, is left for the window to meet.
    void firstPictureDrawnAtStart_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("bytes");  // a FIFO where empty
        QTest::addColumn<bool>("drawn");
        // Colours that change with both coordinates make any difference in scaling or position
        // show up when the two drawings are compared.
        QImage varied(500, 700, QImage::Format_RGB32);
        for (int y = 0; y < varied.height(); ++y)
            for (int x = 0; x < varied.width(); ++x)
                varied.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(varied.save(&buffer, "JPG"));
        QTest::newRow("JPEG") << "Bilder/1.JPG" << jpeg << true;
        QTest::newRow("damaged after its header")
            << "Bilder/1.JPG" << JpegDamagedAfterHeader() << false;
        QTest::newRow("no bitmap at all") << "Bilder/1.BMP" << Damaged << false;
        QTest::newRow("FIFO") << "Bilder/1.JPG" << QByteArray() << false;
        // A sound picture under number 2 only: drawing ahead looks for number 1 and must not fall
        // back on another.
        QTest::newRow("missing") << "Bilder/2.JPG" << jpeg << false;
    }
    void firstPictureDrawnAtStart() {
        QFETCH(QString, file);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, drawn);
        ContentFolder content;
        if (bytes.isEmpty())
            QCOMPARE(mkfifo(QFile::encodeName(content.Path(file)).constData(), 0600), 0);
        else
            content.Bytes(file, bytes);
        StartUpPictures startUp(content.Folder());
        // Asked for right after construction, without waiting here for the thread, so the call
        // itself must not come back empty just because the drawing is still under way.
        const std::optional<PreparedPicture> first = startUp.TakeFirstPicture();
        QCOMPARE(first.has_value(), drawn);
        QVERIFY(!startUp.TakeFirstPicture());  // handed over once
        // For these rows the optional is empty and must not be dereferenced below.
        if (!drawn) return;
        RecordedDialogs dialogs;
        MainWindow fresh(content.Folder());  // nothing drawn ahead: it draws the picture itself
        fresh.ShowMainWindow();
        QCOMPARE(first->Canvas, Preview(fresh));
    }

    // A picture 1 replaced after the start-up drew it is read and drawn afresh.
    void firstPictureReplacedAfterItWasDrawn() {
        ContentFolder content;
        content.Picture("Bilder/1.BMP", {40, 30}, Qt::red);
        RecordedDialogs dialogs;
        Windows windows(content);
        // Without this wait the thread might read the file only after the exchange and draw the
        // yellow picture itself, and the case would prove nothing.
        QTRY_VERIFY(windows.startUp->Finished());
        // Written under another name and then renamed over the old file, so 1.BMP is never missing
        // or half written. Both pictures have the same dimensions, so those cannot reveal the
        // exchange.
        content.Picture("Bilder/new.BMP", {40, 30}, Qt::yellow);
        QVERIFY(std::rename(content.StdPath("Bilder/new.BMP").c_str(),
                            content.StdPath("Bilder/1.BMP").c_str()) == 0);
        windows.main->ShowMainWindow();
        // The middle of the preview box lies inside the picture; red here would mean that the
        // drawing made ahead was used although its file had changed.
        QCOMPARE(Preview(*windows.main)
                     .pixelColor(design::PreviewBoxWidth / 2, design::PreviewBoxHeight / 2),
                 QColor(Qt::yellow));
        QVERIFY(dialogs.Boxes.empty());
    }

    // A damaged picture 1: reported; everything else of the start-up is in place.
    void damagedFirstPicture() {
        // Counting and listing do not decode the files, so the damaged picture still gets its row
        // and its number.
        ContentFolder content;
        content.Bytes("Bilder/1.BMP", Damaged);
        content.Picture("Bilder/2.BMP", {40, 30}, Qt::red);
        RecordedDialogs dialogs;
        Windows windows(content);
        MainWindow& form = *windows.main;
        form.ShowMainWindow();
        QCOMPARE(dialogs.Boxes.size(), std::size_t{1});
        QCOMPARE(dialogs.Boxes.front().Text,
                 DefaultErrorText(LoadError(content.StdPath("Bilder/1.BMP"))));
        QVERIFY(form.isVisible());
        QCOMPARE(Entries(*form.Parts().pictureList), QStringList({"Bild 1", "Bild 2"}));
        QCOMPARE(form.Parts().counterLabel->Caption(), QStringLiteral("1 / 2"));
        // The caption keeps its first text in white. The red "Bild nicht gefunden!" is for a
        // picture that does not exist, as in emptyFolder.
        QCOMPARE(form.Parts().captionLabel->Caption(), QStringLiteral("Beschr"));
        QCOMPARE(form.Parts().captionLabel->FontColor(), TextWhite);
        QVERIFY(form.Session().PathOnShow().empty());
        QVERIFY(form.Parts().preview->Empty());
    }
};

// Supplies main(), which creates the application object and runs the slots. The class is defined
// in a source file, so its generated meta-object code has to be included after it.
QTEST_MAIN(StartupTest)
#include "test_startup.moc"
