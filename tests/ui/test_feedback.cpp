/*
 * Sends mouse events to the main window along written paths and checks how its label-buttons
 * answer: their colours, which clicks run a command, and when they are redrawn. PointerPath turns
 * words such as "press L Exit" into events at fixed window points and remembers the buttons held
 * in between. The later tests click Info and Exit for their effects, once with the boxes recorded
 * and once with the real toolkit box, and finally let the event loop run until the program ends.
 */
#include <QMessageBox>
#include <QtTest>

#include "UiFixture.h"
#include "ui/Fonts.h"

using namespace pixaro;
using namespace pixaro::test;

namespace {

// Window points of the label-buttons and of the other controls a path crosses.
const std::map<QString, QPoint> Places{
    {"Info", {40, 312}},    {"<<", {30, 275}},       {">>", {230, 275}},     {"<", {100, 275}},
    {">", {160, 275}},      {"Copy", {40, 392}},     {"Exit", {40, 432}},    {"Print", {40, 352}},
    {"Backg", {150, 200}},  {"Beschr", {150, 462}},  {"BildNr", {20, 462}},  {"list", {150, 350}},
    {"Label1", {100, 240}}, {"preview", {400, 200}}, {"cartoon", {100, 100}}};

// One step of a pointer path: "move <place>", "press L|R|M <place>", "release L|R|M <place>".
// A left press holds the left button for the moves that follow until its release.
struct PointerPath {
    MainWindow& form;
    // The buttons that are down between steps. Qt reports them with each mouse event, so a move
    // during a press has to carry them.
    Qt::MouseButtons held;

    void Step(const QString& step) {
        const QStringList words = step.split(u' ');
        // The place is the last word in each kind of step; a name missing from the table makes
        // at() throw instead of clicking somewhere else.
        const QPoint pos = Places.at(words.back());
        if (words[0] == "move") {
            // A move is caused by no button, so it names none and passes on the held ones.
            SendMouse(&form, QEvent::MouseMove, pos, Qt::NoButton, held);
            return;
        }
        const Qt::MouseButton button = words[1] == "L"   ? Qt::LeftButton
                                       : words[1] == "R" ? Qt::RightButton
                                                         : Qt::MiddleButton;
        if (words[0] == "press") {
            // As Qt does it, a press already counts its own button among those held, while a
            // release further down no longer does.
            held |= button;
            SendMouse(&form, QEvent::MouseButtonPress, pos, button, held);
        } else if (words[0] == "double") {
            // "double L <place>" is a step as well. It stands for the second press of a
            // double-click, so a path writes press, release, double, release.
            held |= button;
            SendMouse(&form, QEvent::MouseButtonDblClick, pos, button, held);
        } else {
            held &= ~Qt::MouseButtons(button);
            SendMouse(&form, QEvent::MouseButtonRelease, pos, button, held);
        }
    }
};

// The colours of the eight label-buttons in creation order, one letter each.
QString Colours(const MainWindow& form) {
    QString letters;
    for (const TextLabel* button : form.LabelButtons()) {
        const QColor colour = button->FontColor();
        // A colour outside the three known ones becomes "?", so it fails the comparison at a
        // visible position.
        letters += colour == TextWhite    ? u'W'
                   : colour == TextYellow ? u'Y'
                   : colour == TextRed    ? u'R'
                                          : u'?';
    }
    return letters;
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
  public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int Count = 0;

  protected:
    // Returning false lets the event go on to the widget, so the counting does not keep it from
    // being painted.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++Count;
        return false;
    }
};

// Kept as separate lines because the text handed to the box joins them with '\r', while the
// toolkit's box is expected to show them joined with '\n'.
const QStringList InfoLines{
    "Sie können mit den Buttons '<' und '>' jeweils ein Bild vor bzw. zurück blättern.",
    "Durch einen Doppelklick auf die 'Bildvorschau' können Sie das gewählte Bild in "
    "Originalgröße betrachten.",
    "Bei gedrückter Maustaste läßt es sich dann so verschieben, daß auch Bereiche des Bildes "
    "außerhalb des Anzeigefeldesbetrachtet werden können.",
    "Ein erneuter Doppelklick verkleinert das Bild wieder."};

}  // namespace

class FeedbackTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { InstallFontSubstitutions(); }

    // Expected colours in the order Info, <<, >>, <, >, Copy, Exit, Print.
    void pointerPaths_data() {
        QTest::addColumn<QStringList>("path");
        QTest::addColumn<bool>("prizeShown");
        QTest::addColumn<QString>("colours");
        QTest::newRow("at rest") << QStringList{} << false << "WWWWWWWW";
        // The pointer jumps from one label to the next with no point in between, so the move onto
        // "<" must itself turn ">" white again.
        QTest::newRow("> straight onto <")
            << QStringList{"move >", "move <"} << false << "WWWYWWWW";
        QTest::newRow("<< straight onto <")
            << QStringList{"move <<", "move <"} << false << "WWWYWWWW";
        QTest::newRow("Print straight onto <<")
            << QStringList{"move Print", "move <<"} << false << "WYWWWWWW";
        // The background, the path, the counter and the prize area reset the colours when the
        // pointer reaches them.
        QTest::newRow("Info onto the background")
            << QStringList{"move Info", "move Backg"} << false << "WWWWWWWW";
        QTest::newRow("Copy onto the path")
            << QStringList{"move Copy", "move Beschr"} << false << "WWWWWWWW";
        QTest::newRow("Copy onto the counter")
            << QStringList{"move Copy", "move BildNr"} << false << "WWWWWWWW";
        // The prize area is hidden in the other rows; here it is made visible so that the move can
        // land on it.
        QTest::newRow("> onto the prize area")
            << QStringList{"move >", "move cartoon"} << true << "WWWWWWWW";
        // The list, the hint line and the preview do not reset the colours, so the label left last
        // stays yellow.
        QTest::newRow("Info into the list")
            << QStringList{"move Info", "move list"} << false << "YWWWWWWW";
        QTest::newRow("> onto the hint line")
            << QStringList{"move >", "move Label1"} << false << "WWWWYWWW";
        QTest::newRow("> onto the preview")
            << QStringList{"move >", "move preview"} << false << "WWWWYWWW";
        QTest::newRow("right press on Exit")
            << QStringList{"move Exit", "press R Exit"} << false << "WWWWWWRW";
        // Any button turns the label red, and letting go does not change it back.
        QTest::newRow("middle press and release on Print")
            << QStringList{"move Print", "press M Print", "release M Print"} << false << "WWWWWWWR";
        // While the left button is held, the moves still go to Exit and turn it from red to
        // yellow. The release outside is no click, so the window stays open.
        QTest::newRow("left press on Exit, released outside")
            << QStringList{"move Exit", "press L Exit", "move Backg", "release L Backg"} << false
            << "WWWWWWYW";
        QTest::newRow("left click on Info stays red")
            << QStringList{"move Info", "press L Info", "release L Info"} << false << "RWWWWWWW";
        // The move over the list leaves Copy red; the move onto Print then turns Copy white and
        // Print yellow.
        QTest::newRow("red until the next move over a label-button")
            << QStringList{"move Copy", "press R Copy", "release R Copy", "move list", "move Print"}
            << false << "WWWWWWWY";
        // The held press keeps the move with "<<", so ">" stays white although the pointer is over
        // it.
        QTest::newRow("a press held on << keeps the moves there")
            << QStringList{"move <<", "press L <<", "move >"} << false << "WYWWWWWW";
    }
    void pointerPaths() {
        QFETCH(QStringList, path);
        QFETCH(bool, prizeShown);
        QFETCH(QString, colours);
        ContentFolder content;
        // A click on Info opens a box; recorded, it does not stop the path to wait for an answer.
        RecordedDialogs dialogs;
        Windows windows(content);
        MainWindow& form = *windows.main;
        form.ShowMainWindow();
        // Set after the window is shown, so that the row decides whether the area is visible and
        // not the empty folder.
        form.Parts().prizeArea->setVisible(prizeShown);
        PointerPath pointer{form, Qt::NoButton};
        for (const QString& step : path) pointer.Step(step);
        QCOMPARE(Colours(form), colours);
        // None of the paths may have closed the window, including those that press on Exit.
        QVERIFY(form.isVisible());
    }

    // Commands run on a left click only; a double-click runs its command once.
    void commandsOnClickOnly_data() {
        QTest::addColumn<QStringList>("path");
        QTest::addColumn<QString>("counter");
        QTest::newRow("left click") << QStringList{"press L >", "release L >"} << "2 / 5";
        // The first release already steps to picture 2. If the second one ran the command too, the
        // counter would read "3 / 5".
        QTest::newRow("double-click")
            << QStringList{"press L >", "release L >", "double L >", "release L >"} << "2 / 5";
        QTest::newRow("right click") << QStringList{"press R >", "release R >"} << "1 / 5";
        QTest::newRow("middle click") << QStringList{"press M >", "release M >"} << "1 / 5";
        QTest::newRow("released off it") << QStringList{"press L >", "release L <"} << "1 / 5";
        // The release is over ">", but the press was not, so there is no click on ">". "<" has
        // nowhere to go from picture 1.
        QTest::newRow("pressed elsewhere")
            << QStringList{"press L <", "move >", "release L >"} << "1 / 5";
    }
    void commandsOnClickOnly() {
        QFETCH(QStringList, path);
        QFETCH(QString, counter);
        ContentFolder content;
        // Five pictures leave room after the second, so a command run twice shows in the counter
        // instead of stopping at the last picture.
        for (int n = 1; n <= 5; ++n)
            content.Picture(QStringLiteral("Bilder/%1.BMP").arg(n), {20, 10}, Qt::red);
        RecordedDialogs dialogs;
        Windows windows(content);
        MainWindow& form = *windows.main;
        form.ShowMainWindow();
        PointerPath pointer{form, Qt::NoButton};
        for (const QString& step : path) pointer.Step(step);
        QCOMPARE(form.Parts().counterLabel->Caption(), counter);
    }

    // Setting the colour a label-button already has draws nothing.
    void redrawnOnlyOnChange() {
        ContentFolder content;
        RecordedDialogs dialogs;
        Windows windows(content);
        MainWindow& form = *windows.main;
        form.ShowMainWindow();
        // A window that is not yet exposed gets no paint events, and the counts below would mean
        // nothing.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        PointerPath pointer{form, Qt::NoButton};
        // Makes ">" yellow and lets the painting finish before the counters are attached, so that
        // they start from rest.
        pointer.Step("move >");
        QCoreApplication::processEvents();
        // The counters follow the order of the label-buttons, so index 3 is "<" and index 4 is
        // ">". They are held by pointer because a QObject cannot be copied or moved.
        std::vector<std::unique_ptr<PaintCounter>> counters;
        for (TextLabel* button : form.LabelButtons())
            counters.push_back(std::make_unique<PaintCounter>(button));
        // Five moves set yellow on a label that is yellow already, and the list changes no colour,
        // so no paint event may arrive.
        for (int i = 0; i < 5; ++i) pointer.Step("move >");
        pointer.Step("move list");
        QCoreApplication::processEvents();
        for (const auto& counter : counters) QCOMPARE(counter->Count, 0);
        pointer.Step("move <");
        // The repaint comes later through the event loop, so the check is repeated until it has
        // arrived or the time runs out.
        QTRY_VERIFY(counters[3]->Count > 0);  // "<" turned yellow
        QVERIFY(counters[4]->Count > 0);      // ">" turned white
    }

    void info() {
        ContentFolder content;
        RecordedDialogs dialogs;
        Windows windows(content);
        MainWindow& form = *windows.main;
        form.ShowMainWindow();
        Click(&form, Places.at("Info"));
        QCOMPARE(dialogs.Boxes.size(), std::size_t{1});
        QCOMPARE(dialogs.Boxes[0].Caption, QStringLiteral("Info"));
        QCOMPARE(dialogs.Boxes[0].Icon, MessageIcon::None);
        // The program separates the lines with '\r' alone; the next check makes sure no '\n' has
        // slipped in.
        QCOMPARE(dialogs.Boxes[0].Text, InfoLines.join(u'\r'));
        QVERIFY(!dialogs.Boxes[0].Text.contains(u'\n'));
        QVERIFY(form.isVisible());
    }

    // The toolkit's box shows the four lines as four lines, and the marquee runs on under it.
    void infoBoxShowsFourLines() {
        ContentFolder content;
        // The prize picture is there for the marquee, whose caption is compared before and after
        // the box.
        content.Picture("Bilder/Gewinn.BMP", {40, 30}, Qt::blue);
        Windows windows(content);
        MainWindow& form = *windows.main;
        form.ShowMainWindow();
        const QString before = form.Parts().prizeMarquee->Caption();
        QString shownText;
        // Set before the click, because the click does not return while the box is open. The 450
        // ms give the marquee time to move on under the box.
        QTimer::singleShot(450, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // Without a box the text stays empty and the comparison below fails.
            if (!box) return;
            shownText = box->text();
            box->accept();
        });
        Click(&form, Places.at("Info"));
        QCOMPARE(shownText, InfoLines.join(u'\n'));
        QVERIFY(form.Parts().prizeMarquee->Caption() != before);
    }

    void exitClosesTheProgram() {
        ContentFolder content;
        RecordedDialogs dialogs;
        Windows windows(content);
        MainWindow& form = *windows.main;
        form.ShowMainWindow();
        PointerPath pointer{form, Qt::NoButton};
        // A full right click on Exit must leave the window open; the left click that closes it
        // comes from the timer below, once the event loop runs.
        pointer.Step("press R Exit");
        pointer.Step("release R Exit");
        QVERIFY(form.isVisible());
        // The event loop ends by itself once Exit has closed the main window.
        QTimer::singleShot(0, &form, [&] { Click(&form, Places.at("Exit")); });
        // A limit for the wait: if Exit does not end the loop, it ends after ten seconds with 1,
        // and the comparison with 0 fails instead of the test hanging.
        QTimer::singleShot(10000, [] { QCoreApplication::exit(1); });
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(!form.isVisible());
        QVERIFY(dialogs.Boxes.empty());
    }
};

QTEST_MAIN(FeedbackTest)
#include "test_feedback.moc"
