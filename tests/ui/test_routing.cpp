#include <QtTest>

#include "UiFixture.h"
#include "ui/Fonts.h"

using namespace pixaro;
using namespace pixaro::test;

namespace {

// The drawn controls the cases name, by their form names.
std::map<QString, DrawnControl*> Controls(const MainWindow& form) {
    return {{"Backg", form.Parts().background},      {"Gewinn", form.Parts().prizeMarquee},
            {"Gewinnshape", form.Parts().prizeArea}, {"Label1", form.Parts().zoomHint},
            {"SBPrev", form.Parts().previousButton}, {"SBNext", form.Parts().nextButton},
            {"Bild", form.Parts().preview},          {"BildNr", form.Parts().counterLabel}};
}

// What the watched controls' handlers saw, in order: "SBNext down L 3,4", "Bild move 1,2",
// "SBNext up R 5,6", "SBNext click", "Bild dbl". A handler given another sender than its own
// control says so, so that every case also checks the sender.
struct Journal {
    QStringList Entries;

    void Watch(DrawnControl* control, const QString& name) {
        control->Events.Click = [=, this](QObject* sender) {
            Add(control, sender, name + " click");
        };
        control->Events.DoubleClick = [=, this](QObject* sender) {
            Add(control, sender, name + " dbl");
        };
        control->Events.Press = [=, this](QObject* sender, Qt::MouseButton button, PointerState,
                                          int x, int y) {
            Add(control, sender,
                QStringLiteral("%1 down %2 %3,%4").arg(name, Button(button)).arg(x).arg(y));
        };
        control->Events.Move = [=, this](QObject* sender, PointerState, int x, int y) {
            Add(control, sender, QStringLiteral("%1 move %2,%3").arg(name).arg(x).arg(y));
        };
        control->Events.Release = [=, this](QObject* sender, Qt::MouseButton button, PointerState,
                                            int x, int y) {
            Add(control, sender,
                QStringLiteral("%1 up %2 %3,%4").arg(name, Button(button)).arg(x).arg(y));
        };
    }
    static QString Button(Qt::MouseButton button) {
        return button == Qt::LeftButton ? "L" : button == Qt::RightButton ? "R" : "M";
    }
    void Add(const QObject* control, const QObject* sender, const QString& entry) {
        Entries.push_back(sender == control ? entry : entry + " from another sender");
    }
};

Qt::MouseButton ButtonNamed(const QString& name) {
    return name == "L" ? Qt::LeftButton : name == "R" ? Qt::RightButton : Qt::MiddleButton;
}

QPoint PointNamed(const QString& xy) {
    const QStringList parts = xy.split(u',');
    return {parts[0].toInt(), parts[1].toInt()};
}

// Runs one case's steps on the window; positions are window coordinates throughout:
//   "press|double|release L|M|R x,y"  a button event; the buttons held follow from them
//   "move x,y"                         a move with the buttons held
//   "lost L"                           the button went up where the window did not see it
//   "blocked", "deactivated"           a modal dialog blocked the window, it lost activation
//   "show <name>", "hide <name>"       a control shown or hidden
//   "list <event>"                     a pointer event arriving at the list instead
void Run(MainWindow& form, const QStringList& steps) {
    Qt::MouseButtons held;
    for (const QString& step : steps) {
        QStringList words = step.split(u' ');
        QWidget* target = &form;
        if (words[0] == "list") {
            target = form.Parts().pictureList->viewport();
            words.removeFirst();
        }
        const QString& kind = words[0];
        if (kind == "show" || kind == "hide") {
            Controls(form).at(words[1])->setVisible(kind == "show");
        } else if (kind == "lost") {
            held &= ~ButtonNamed(words[1]);
        } else if (kind == "blocked" || kind == "deactivated") {
            QEvent event(kind == "blocked" ? QEvent::WindowBlocked : QEvent::WindowDeactivate);
            QApplication::sendEvent(&form, &event);
        } else if (kind == "move") {
            const QPoint pos = target->mapFrom(&form, PointNamed(words[1]));
            SendMouse(target, QEvent::MouseMove, pos, Qt::NoButton, held);
        } else {
            const Qt::MouseButton button = ButtonNamed(words[1]);
            const QPoint pos = target->mapFrom(&form, PointNamed(words[2]));
            QEvent::Type type = QEvent::MouseButtonRelease;
            if (kind == "release") {
                held &= ~button;
            } else {
                type = kind == "press" ? QEvent::MouseButtonPress : QEvent::MouseButtonDblClick;
                held |= button;
            }
            SendMouse(target, type, pos, button, held);
        }
    }
}

}  // namespace

class RoutingTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { InstallFontSubstitutions(); }

    void controlAtPoint_data() {
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<QPoint>("pos");
        QTest::addColumn<QString>("expected");  // empty: the window or the list takes it

        const QStringList prizeOff{"hide Gewinn", "hide Gewinnshape"};
        const QStringList prizeOn{"show Gewinn", "show Gewinnshape"};
        QTest::newRow("background corner") << prizeOff << QPoint(2, 2) << "Backg";
        QTest::newRow("hidden background leaves the window")
            << QStringList{"hide Backg"} << QPoint(2, 2) << "";
        QTest::newRow("cartoon, prize off") << prizeOff << QPoint(100, 100) << "Backg";
        QTest::newRow("cartoon, prize on") << prizeOn << QPoint(100, 100) << "Gewinnshape";
        QTest::newRow("marquee under hot area") << prizeOn << QPoint(100, 125) << "Gewinnshape";
        QTest::newRow("hint line over hot area edge") << prizeOff << QPoint(100, 230) << "Label1";
        QTest::newRow("hot area over hint line") << prizeOn << QPoint(100, 230) << "Gewinnshape";
        QTest::newRow("hint line over navigation row") << prizeOff << QPoint(100, 257) << "Label1";
        QTest::newRow("navigation below hint line") << prizeOff << QPoint(100, 259) << "SBPrev";
        QTest::newRow("next over previous") << prizeOff << QPoint(136, 270) << "SBNext";
        QTest::newRow("previous") << prizeOff << QPoint(135, 270) << "SBPrev";
        QTest::newRow("preview") << prizeOff << QPoint(300, 100) << "Bild";
        QTest::newRow("list") << prizeOff << QPoint(100, 300) << "";
        QTest::newRow("counter") << prizeOff << QPoint(10, 460) << "BildNr";
        QTest::newRow("holder never takes") << prizeOff << QPoint(230, 45) << "Backg";
    }

    void controlAtPoint() {
        QFETCH(QStringList, setup);
        QFETCH(QPoint, pos);
        QFETCH(QString, expected);
        ContentFolder content;
        MainWindow form(content.Folder());
        Run(form, setup);
        QCOMPARE(form.Router().ControlAt(pos),
                 expected.isEmpty() ? nullptr : Controls(form).at(expected));
    }

    // What the watched controls' handlers see of a run of pointer events.
    void journal_data() {
        QTest::addColumn<QStringList>("watched");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("journal");

        // A left press holds the pointer: moves and the release reach the pressed control
        // wherever the pointer is, and a release outside is no click.
        QTest::newRow("left press holds the pointer")
            << QStringList{"SBNext", "Bild"}
            << QStringList{"press L 140,260", "move 300,20", "move -5,700", "release L 300,20"}
            << QStringList{"SBNext down L 4,4", "SBNext move 164,-236", "SBNext move -141,444",
                           "SBNext up L 164,-236"};

        // A handler's modal dialog took the release of the preview's press: the hold ends as
        // soon as the left button is found no longer down, and the next click counts.
        const QStringList pressedPreview{"press L 300,100", "lost L"};
        const QStringList nextClicked{"press L 160,275", "release L 160,275"};
        const QStringList nextClick{"SBNext down L 24,19", "SBNext click", "SBNext up L 24,19"};
        QTest::newRow("hold ends: nothing between")
            << QStringList{"SBNext"} << pressedPreview + nextClicked << nextClick;
        QTest::newRow("hold ends: move without the button")
            << QStringList{"SBNext"} << pressedPreview + QStringList{"move 160,275"} + nextClicked
            << QStringList{"SBNext move 24,19"} + nextClick;
        QTest::newRow("hold ends: right press without it")
            << QStringList{"SBNext"}
            << pressedPreview + QStringList{"press R 160,275", "release R 160,275"} + nextClicked
            << QStringList{"SBNext down R 24,19", "SBNext up R 24,19"} + nextClick;
        QTest::newRow("hold ends: window blocked")
            << QStringList{"SBNext"} << pressedPreview + QStringList{"blocked"} + nextClicked
            << nextClick;
        QTest::newRow("hold ends: window deactivated")
            << QStringList{"SBNext"} << pressedPreview + QStringList{"deactivated"} + nextClicked
            << nextClick;

        QTest::newRow("click is press and release inside")
            << QStringList{"SBNext"} << QStringList{"press L 140,260", "release L 190,280"}
            << QStringList{"SBNext down L 4,4", "SBNext click", "SBNext up L 54,24"};

        // Right and middle presses hold nothing: moves and the release go where the pointer is.
        for (const QString b : {"R", "M"})
            QTest::newRow(qPrintable(b + " press holds nothing"))
                << QStringList{"SBNext", "Bild"}
                << QStringList{"press " + b + " 140,260", "move 300,20", "release " + b + " 300,20"}
                << QStringList{"SBNext down " + b + " 4,4", "Bild move 24,9",
                               "Bild up " + b + " 24,9"};

        // The toolkit's double-click: press, release, double-click, release. The double-click
        // handler runs before the further press, which is no click.
        QTest::newRow("double-click order")
            << QStringList{"Bild"}
            << QStringList{"press L 300,20", "release L 300,20", "double L 300,20",
                           "release L 300,20"}
            << QStringList{"Bild down L 24,9", "Bild click",       "Bild up L 24,9",
                           "Bild dbl",         "Bild down L 24,9", "Bild up L 24,9"};
        QTest::newRow("right double-click is no double-click")
            << QStringList{"Bild"} << QStringList{"double R 300,20"}
            << QStringList{"Bild down R 24,9"};

        QTest::newRow("hidden control takes nothing")
            << QStringList{"Gewinnshape", "Backg"}
            << QStringList{"move 100,100", "show Gewinnshape", "move 100,101"}
            << QStringList{"Backg move 100,100", "Gewinnshape move 92,61"};

        // The toolkit keeps the pointer for the list after any press on it; only a left press
        // may hold it, so after a right press moves off the list reach the controls there.
        // 91,307 is the list's viewport point 10,10.
        QTest::newRow("list holds only for a left press")
            << QStringList{"SBNext"}
            << QStringList{"list press R 91,307", "list move 150,270", "list release R 150,270",
                           "list press L 91,307", "list move 150,270", "list release L 150,270"}
            << QStringList{"SBNext move 14,14", "SBNext up R 14,14"};
    }

    void journal() {
        QFETCH(QStringList, watched);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, journal);
        ContentFolder content;
        MainWindow form(content.Folder());
        Journal seen;
        for (const QString& name : watched) seen.Watch(Controls(form).at(name), name);
        Run(form, steps);
        QCOMPARE(seen.Entries, journal);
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
