/*
 * Checks which control of the main window receives a mouse event and in what order its handlers
 * run. Raw events go to the window, or to the list's viewport, and a Journal hooked into chosen
 * controls notes every call with coordinates relative to that control; the test then compares the
 * whole list. Entries are thus exact in number and order, and an unexpected call fails as surely
 * as a missing one. Watch must be called before the events are sent.
 */
#include <QtTest>

#include "UiFixture.h"
#include "ui/Fonts.h"

using namespace pixaro;
using namespace pixaro::test;

namespace {

// What one control's handlers saw, in order: "down L 3,4", "move 1,2", "up R 5,6", "click",
// "dbl".
struct Journal {
    std::vector<QString> Entries;
    QObject* LastSender = nullptr;

    // Assigns all five handlers, so whatever the window had set on this control is replaced and
    // its usual action does not run. The lambdas copy the name but hold a pointer to this journal,
    // which must therefore stay in place while the control receives events.
    void Watch(DrawnControl* control, const QString& name) {
        control->Events.Click = [this, name](QObject* sender) { Add(sender, name + " click"); };
        control->Events.DoubleClick = [this, name](QObject* sender) { Add(sender, name + " dbl"); };
        control->Events.Press = [this, name](QObject* sender, Qt::MouseButton button, PointerState,
                                             int x, int y) {
            Add(sender, QStringLiteral("%1 down %2 %3,%4").arg(name, Button(button)).arg(x).arg(y));
        };
        control->Events.Move = [this, name](QObject* sender, PointerState, int x, int y) {
            Add(sender, QStringLiteral("%1 move %2,%3").arg(name).arg(x).arg(y));
        };
        control->Events.Release = [this, name](QObject* sender, Qt::MouseButton button,
                                               PointerState, int x, int y) {
            Add(sender, QStringLiteral("%1 up %2 %3,%4").arg(name, Button(button)).arg(x).arg(y));
        };
    }
    static QString Button(Qt::MouseButton button) {
        // Any button other than left and right reads as "M".
        return button == Qt::LeftButton ? "L" : button == Qt::RightButton ? "R" : "M";
    }
    void Add(QObject* sender, const QString& entry) {
        LastSender = sender;
        Entries.push_back(entry);
    }
};

}  // namespace

// Expected coordinates follow from each control's top left corner: 136,256 for the next button,
// 276,11 for the preview and 8,40 for the hot area. A window point of 140,260 is therefore 4,4 on
// the next button. Moving a control in the layout changes these numbers throughout.
class RoutingTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { InstallFontSubstitutions(); }

    void controlAtPoint_data() {
        QTest::addColumn<QPoint>("pos");
        QTest::addColumn<bool>("prizeShown");
        QTest::addColumn<QString>("expected");  // empty: the window or the list takes it

        QTest::newRow("background corner") << QPoint(2, 2) << false << "Backg";
        // The same point is tested with the hot area hidden and shown: hidden it falls through to
        // the background, shown it wins.
        QTest::newRow("cartoon, prize off") << QPoint(100, 100) << false << "Backg";
        QTest::newRow("cartoon, prize on") << QPoint(100, 100) << true << "Gewinnshape";
        QTest::newRow("marquee under hot area") << QPoint(100, 125) << true << "Gewinnshape";
        // This and the next row fix the stacking order at a point where hint line and hot area
        // overlap: the hot area lies on top, and the hint line gets the point only while it is
        // hidden.
        QTest::newRow("hint line over hot area edge") << QPoint(100, 230) << false << "Label1";
        QTest::newRow("hot area over hint line") << QPoint(100, 230) << true << "Gewinnshape";
        QTest::newRow("hint line over navigation row") << QPoint(100, 257) << false << "Label1";
        QTest::newRow("navigation below hint line") << QPoint(100, 259) << false << "SBPrev";
        // The two buttons meet here: x = 136 is the first column of the next button, x = 135 still
        // belongs to the previous one.
        QTest::newRow("next over previous") << QPoint(136, 270) << false << "SBNext";
        QTest::newRow("previous") << QPoint(135, 270) << false << "SBPrev";
        QTest::newRow("preview") << QPoint(300, 100) << false << "Bild";
        QTest::newRow("list") << QPoint(100, 300) << false << "";
        QTest::newRow("counter") << QPoint(10, 460) << false << "BildNr";
        QTest::newRow("holder never takes") << QPoint(230, 45) << false << "Backg";
    }

    void controlAtPoint() {
        QFETCH(QPoint, pos);
        QFETCH(bool, prizeShown);
        QFETCH(QString, expected);
        ContentFolder content;
        MainWindow form(content.Folder());
        // Marquee and hot area are switched together, so the row for the overlapped marquee tests
        // two visible controls and not a hidden one.
        form.Parts().prizeMarquee->setVisible(prizeShown);
        form.Parts().prizeArea->setVisible(prizeShown);
        // Maps the names used in the rows to the controls of this window. It is built for each row
        // because the pointers belong to the form just created.
        const std::map<QString, DrawnControl*> names{
            {"Backg", form.Parts().background},   {"Gewinnshape", form.Parts().prizeArea},
            {"Label1", form.Parts().zoomHint},    {"SBPrev", form.Parts().previousButton},
            {"SBNext", form.Parts().nextButton},  {"Bild", form.Parts().preview},
            {"BildNr", form.Parts().counterLabel}};
        // An empty name stands for a null result. A name absent from the map makes at() throw, so
        // a misspelt row cannot pass unnoticed.
        QCOMPARE(form.Router().ControlAt(pos), expected.isEmpty() ? nullptr : names.at(expected));
    }

    void hiddenBackgroundLeavesTheWindow() {
        ContentFolder content;
        MainWindow form(content.Folder());
        form.Parts().background->hide();
        // With nothing else at the corner, the result is null and not some other control.
        QCOMPARE(form.Router().ControlAt(QPoint(2, 2)), nullptr);
    }

    // A left press holds the pointer: moves and the release reach the pressed control
    // wherever the pointer is, and a release outside is no click.
    void leftPressHoldsThePointer() {
        ContentFolder content;
        MainWindow form(content.Folder());
        Journal journal;
        journal.Watch(form.Parts().nextButton, "next");
        journal.Watch(form.Parts().preview, "bild");
        SendMouse(&form, QEvent::MouseButtonPress, {140, 260}, Qt::LeftButton, Qt::LeftButton);
        SendMouse(&form, QEvent::MouseMove, {300, 20}, Qt::NoButton, Qt::LeftButton);
        // A point outside the window still counts: -5,700 less the corner 136,256 gives -141,444,
        // so negative and oversized coordinates are passed on unclipped.
        SendMouse(&form, QEvent::MouseMove, {-5, 700}, Qt::NoButton, Qt::LeftButton);
        SendMouse(&form, QEvent::MouseButtonRelease, {300, 20}, Qt::LeftButton, Qt::NoButton);
        // The preview is watched too and lies under 300,20, so the lack of any "bild" entry shows
        // that it was bypassed.
        const std::vector<QString> expected{"next down L 4,4", "next move 164,-236",
                                            "next move -141,444", "next up L 164,-236"};
        QCOMPARE(journal.Entries, expected);
        QCOMPARE(journal.LastSender, form.Parts().nextButton);
    }

    // A handler's modal dialog took the release of the preview's press: the hold ends as soon
    // as the left button is found no longer down, and the next click counts.
    void holdEndsWhenTheReleaseWentElsewhere_data() {
        QTest::addColumn<QString>("between");
        // Without anything in between, the left press of the following click must itself end the
        // old hold; otherwise it would go to the preview.
        QTest::newRow("nothing") << "";
        QTest::newRow("move without the button") << "move";
        QTest::newRow("right press without it") << "right";
        QTest::newRow("window blocked") << "blocked";
        QTest::newRow("window deactivated") << "deactivated";
    }
    void holdEndsWhenTheReleaseWentElsewhere() {
        QFETCH(QString, between);
        ContentFolder content;
        MainWindow form(content.Folder());
        Journal journal;
        journal.Watch(form.Parts().nextButton, "next");
        // Presses the preview and never sends the release, which leaves the hold open. The preview
        // is not watched, as only the next button's entries matter here.
        SendMouse(&form, QEvent::MouseButtonPress, {300, 100}, Qt::LeftButton, Qt::LeftButton);
        if (between == "move")
            SendMouse(&form, QEvent::MouseMove, {160, 275}, Qt::NoButton, Qt::NoButton);
        if (between == "right") {
            SendMouse(&form, QEvent::MouseButtonPress, {160, 275}, Qt::RightButton,
                      Qt::RightButton);
            SendMouse(&form, QEvent::MouseButtonRelease, {160, 275}, Qt::RightButton, Qt::NoButton);
        }
        if (between == "blocked" || between == "deactivated") {
            // These events are sent directly to the window, so the test needs no real dialog and
            // no change of focus by the window system.
            QEvent event(between == "blocked" ? QEvent::WindowBlocked : QEvent::WindowDeactivate);
            QApplication::sendEvent(&form, &event);
        }
        // The move and the right press above may have reached the next button already; only the
        // final click is to be compared.
        journal.Entries.clear();
        Click(&form, {160, 275});
        const std::vector<QString> expected{"next down L 24,19", "next click", "next up L 24,19"};
        QCOMPARE(journal.Entries, expected);
    }

    void clickIsPressAndReleaseInside() {
        ContentFolder content;
        MainWindow form(content.Folder());
        Journal journal;
        journal.Watch(form.Parts().nextButton, "next");
        SendMouse(&form, QEvent::MouseButtonPress, {140, 260}, Qt::LeftButton, Qt::LeftButton);
        // Press and release are 50 pixels apart, yet both lie on the button, so the distance does
        // not matter. The click is reported before the release handler runs.
        SendMouse(&form, QEvent::MouseButtonRelease, {190, 280}, Qt::LeftButton, Qt::NoButton);
        const std::vector<QString> expected{"next down L 4,4", "next click", "next up L 54,24"};
        QCOMPARE(journal.Entries, expected);
    }

    // Right and middle presses hold nothing: moves and the release go where the pointer is.
    void rightPressHoldsNothing() {
        QFETCH(Qt::MouseButton, button);
        ContentFolder content;
        MainWindow form(content.Folder());
        Journal journal;
        journal.Watch(form.Parts().nextButton, "next");
        journal.Watch(form.Parts().preview, "bild");
        SendMouse(&form, QEvent::MouseButtonPress, {140, 260}, button, button);
        // The button is still down during this move, yet the preview receives it: 300,20 less
        // 276,11 is 24,9.
        SendMouse(&form, QEvent::MouseMove, {300, 20}, Qt::NoButton, button);
        SendMouse(&form, QEvent::MouseButtonRelease, {300, 20}, button, Qt::NoButton);
        const QString b = Journal::Button(button);
        const std::vector<QString> expected{"next down " + b + " 4,4", "bild move 24,9",
                                            "bild up " + b + " 24,9"};
        QCOMPARE(journal.Entries, expected);
    }
    // Supplies the rows although it stands after its test; Qt finds it by name.
    void rightPressHoldsNothing_data() {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::newRow("right") << Qt::RightButton;
        QTest::newRow("middle") << Qt::MiddleButton;
    }

    // The toolkit's double-click: press, release, double-click, release. The double-click
    // handler runs before the further press, which is no click.
    void doubleClickOrder() {
        ContentFolder content;
        MainWindow form(content.Folder());
        Journal journal;
        journal.Watch(form.Parts().preview, "bild");
        SendMouse(&form, QEvent::MouseButtonPress, {300, 20}, Qt::LeftButton, Qt::LeftButton);
        SendMouse(&form, QEvent::MouseButtonRelease, {300, 20}, Qt::LeftButton, Qt::NoButton);
        SendMouse(&form, QEvent::MouseButtonDblClick, {300, 20}, Qt::LeftButton, Qt::LeftButton);
        SendMouse(&form, QEvent::MouseButtonRelease, {300, 20}, Qt::LeftButton, Qt::NoButton);
        // Four events give six entries. The first release yields a click and an up, the
        // double-click event yields dbl and then down, and the last release yields an up only, so
        // one double-click counts as a single click.
        const std::vector<QString> expected{"bild down L 24,9", "bild click",
                                            "bild up L 24,9",   "bild dbl",
                                            "bild down L 24,9", "bild up L 24,9"};
        QCOMPARE(journal.Entries, expected);
    }

    void rightDoubleClickIsNoDoubleClick() {
        ContentFolder content;
        MainWindow form(content.Folder());
        Journal journal;
        journal.Watch(form.Parts().preview, "bild");
        SendMouse(&form, QEvent::MouseButtonDblClick, {300, 20}, Qt::RightButton, Qt::RightButton);
        // The event still arrives as an ordinary press; only the double-click handler is left out.
        const std::vector<QString> expected{"bild down R 24,9"};
        QCOMPARE(journal.Entries, expected);
    }

    void hiddenControlTakesNothing() {
        ContentFolder content;
        MainWindow form(content.Folder());
        Journal journal;
        journal.Watch(form.Parts().prizeArea, "shape");
        journal.Watch(form.Parts().background, "backg");
        // The hot area is hidden in a new window, so the background takes this move. Its corner is
        // that of the window, which leaves the coordinates unchanged.
        SendMouse(&form, QEvent::MouseMove, {100, 100}, Qt::NoButton, Qt::NoButton);
        form.Parts().prizeArea->show();
        SendMouse(&form, QEvent::MouseMove, {100, 101}, Qt::NoButton, Qt::NoButton);
        const std::vector<QString> expected{"backg move 100,100", "shape move 92,61"};
        QCOMPARE(journal.Entries, expected);
    }

    // The toolkit keeps the pointer for the list after any press on it; only a left press
    // may hold it, so after a right press moves off the list reach the controls there.
    void listHoldsOnlyForLeftPress() {
        ContentFolder content;
        MainWindow form(content.Folder());
        Journal journal;
        journal.Watch(form.Parts().nextButton, "next");
        QWidget* viewport = form.Parts().pictureList->viewport();
        // Events for the list carry viewport coordinates, so the window point 150,270 on the next
        // button is converted first. That point is 14,14 on the button.
        const QPoint offList = viewport->mapFrom(&form, QPoint(150, 270));
        const QPoint onList(10, 10);
        SendMouse(viewport, QEvent::MouseButtonPress, onList, Qt::RightButton, Qt::RightButton);
        // Sent to the viewport although the point lies outside it, just as the toolkit delivers
        // moves while a button is held.
        SendMouse(viewport, QEvent::MouseMove, offList, Qt::NoButton, Qt::RightButton);
        SendMouse(viewport, QEvent::MouseButtonRelease, offList, Qt::RightButton, Qt::NoButton);
        SendMouse(viewport, QEvent::MouseButtonPress, onList, Qt::LeftButton, Qt::LeftButton);
        SendMouse(viewport, QEvent::MouseMove, offList, Qt::NoButton, Qt::LeftButton);
        SendMouse(viewport, QEvent::MouseButtonRelease, offList, Qt::LeftButton, Qt::NoButton);
        // Both entries come from the right-button sequence. The left-button sequence adds none,
        // since the list keeps its moves and its release.
        const std::vector<QString> expected{"next move 14,14", "next up R 14,14"};
        QCOMPARE(journal.Entries, expected);
    }

    void cursorFollowsTheControlUnderThePointer() {
        ContentFolder content;
        MainWindow form(content.Folder());
        SendMouse(&form, QEvent::MouseMove, {150, 270}, Qt::NoButton, Qt::NoButton);
        // The shape is read from the window, which takes over the cursor of whichever control is
        // under the pointer. The steps go from the next button to the background and on to the
        // preview, so the hand must both disappear and come back.
        QCOMPARE(form.cursor().shape(), Qt::PointingHandCursor);
        SendMouse(&form, QEvent::MouseMove, {150, 200}, Qt::NoButton, Qt::NoButton);
        QCOMPARE(form.cursor().shape(), Qt::ArrowCursor);
        SendMouse(&form, QEvent::MouseMove, {400, 200}, Qt::NoButton, Qt::NoButton);
        QCOMPARE(form.cursor().shape(), Qt::PointingHandCursor);
    }
};

// Each test source has its own main(), so the two classes are built as separate programs.
QTEST_MAIN(RoutingTest)
#include "test_routing.moc"
