/*
 * Drives the main window with synthetic mouse events and checks what zoom mode does to the
 * preview, the controls around it and the error box. A test writes a content folder, starts a
 * window on it, sends clicks and moves, then compares geometry, pixels and zoom state. Mouse
 * positions are window coordinates in a 640 x 480 window, while the grab point of a drag is kept
 * in picture coordinates. Entering zoom only arms dragging: a later press starts it, moves pan the
 * preview and a release ends it. Folder and window are local to each test, so the tests can run in
 * any order.
 */
#include <QtTest>

#include <jerror.h>

#include "UiFixture.h"
#include "ui/DefaultErrorDialog.h"
#include "ui/Fonts.h"

using namespace pixaro;
using namespace pixaro::test;

namespace {

// The preview's place in the normal view, in window coordinates: columns 276 to 613 and rows 11 to
// 466.
const QRect Home(276, 11, 338, 456);
// Lies inside Home, at (24, 89) from its corner. A 1000 x 800 picture zoomed at (0, 0) covers it
// too, so the same point can leave zoom again; a picture 300 wide ends at x 299 and just misses
// it.
const QPoint OnPreview(300, 100);

// The toolkit's double-click: press, release, double-click, release.
void DoubleClick(QWidget* window, QPoint pos, Qt::MouseButton button = Qt::LeftButton) {
    // The last argument is the set of buttons held after the event, so a press includes its own
    // button and a release leaves none.
    SendMouse(window, QEvent::MouseButtonPress, pos, button, button);
    SendMouse(window, QEvent::MouseButtonRelease, pos, button, Qt::NoButton);
    SendMouse(window, QEvent::MouseButtonDblClick, pos, button, button);
    SendMouse(window, QEvent::MouseButtonRelease, pos, button, Qt::NoButton);
}

void LeftPress(QWidget* window, QPoint pos) {
    SendMouse(window, QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton);
}
void LeftRelease(QWidget* window, QPoint pos) {
    SendMouse(window, QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton);
}
void DragTo(QWidget* window, QPoint pos) {
    // No button causes a move, hence NoButton; the left button counts as held through the last
    // argument.
    SendMouse(window, QEvent::MouseMove, pos, Qt::NoButton, Qt::LeftButton);
}

// The twelve controls zoom mode hides, and the order-form label.
std::vector<QWidget*> NormalViewControls(const MainWindow& form) {
    // orderFormLink is not in the list, because its visibility also depends on BESTLLG.TXT being
    // in the folder; tests check it separately.
    return {form.Parts().background,  form.Parts().firstButton,  form.Parts().previousButton,
            form.Parts().nextButton,  form.Parts().lastButton,   form.Parts().infoButton,
            form.Parts().printButton, form.Parts().copyButton,   form.Parts().exitButton,
            form.Parts().pictureList, form.Parts().counterLabel, form.Parts().captionLabel};
}

bool AllHidden(const std::vector<QWidget*>& controls) {
    // isHidden reads the widget's own hidden flag, where isVisible would also require the window
    // around it to be shown.
    return std::all_of(controls.begin(), controls.end(), [](QWidget* c) { return c->isHidden(); });
}
// Not the opposite of AllHidden: a half-switched view, with some controls hidden and some not,
// fails both checks.
bool NoneHidden(const std::vector<QWidget*>& controls) {
    return std::none_of(controls.begin(), controls.end(), [](QWidget* c) { return c->isHidden(); });
}

QImage Surface(MainWindow& form) {
    // One fixed pixel format lets colours be compared whatever format the canvas has.
    return form.Parts().preview->Canvas().convertToFormat(QImage::Format_RGB32);
}

}  // namespace

class ZoomTest : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test runs this slot once before the others, so the substitutions are in place before the
    // first window is built.
    void initTestCase() { InstallFontSubstitutions(); }

    // In and out again, with the order form vanishing or appearing while zoomed.
    void enterAndLeave_data() {
        QTest::addColumn<bool>("orderFormBefore");
        QTest::addColumn<bool>("orderFormAfter");
        QTest::newRow("order form removed while zoomed") << true << false;
        QTest::newRow("order form appeared while zoomed") << false << true;
    }
    void enterAndLeave() {
        QFETCH(bool, orderFormBefore);
        QFETCH(bool, orderFormAfter);
        ContentFolder content;
        content.Picture("Bilder/1.BMP", {1000, 800}, Qt::red);
        // The tests that expect the marquee's timer to run put this picture into the folder first.
        content.Picture("Bilder/Gewinn.BMP", {40, 30}, Qt::blue);
        if (orderFormBefore) content.Bytes("BESTLLG.TXT", "Bestellung");
        // The window is declared after the folder it reads, so it is destroyed first and never
        // outlives its files.
        StartedWindow started(content);
        MainWindow& form = started.form;
        QCOMPARE(form.Parts().orderFormLink->isHidden(), !orderFormBefore);

        DoubleClick(&form, OnPreview);
        QCOMPARE(form.Parts().preview->geometry(), QRect(0, 0, 1000, 800));
        const QImage zoomed = Surface(form);
        // The canvas takes the picture's full size, although the window has room for only 640 x
        // 480 of it.
        QCOMPARE(zoomed.size(), QSize(1000, 800));
        QVERIFY(AllPixels(zoomed, zoomed.rect(), Qt::red));  // drawn 1:1, no white margin
        QVERIFY(AllHidden(NormalViewControls(form)));
        QVERIFY(form.Parts().orderFormLink->isHidden());
        QVERIFY(form.Parts().prizeMarquee->isHidden());
        QVERIFY(form.Parts().prizeArea->isHidden());
        QVERIFY(!form.Marquee().Timer().isActive());
        QVERIFY(!form.Parts().zoomHint->isHidden());
        QVERIFY(form.Zoom().Active());
        QVERIFY(form.Zoom().DragArmed());  // by the press that came with the double-click
        QVERIFY(!form.Zoom().Dragging());

        // The file changes while zoomed, so the link's state after leaving cannot come from what
        // was found at the start.
        if (orderFormBefore)
            content.Remove("BESTLLG.TXT");
        else
            content.Bytes("BESTLLG.TXT", "Bestellung");
        // Dragging is armed by now, so the first press here starts a drag. The release at the same
        // point ends it with the picture unmoved, and the double-click event then leaves zoom.
        DoubleClick(&form, OnPreview);
        QCOMPARE(form.Parts().preview->geometry(), Home);
        QVERIFY(NoneHidden(NormalViewControls(form)));
        QCOMPARE(form.Parts().orderFormLink->isHidden(), !orderFormAfter);
        QVERIFY(!form.Parts().prizeMarquee->isHidden());
        QVERIFY(!form.Parts().prizeArea->isHidden());
        QVERIFY(form.Marquee().Timer().isActive());
        QVERIFY(!form.Zoom().Active());
        QVERIFY(!form.Zoom().DragArmed());
        QVERIFY(!form.Zoom().Dragging());
        // Fitted again: 338 x 270 from y 93.
        const QImage fitted = Surface(form);
        QCOMPARE(fitted.size(), QSize(338, 456));
        // The width sets the scale: 800 * 338 / 1000 gives 270 rows, and (456 - 270) / 2 leaves 93
        // white rows above them and 93 below, from row 363 on.
        QVERIFY(AllPixels(fitted, QRect(0, 93, 338, 270), Qt::red));
        QVERIFY(AllPixels(fitted, QRect(0, 0, 338, 93), Qt::white));
        QVERIFY(AllPixels(fitted, QRect(0, 363, 338, 93), Qt::white));
        QVERIFY(started.dialogs.Boxes.empty());
    }

    // Press at `press`, then moves of the same drag; the preview's top-left after each move.
    void pan_data() {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QPoint>("press");
        QTest::addColumn<QList<QPoint>>("moves");
        QTest::addColumn<QList<QPoint>>("places");
        // The wanted top-left is the pointer minus the grab point. (101, 101) gives (1, 1): the
        // right edge at 301 falls short of 640, so the picture goes flush right at 640 - 300 =
        // 340, and flush down at 480 - 200 = 280. (450, 390) gives (350, 290): now the right edge
        // would pass 640 and the bottom 480, so the picture goes flush with the left and top
        // edges.
        QTest::newRow("smaller than the window rests flush with an edge")
            << QSize(300, 200) << QPoint(100, 100) << QList<QPoint>{{101, 101}, {450, 390}}
            << QList<QPoint>{{340, 280}, {0, 0}};
        // Left may range from 640 - 1000 = -360 to 0 and top from 480 - 800 = -320 to 0. Each
        // place is measured from the press, not from the place before: after being stopped at
        // -360, a move to x 200 gives 200 - 300 = -100 at once.
        QTest::newRow("larger than the window stays over it")
            << QSize(1000, 800) << QPoint(300, 300)
            << QList<QPoint>{{1000, 1000}, {-2000, -2000}, {200, 250}, {299, 300}}
            << QList<QPoint>{{0, 0}, {-360, -320}, {-100, -50}, {-1, 0}};
        // Left has the single value 640 - 640 = 0, whatever the pointer does, while top still
        // ranges from -120 to 0: y 60 gives -40 and y 20 gives -80.
        QTest::newRow("exactly as wide as the window stays at left 0")
            << QSize(640, 600) << QPoint(100, 100)
            << QList<QPoint>{{50, 60}, {900, 60}, {-300, 20}, {100, 100}}
            << QList<QPoint>{{0, -40}, {0, -40}, {0, -80}, {0, 0}};
    }
    void pan() {
        QFETCH(QSize, picture);
        QFETCH(QPoint, press);
        QFETCH(QList<QPoint>, moves);
        QFETCH(QList<QPoint>, places);
        ContentFolder content;
        content.Picture("Bilder/1.BMP", picture, Qt::red);
        StartedWindow started(content);
        MainWindow& form = started.form;
        DoubleClick(&form, OnPreview);
        QCOMPARE(form.Parts().preview->geometry(), QRect(QPoint(0, 0), picture));
        // A QImage's cacheKey changes when its contents are altered, so finding the same key at
        // the end rules out any redraw in between.
        const qint64 drawn = form.Parts().preview->Canvas().cacheKey();
        // Panning moves the control only: the file may even be gone.
        content.Remove("Bilder/1.BMP");
        LeftPress(&form, press);
        QVERIFY(form.Zoom().Dragging());
        for (int step = 0; step < moves.size(); ++step) {
            DragTo(&form, moves[step]);
            QCOMPARE(form.Parts().preview->pos(), places[step]);
            QCOMPARE(form.Parts().preview->size(), picture);
        }
        LeftRelease(&form, moves.back());
        QVERIFY(!form.Zoom().Dragging());
        // The left button is reported as held here, so only the ended drag keeps the picture where
        // it is.
        DragTo(&form, {5, 5});
        QCOMPARE(form.Parts().preview->pos(), places.back());
        QCOMPARE(form.Parts().preview->Canvas().cacheKey(), drawn);
        QVERIFY(started.dialogs.Boxes.empty());
    }

    // The press that came with the entering double-click carries a position relative to the
    // preview's old place: moves before the next press pan nothing.
    void enteringPressNeverDrags() {
        ContentFolder content;
        content.Picture("Bilder/1.BMP", {1000, 800}, Qt::red);
        StartedWindow started(content);
        MainWindow& form = started.form;
        // The steps of DoubleClick without its last release: the button is still down when the
        // move below arrives.
        SendMouse(&form, QEvent::MouseButtonPress, OnPreview, Qt::LeftButton, Qt::LeftButton);
        SendMouse(&form, QEvent::MouseButtonRelease, OnPreview, Qt::LeftButton, Qt::NoButton);
        SendMouse(&form, QEvent::MouseButtonDblClick, OnPreview, Qt::LeftButton, Qt::LeftButton);
        QVERIFY(form.Zoom().Active());
        QVERIFY(!form.Zoom().Dragging());
        // Against the old place the press is at (24, 89). Used as a grab point it would ask for
        // (76, -39), and the picture would jump to (0, -39) instead of staying.
        DragTo(&form, {100, 50});
        QCOMPARE(form.Parts().preview->pos(), QPoint(0, 0));
        LeftRelease(&form, {100, 50});
        // The next press starts a drag at once.
        LeftPress(&form, {200, 200});
        DragTo(&form, {150, 190});
        // 150 - 200 = -50 and 190 - 200 = -10, both within the range a 1000 x 800 picture may move
        // in.
        QCOMPARE(form.Parts().preview->pos(), QPoint(-50, -10));
    }

    void rightButton_data() {
        QTest::addColumn<QString>("what");
        QTest::newRow("right press alone does nothing") << "press";
        QTest::newRow("right release ends a drag") << "release during drag";
    }
    void rightButton() {
        QFETCH(QString, what);
        ContentFolder content;
        content.Picture("Bilder/1.BMP", {1000, 800}, Qt::red);
        StartedWindow started(content);
        MainWindow& form = started.form;
        DoubleClick(&form, OnPreview);
        if (what == "press") {
            SendMouse(&form, QEvent::MouseButtonPress, {200, 200}, Qt::RightButton,
                      Qt::RightButton);
            QVERIFY(!form.Zoom().Dragging());
            // The right button is held during this move, which must not count as a drag.
            SendMouse(&form, QEvent::MouseMove, {100, 100}, Qt::NoButton, Qt::RightButton);
        } else {
            LeftPress(&form, {200, 200});
            DragTo(&form, {190, 200});
            QCOMPARE(form.Parts().preview->pos(), QPoint(-10, 0));
            const Qt::MouseButtons both = Qt::LeftButton | Qt::RightButton;
            SendMouse(&form, QEvent::MouseButtonPress, {190, 200}, Qt::RightButton, both);
            // Left is still held after this release, yet the drag ends: the release of either
            // button is enough.
            SendMouse(&form, QEvent::MouseButtonRelease, {190, 200}, Qt::RightButton,
                      Qt::LeftButton);
            QVERIFY(!form.Zoom().Dragging());
            // A drag still running would take the picture to (-100, -100), so the -10 expected
            // below shows that it stopped.
            DragTo(&form, {100, 100});
        }
        QCOMPARE(form.Parts().preview->pos(), what == "press" ? QPoint(0, 0) : QPoint(-10, 0));
        QVERIFY(form.Zoom().Active());
    }

    // A second button pressed during a drag takes a new grab point.
    void pressDuringDragTakesNewGrabPoint() {
        ContentFolder content;
        content.Picture("Bilder/1.BMP", {1000, 800}, Qt::red);
        StartedWindow started(content);
        MainWindow& form = started.form;
        DoubleClick(&form, OnPreview);
        LeftPress(&form, {200, 200});
        DragTo(&form, {180, 200});  // left -20
        const Qt::MouseButtons both = Qt::LeftButton | Qt::MiddleButton;
        SendMouse(&form, QEvent::MouseButtonPress, {180, 200}, Qt::MiddleButton, both);
        QCOMPARE(form.Zoom().DragStart().x(), 200);  // the same picture point, now at window x 180
        // From picture point 200 this gives 170 - 200 = -30. A grab point taken as window x 180
        // would give -10.
        DragTo(&form, {170, 200});
        QCOMPARE(form.Parts().preview->pos(), QPoint(-30, 0));
    }

    void rightDoubleClickDoesNotToggle() {
        ContentFolder content;
        content.Picture("Bilder/1.BMP", {1000, 800}, Qt::red);
        StartedWindow started(content);
        MainWindow& form = started.form;
        DoubleClick(&form, OnPreview, Qt::RightButton);
        QCOMPARE(form.Parts().preview->geometry(), Home);
        QVERIFY(!form.Zoom().Active());
        QVERIFY(NoneHidden(NormalViewControls(form)));
    }

    void doubleClickBesideASmallPictureDoesNothing() {
        ContentFolder content;
        content.Picture("Bilder/1.BMP", {300, 200}, Qt::red);
        StartedWindow started(content);
        MainWindow& form = started.form;
        DoubleClick(&form, OnPreview);
        // The picture covers columns 0 to 299 and rows 0 to 199, so this point is on the bare
        // window beside it.
        DoubleClick(&form, {500, 400});
        QVERIFY(form.Zoom().Active());
        QCOMPARE(form.Parts().preview->geometry(), QRect(0, 0, 300, 200));
        // OnPreview would miss this picture by one column, so leaving needs a point further in.
        DoubleClick(&form, {20, 20});
        QVERIFY(!form.Zoom().Active());
        QCOMPARE(form.Parts().preview->geometry(), Home);
    }

    // Nothing on show, or the file no longer readable: the normal view stays whole, the error
    // is reported, and nothing is on show afterwards, so showing the number again loads it.
    void enteringFails_data() {
        QTest::addColumn<bool>("nothingOnShow");
        QTest::newRow("no picture on show") << true;
        QTest::newRow("damaged since shown") << false;
    }
    void enteringFails() {
        QFETCH(bool, nothingOnShow);
        ContentFolder content;
        content.Picture("Bilder/1.BMP", {1000, 800}, Qt::red);
        content.Picture("Bilder/Gewinn.BMP", {40, 30}, Qt::blue);
        content.Bytes("BESTLLG.TXT", "Bestellung");
        StartedWindow started(content);
        MainWindow& form = started.form;
        QString message;
        if (nothingOnShow) {
            content.Remove("Bilder/1.BMP");
            // This step opens no box of its own: after the double-click below there is exactly
            // one.
            HandleEvent([&] { form.Session().ShowCurrentPicture(); });  // the not-found state
            QVERIFY(form.Session().PathOnShow().empty());
            message =
                QStringLiteral("Unbekannte Bilddateierweiterung (.)");  // ")" sorts before "."
        } else {
            // The window already shows the picture, so the damage comes to light only when the
            // double-click reads the file again.
            content.Bytes("Bilder/1.BMP", "BM damaged");
            message = DefaultErrorText(LoadError(content.StdPath("Bilder/1.BMP")));
        }
        DoubleClick(&form, OnPreview);
        QCOMPARE(started.dialogs.Boxes.size(), std::size_t{1});
        QCOMPARE(started.dialogs.Boxes[0].Text, message);
        QCOMPARE(started.dialogs.Boxes[0].Icon, MessageIcon::Stop);
        QCOMPARE(form.Parts().preview->geometry(), Home);
        QVERIFY(!form.Zoom().Active());
        QVERIFY(!form.Zoom().DragArmed());
        QVERIFY(NoneHidden(NormalViewControls(form)));
        QVERIFY(!form.Parts().orderFormLink->isHidden());
        QVERIFY(form.Marquee().Timer().isActive());
        // The navigation below the preview's would-be place still answers.
        QCOMPARE(form.Router().ControlAt({160, 275}), form.Parts().nextButton);
        QVERIFY(form.Session().PathOnShow().empty());
        QVERIFY(form.Parts().preview->Empty());
        content.Picture("Bilder/1.BMP", {1000, 800}, Qt::red);
        HandleEvent([&] { form.Session().ShowCurrentPicture(); });
        // Still the one box from the double-click: the reload adds no error.
        QCOMPARE(started.dialogs.Boxes.size(), std::size_t{1});
        QCOMPARE(form.Session().PathOnShow(), content.StdPath("Bilder/1.BMP"));
        QVERIFY(AllPixels(Surface(form), QRect(0, 93, 338, 270), Qt::red));
    }

    // Damage in scans that the preview skips is reported when zoom decodes the full picture;
    // the normal view stays whole.
    void zoomMeetsDamageThePreviewSkipped() {
        ContentFolder content;
        // Large enough for the preview to get by without the damaged scan: 4400 columns shrink to
        // 338.
        const QByteArray jpeg = JpegDamagedInSecondScan({4400, 3300});
        // Stops here if the helper built no JPEG, rather than at a later check that would point
        // elsewhere.
        QVERIFY(!jpeg.isEmpty());
        content.Bytes("Bilder/1.JPG", jpeg);
        StartedWindow started(content);
        MainWindow& form = started.form;
        QVERIFY(started.dialogs.Boxes.empty());
        QCOMPARE(form.Session().PathOnShow(), content.StdPath("Bilder/1.JPG"));
        const QImage preview = Surface(form);
        // Some of the picture must have been drawn; an all-white preview would mean that it had
        // failed already.
        QVERIFY(!AllPixels(preview, QRect(0, 100, 338, 250), Qt::white));

        DoubleClick(&form, OnPreview);
        QCOMPARE(started.dialogs.Boxes.size(), std::size_t{1});
        // The number comes from libjpeg's own header, so the expected text follows the library the
        // test is built with.
        QCOMPARE(started.dialogs.Boxes[0].Text,
                 DefaultErrorText(QStringLiteral("JPEG-Fehlernr. %1").arg(JERR_BAD_PROGRESSION)));
        QCOMPARE(form.Parts().preview->geometry(), Home);
        QVERIFY(!form.Zoom().Active());
        QVERIFY(NoneHidden(NormalViewControls(form)));
    }

    // Moves while no drag is in progress change nothing, in either view.
    void movesWithoutDrag() {
        ContentFolder content;
        content.Picture("Bilder/1.BMP", {1000, 800}, Qt::red);
        StartedWindow started(content);
        MainWindow& form = started.form;
        LeftPress(&form, OnPreview);
        // In the normal view a press arms nothing, so even a move with the button held leaves the
        // preview at Home.
        DragTo(&form, {10, 10});
        LeftRelease(&form, {10, 10});
        QCOMPARE(form.Parts().preview->geometry(), Home);
        QVERIFY(!form.Zoom().DragArmed());
        DoubleClick(&form, OnPreview);
        // Zoomed and armed, but with no press since entering: the move alone must not start a
        // drag.
        SendMouse(&form, QEvent::MouseMove, {10, 10}, Qt::NoButton, Qt::NoButton);
        QCOMPARE(form.Parts().preview->pos(), QPoint(0, 0));
    }
};

// Widgets need a QApplication, which this main creates before the tests run.
QTEST_MAIN(ZoomTest)
#include "test_zoom.moc"
