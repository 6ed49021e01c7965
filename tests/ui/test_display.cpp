/*
 * Drives the main window over temporary picture folders and checks what it then shows. A test
 * writes small one-colour bitmaps, starts the window on the folder, presses navigation labels or
 * uses the list, and compares the outcome in three places: the captions, the session's state and
 * the pixels of the preview. Several tests replace, damage or delete a file after the start, so
 * the order of writing, starting and pressing is part of what they check. Error boxes land in a
 * recorder instead of opening, so their number and text can be compared.
 */
#include <QtTest>
#include <map>

#include "UiFixture.h"
#include "ui/DefaultErrorDialog.h"
#include "ui/Fonts.h"

using namespace pixaro;
using namespace pixaro::test;

namespace {}  // namespace

class DisplayTest : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test runs this once before the first test, so the substitutions are in place before a
    // window is built.
    void initTestCase() { InstallFontSubstitutions(); }

    void navigation_data() {
        // The steps are pressed in order from picture 1 of three; the number is the picture
        // expected at the end.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<int>("number");
        QTest::newRow("next") << QStringList{">"} << 2;
        // ">>" leads to 3, and ">" from there stays at 3 rather than wrapping to 1.
        QTest::newRow("next stops at the last") << QStringList{">>", ">"} << 3;
        QTest::newRow("previous stops at 1") << QStringList{"<"} << 1;
        // Two steps lead to 3 first, so "<<" has to jump back two pictures; from 2 it would look
        // the same as "<".
        QTest::newRow("first") << QStringList{">", ">", "<<"} << 1;
        QTest::newRow("previous") << QStringList{">>", "<"} << 2;
    }
    void navigation() {
        QFETCH(QStringList, steps);
        QFETCH(int, number);
        ContentFolder content;
        // Without a prize picture, the three files give the "/ 3" that the counter is compared
        // with below.
        for (int n = 1; n <= 3; ++n)
            content.Picture(QStringLiteral("Bilder/%1.BMP").arg(n), {40, 30}, Qt::red);
        StartedWindow started(content);
        MainWindow& form = started.form;
        for (const QString& step : steps) Press(form, step);
        const QString path = content.Path(QStringLiteral("Bilder/%1.BMP").arg(number));
        QCOMPARE(form.Parts().counterLabel->Caption(), QStringLiteral("%1 / 3").arg(number));
        QCOMPARE(form.Parts().captionLabel->Caption(), path);
        QCOMPARE(form.Parts().captionLabel->FontColor(), TextWhite);
        // The session keeps the path as a std::string, the label as a QString, hence the
        // conversion.
        QCOMPARE(form.Session().PathOnShow(), path.toStdString());
        QVERIFY(started.dialogs.Boxes.empty());
    }

    // The box is 338 x 456, and the picture is scaled to fit it with its proportions kept, centred
    // and rounded down. For 1024 x 768 the width fills 338, the height is 338 * 768 / 1024 =
    // 253.5, so 253, and the top is (456 - 253) / 2 = 101.
    void fittedOnWhite_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("drawn");
        QTest::newRow("wide") << QSize(1024, 768) << QRect(0, 101, 338, 253);
        // Here the height fills the box: 456 * 200 / 300 = 304 wide, with (338 - 304) / 2 = 17
        // left over on either side.
        QTest::newRow("tall") << QSize(200, 300) << QRect(17, 0, 304, 456);
        QTest::newRow("box size") << QSize(338, 456) << QRect(0, 0, 338, 456);
        // The width 456 * 1 / 1000 rounds down to 0, so nothing is drawn and the preview has to
        // stay white throughout.
        QTest::newRow("one pixel wide") << QSize(1, 1000) << QRect(169, 0, 0, 456);
    }
    void fittedOnWhite() {
        QFETCH(QSize, size);
        QFETCH(QRect, drawn);
        ContentFolder content;
        content.Picture("Bilder/1.BMP", size, Qt::red);
        StartedWindow started(content);
        QVERIFY(started.dialogs.Boxes.empty());
        const QImage preview = Preview(started.form);
        QCOMPARE(preview.size(), QSize(338, 456));
        // A grid of points stands in for the whole area; a point inside the expected rectangle
        // must be red, one outside it white.
        for (int y = 0; y < 456; y += 5)
            for (int x = 0; x < 338; x += 3)
                QCOMPARE(preview.pixelColor(x, y),
                         QColor(drawn.contains(x, y) ? Qt::red : Qt::white));
        // The grid can step over the edges: for the wide picture it samples rows 350 and 355,
        // while the last red row is 353. The two corners are therefore checked directly. An empty
        // rectangle has no corners to check.
        if (!drawn.isEmpty()) {
            QCOMPARE(preview.pixelColor(drawn.topLeft()), QColor(Qt::red));
            QCOMPARE(preview.pixelColor(drawn.bottomRight()), QColor(Qt::red));
        }
        // The session holds the picture in its own size; the scaling affects the preview alone.
        QCOMPARE(started.form.Session().PictureOnShow().Width(), size.width());
        QCOMPARE(started.form.Session().PictureOnShow().Height(), size.height());
    }

    // Showing the path on show again changes nothing but counter and colour; a replaced file
    // stays on show until another path was shown in between.
    void samePathIsNotReloaded() {
        ContentFolder content;
        content.Picture("Bilder/1.BMP", {40, 30}, Qt::red);
        content.Picture("Bilder/2.BMP", {40, 30}, Qt::green);
        StartedWindow started(content);
        MainWindow& form = started.form;
        // Overwrites the file while its red version is on show. "<" at picture 1 stays on 1, so
        // the same path is asked for again and red must remain.
        content.Picture("Bilder/1.BMP", {40, 30}, Qt::blue);
        Press(form, "<");
        // The middle of the 338 x 456 preview, which lies inside the drawn picture whatever its
        // proportions here.
        QCOMPARE(Preview(form).pixelColor(169, 228), QColor(Qt::red));
        // The detour over picture 2 changes the path on show, so the return to 1 reads the file
        // again and finds blue.
        Press(form, ">");
        Press(form, "<");
        QCOMPARE(Preview(form).pixelColor(169, 228), QColor(Qt::blue));
    }

    void deletedFileShowsNotFound() {
        ContentFolder content;
        content.Picture("Bilder/1.BMP", {40, 30}, Qt::red);
        StartedWindow started(content);
        MainWindow& form = started.form;
        content.Remove("Bilder/1.BMP");
        // The number and the path stay the same, yet the missing file is noticed: an unchanged
        // path does not skip the check that the file exists.
        Press(form, "<<");
        QCOMPARE(form.Parts().captionLabel->Caption(), QStringLiteral("Bild nicht gefunden!"));
        QCOMPARE(form.Parts().captionLabel->FontColor(), TextRed);
        QVERIFY(form.Session().PathOnShow().empty());
        QVERIFY(form.Parts().preview->Empty());
        QVERIFY(form.Session().PictureOnShow().Empty());
        // The empty preview lets the background's panel show.
        const QImage shown = form.grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The same point is read from the grabbed window and from the background's own canvas.
        // Both images are brought to one format first, so that the comparison depends on the
        // colour alone.
        QCOMPARE(shown.pixelColor(440, 240), form.Parts()
                                                 .background->Canvas()
                                                 .convertToFormat(QImage::Format_RGB32)
                                                 .pixelColor(440, 240));
    }

    // The list: every selection change shows its picture, by mouse or keyboard.
    void listSelection() {
        ContentFolder content;
        // The prize picture adds an entry at row 0 with number 0, so that row n of the list stands
        // for picture n.
        content.Picture("Bilder/Gewinn.BMP", {40, 30}, Qt::blue);
        for (int n = 1; n <= 3; ++n)
            content.Picture(QStringLiteral("Bilder/%1.BMP").arg(n), {40, 30}, Qt::red);
        StartedWindow started(content);
        MainWindow& form = started.form;
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QTest::keyClick(form.Parts().pictureList, Qt::Key_Down);  // the prize entry
        QCOMPARE(form.Parts().pictureList->ItemIndex(), 0);
        QCOMPARE(form.Session().Numbers().CurrentNumber, std::uint16_t{0});
        QTest::keyClick(form.Parts().pictureList, Qt::Key_Down);
        QCOMPARE(form.Parts().pictureList->ItemIndex(), 1);
        QCOMPARE(form.Parts().counterLabel->Caption(), QStringLiteral("1 / 3"));
        // The row's rectangle is in the coordinates of the viewport, which is why the click below
        // goes to the viewport and not to the list itself.
        const QRect third =
            form.Parts().pictureList->visualRect(form.Parts().pictureList->Items.index(3));
        QCOMPARE(third.height(), 13);
        QTest::mouseClick(form.Parts().pictureList->viewport(), Qt::LeftButton, {}, third.center());
        QCOMPARE(form.Parts().pictureList->ItemIndex(), 3);
        QCOMPARE(form.Parts().counterLabel->Caption(), QStringLiteral("3 / 3"));
        QCOMPARE(form.Parts().captionLabel->Caption(), content.Path("Bilder/3.BMP"));
        // Navigation leaves the selection alone.
        Press(form, "<<");
        QCOMPARE(form.Parts().pictureList->ItemIndex(), 3);
    }

    // Numbers are 16 bits wide, so 65535 is the highest one. With the prize entry in row 0 that
    // makes 65536 rows, one more than 16 bits can count.
    void largestList() {
        ContentFolder content;
        content.Picture("Bilder/Gewinn.BMP", {40, 30}, Qt::blue);
        // The window is built without the usual start, so the search for content and the filling
        // of the list are done by hand. The numbered entries need no files.
        MainWindow form(content.Folder());
        form.Session().FindContent();
        form.Parts().pictureList->Items.AppendPrizeEntry();
        form.Parts().pictureList->Items.AppendNumberedEntries(65535);
        QCOMPARE(form.Parts().pictureList->Items.rowCount(), 65536);
        QCOMPARE(form.Parts().pictureList->Items.index(65535).data().toString(),
                 QStringLiteral("Bild 65535"));
        form.Parts().pictureList->SetItemIndex(65535);
        // The last row must arrive as 65535 and not wrap round to 0, which is the prize entry.
        QCOMPARE(form.Session().Numbers().CurrentNumber, std::uint16_t{65535});
    }

    // A failed load of the current picture: new counter, the old path in white, the old current
    // file, an empty preview, the old picture held; showing the number again retries.
    void loadFailureAfterNotFound() {
        ContentFolder content;
        for (int n = 1; n <= 3; ++n)
            content.Picture(QStringLiteral("Bilder/%1.BMP").arg(n), {40, 30}, Qt::red);
        StartedWindow started(content);
        MainWindow& form = started.form;
        content.Remove("Bilder/1.BMP");
        Press(form, "<<");  // not found
        // The file exists but is no readable bitmap, so this takes the path of a failed load with
        // a box, not that of a missing file with a red caption.
        content.Bytes("Bilder/2.BMP", "BM damaged");
        Press(form, ">");
        const QString message = DefaultErrorText(LoadError(content.StdPath("Bilder/2.BMP")));
        QCOMPARE(started.dialogs.Boxes.size(), std::size_t{1});
        QCOMPARE(started.dialogs.Boxes.back().Text, message);
        QCOMPARE(started.dialogs.Boxes.back().Icon, MessageIcon::Stop);
        QCOMPARE(form.Parts().counterLabel->Caption(), QStringLiteral("2 / 3"));
        // The text is left over from the missing picture 1, but its colour has gone from red to
        // white.
        QCOMPARE(form.Parts().captionLabel->Caption(), QStringLiteral("Bild nicht gefunden!"));
        QCOMPARE(form.Parts().captionLabel->FontColor(), TextWhite);
        QVERIFY(form.Session().PathOnShow().empty());
        QVERIFY(form.Parts().preview->Empty());
        QVERIFY(form.Session().PictureOnShow().Empty());
        // The failed load must not leave the busy cursor behind.
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        // Called directly, the error would leave the test function; HandleEvent turns it into the
        // second box, which proves that the load was tried again.
        HandleEvent([&] { form.Session().ShowCurrentPicture(); });
        QCOMPARE(started.dialogs.Boxes.size(), std::size_t{2});
    }

    // After a failed load nothing is on show: the caption keeps the earlier path in white,
    // and going back to that picture loads and draws it again.
    void loadFailureLeavesNothingOnShow() {
        ContentFolder content;
        content.Picture("Bilder/1.BMP", {40, 30}, Qt::red);
        content.Picture("Bilder/2.BMP", {40, 30}, Qt::red);
        StartedWindow started(content);
        MainWindow& form = started.form;
        content.Bytes("Bilder/2.BMP", "BM damaged");
        Press(form, ">");
        QCOMPARE(started.dialogs.Boxes.size(), std::size_t{1});
        QCOMPARE(form.Parts().captionLabel->Caption(), content.Path("Bilder/1.BMP"));
        QCOMPARE(form.Parts().captionLabel->FontColor(), TextWhite);
        QCOMPARE(form.Parts().counterLabel->Caption(), QStringLiteral("2 / 2"));
        QVERIFY(form.Session().PathOnShow().empty());
        QVERIFY(form.Parts().preview->Empty());
        Press(form, "<");
        // Still the one box from picture 2: going back to picture 1 raised no further error.
        QCOMPARE(started.dialogs.Boxes.size(), std::size_t{1});
        QCOMPARE(form.Session().PathOnShow(), content.StdPath("Bilder/1.BMP"));
        // A 40 x 30 picture has the proportions of 1024 x 768, hence the same rectangle as the
        // "wide" row above.
        QVERIFY(AllPixels(Preview(form), QRect(0, 101, 338, 253), Qt::red));
    }
};

QTEST_MAIN(DisplayTest)
#include "test_display.moc"
