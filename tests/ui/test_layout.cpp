/*
 * Checks the main window against the design values without starting the program: frame, control
 * geometry, fonts, colours, stacking, background and tooltip timing. Each test builds its own
 * content folder and a MainWindow on it, so no state passes from one test to the next.
 * controls_data() supplies one row per control, and controls() finds the widget for that row
 * through Control() and compares it. The font substitutions have to be installed first, because
 * the expected families and the measured link size depend on them.
 */
#include <QFontInfo>
#include <QToolTip>
#include <QtTest>
#include <map>

#include "UiFixture.h"
#include "catalogue/WindowDesign.h"
#include "ui/Fonts.h"

using namespace pixaro;
using namespace pixaro::test;

// Lets these types serve as columns of the test table and be read back with QFETCH. The macro has
// to stand outside any namespace.
Q_DECLARE_METATYPE(Qt::CursorShape)
Q_DECLARE_METATYPE(Qt::Alignment)

namespace {

// QRect's four-number form takes width and height, not right and bottom edges, so the design
// values go in unchanged.
QRect Place(const design::ControlDesign& control) {
    return {control.Left, control.Top, control.Width, control.Height};
}

}  // namespace

class LayoutTest : public QObject {
    Q_OBJECT

  private:
    // Maps the names used in the rows to the widgets of this particular form. The map is rebuilt
    // on each call because every row has its own window, and the pointers are good only while that
    // window lives.
    QWidget* Control(MainWindow& form, const QString& name) {
        const std::map<QString, QWidget*> controls{
            {"Backg", form.Parts().background},      {"Beschr", form.Parts().captionLabel},
            {"BildNr", form.Parts().counterLabel},   {"SBInfo", form.Parts().infoButton},
            {"SBFirst", form.Parts().firstButton},   {"SBLast", form.Parts().lastButton},
            {"SBPrev", form.Parts().previousButton}, {"SBNext", form.Parts().nextButton},
            {"SBCopy", form.Parts().copyButton},     {"SBExit", form.Parts().exitButton},
            {"SBPrint", form.Parts().printButton},   {"Bestllg", form.Parts().orderFormLink},
            {"Gewinn", form.Parts().prizeMarquee},   {"Label1", form.Parts().zoomHint},
            {"Gewinnshape", form.Parts().prizeArea}, {"Bild", form.Parts().preview},
            {"Auswahl", form.Parts().pictureList}};
        // at() throws for an unknown name, so a mistyped row stops here instead of handing a null
        // widget to the comparisons.
        return controls.at(name);
    }

  private slots:
    // Runs once before the other slots, the data functions included, so the metrics taken in
    // controls_data() already use the substituted fonts.
    void initTestCase() { InstallFontSubstitutions(); }

    void window() {
        ContentFolder content;
        MainWindow form(content.Folder());
        QCOMPARE(form.windowTitle(), QStringLiteral("Pixaro"));
        const QSize stage(design::StageWidth, design::StageHeight);
        QCOMPARE(form.size(), stage);
        // Equal minimum, maximum and current size is what keeps the window from being resized.
        QCOMPARE(form.minimumSize(), stage);
        QCOMPARE(form.maximumSize(), stage);
        const Qt::WindowFlags flags = form.windowFlags();
        QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        QCOMPARE(form.palette().color(QPalette::Window), QColor(Qt::white));
        QVERIFY(form.autoFillBackground());
        // QFontInfo reports the family really used after substitution, whereas QFont::family()
        // would only repeat the one asked for.
        QCOMPARE(QFontInfo(form.font()).family(), QStringLiteral("Liberation Sans"));
        // pixelSize() is -1 for a font set in points, so this also holds the font to a size in
        // pixels.
        QCOMPARE(form.font().pixelSize(), 11);
        QVERIFY(!form.windowIcon().isNull());
    }

    // The values of a row must follow the order and exact types of these columns, since QTest
    // matches them by position at run time.
    void controls_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("family");  // as resolved; empty: not a label
        QTest::addColumn<int>("pixelSize");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("underline");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<Qt::Alignment>("alignment");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<Qt::CursorShape>("cursor");

        const QString sans = QStringLiteral("Liberation Sans");
        const QString serif = QStringLiteral("Liberation Serif");
        const auto hand = Qt::PointingHandCursor;
        const auto arrow = Qt::ArrowCursor;
        // An invalid colour that only fills the column. controls() compares the colour only when
        // the control is a TextLabel.
        const QColor none;
        // Declared as Qt::Alignment because a bare flag such as Qt::AlignLeft has another type and
        // would not match the column.
        const Qt::Alignment left = Qt::AlignLeft, centre = Qt::AlignHCenter, right = Qt::AlignRight;
        // The buttons differ only in name, place and text; a change to their common font, colour
        // or cursor belongs here.
        auto button = [&](const char* name, const design::ControlDesign& place, const char* text) {
            QTest::newRow(name) << name << Place(place) << text << sans << 24 << true << false
                                << QColor(TextWhite) << centre << true << hand;
        };
        const QRect stage(0, 0, design::StageWidth, design::StageHeight);
        // The empty family makes controls() skip the font comparisons, so the 0 and the two flags
        // after it are never read.
        QTest::newRow("Backg") << "Backg" << stage << ""
                               << "" << 0 << false << false << none << left << true << arrow;
        // The form is built but not started, so the caption and the counter still carry their own
        // names as text instead of a path and a number.
        QTest::newRow("Beschr") << "Beschr" << Place(design::CaptionLabel) << "Beschr" << serif
                                << 15 << false << false << QColor(TextYellow) << left << true
                                << arrow;
        QTest::newRow("BildNr") << "BildNr" << Place(design::CounterLabel) << "BildNr" << serif
                                << 15 << false << false << QColor(TextWhite) << right << true
                                << arrow;
        button("SBInfo", design::InfoButton, "Info");
        button("SBFirst", design::FirstButton, "<<");
        button("SBLast", design::LastButton, ">>");
        button("SBPrev", design::PreviousButton, "<");
        button("SBNext", design::NextButton, ">");
        button("SBCopy", design::CopyButton, "Copy");
        button("SBExit", design::ExitButton, "Exit");
        button("SBPrint", design::PrintButton, "Print");
        // The link sizes itself to its text; only its corner is fixed.
        const QFont orderFont = WindowsFont("MS Sans Serif", 11, false, true);
        // Text width varies with the installed font, so the expected size is measured at run time
        // from the same family, size and underline instead of being written as numbers.
        const QFontMetrics orderMetrics(orderFont);
        // The link starts hidden, yet its geometry, text and cursor are compared all the same.
        QTest::newRow("Bestllg") << "Bestllg"
                                 << QRect(design::OrderFormLink.Left, design::OrderFormLink.Top,
                                          orderMetrics.horizontalAdvance("BESTLLG.TXT"),
                                          orderMetrics.height())
                                 << "BESTLLG.TXT" << sans << 11 << false << true
                                 << QColor(TextYellow) << left << false << hand;
        // The trailing spaces belong to the caption and are compared exactly, so an editor that
        // trims them breaks this row.
        QTest::newRow("Gewinn") << "Gewinn" << Place(design::PrizeMarquee)
                                << "Für Gewinnspiel hier klicken...     " << sans << 19 << true
                                << false << QColor(TextRed) << left << false << arrow;
        QTest::newRow("Label1") << "Label1" << Place(design::ZoomHint)
                                << "Zum Vergrößern und Verschieben auf das große Bild "
                                   "doppelklicken!"
                                << sans << 11 << false << false << QColor(TextWhite) << centre
                                << true << arrow;
        QTest::newRow("Gewinnshape") << "Gewinnshape" << Place(design::PrizeArea) << ""
                                     << "" << 0 << false << false << none << left << false << hand;
        QTest::newRow("Bild") << "Bild" << Place(design::Preview) << ""
                              << "" << 0 << false << false << none << left << true << hand;
        // The family is filled in, so the font of the list is compared even though the row has no
        // text or colour.
        QTest::newRow("Auswahl") << "Auswahl" << Place(design::PictureList) << "" << sans << 11
                                 << false << false << none << left << true << hand;
    }

    void controls() {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(QString, text);
        QFETCH(QString, family);
        QFETCH(int, pixelSize);
        QFETCH(bool, bold);
        QFETCH(bool, underline);
        QFETCH(QColor, color);
        QFETCH(Qt::Alignment, alignment);
        QFETCH(bool, visible);
        QFETCH(Qt::CursorShape, cursor);

        ContentFolder content;
        MainWindow form(content.Folder());
        QWidget* control = Control(form, name);
        QCOMPARE(control->geometry(), geometry);
        // The window is not shown in this test, so isVisible() would be false for every child.
        // isHidden() tells only whether the control itself was hidden.
        QCOMPARE(!control->isHidden(), visible);
        QCOMPARE(control->cursor().shape(), cursor);
        // Qt's own tooltip stays empty on every control; hint text is held in Hint instead.
        QVERIFY(control->toolTip().isEmpty());
        if (!family.isEmpty()) {
            QCOMPARE(QFontInfo(control->font()).family(), family);
            QCOMPARE(control->font().pixelSize(), pixelSize);
            QCOMPARE(control->font().bold(), bold);
            QCOMPARE(control->font().underline(), underline);
        }
        // Text, colour, alignment and wrapping exist only on labels, so other kinds of control
        // pass over this block.
        if (auto* label = dynamic_cast<TextLabel*>(control)) {
            QCOMPARE(label->Caption(), text);
            QCOMPARE(label->FontColor(), color);
            QCOMPARE(label->Alignment, alignment);
            // Exactly one label may wrap: for "Label1" the right side is true, for "Beschr" it is
            // false.
            QCOMPARE(label->WordWrap, name == "Label1");
            QVERIFY(!label->autoFillBackground());
        }
        // For "Bild" the right side is false, so its hint must be filled; on any other drawn
        // control the hint must be empty.
        if (auto* graphic = dynamic_cast<DrawnControl*>(control))
            QCOMPARE(graphic->Hint.isEmpty(), name != "Bild");
    }

    // Qt keeps child widgets in stacking order, bottom first, and raise() or lower() moves them in
    // that list. The background must therefore come first and the picture list last, and the prize
    // area lies above the marquee.
    void stackingIsCreationOrder() {
        ContentFolder content;
        MainWindow form(content.Folder());
        const std::vector<QWidget*> expected{
            form.Parts().background,     form.Parts().captionLabel, form.Parts().counterLabel,
            form.Parts().infoButton,     form.Parts().firstButton,  form.Parts().lastButton,
            form.Parts().previousButton, form.Parts().nextButton,   form.Parts().copyButton,
            form.Parts().exitButton,     form.Parts().printButton,  form.Parts().orderFormLink,
            form.Parts().prizeMarquee,   form.Parts().zoomHint,     form.Parts().prizeArea,
            form.Parts().preview,        form.Parts().pictureList};
        std::vector<QWidget*> children;
        // Children that are not widgets, and widgets that are windows of their own, take no part
        // in the stacking and are left out.
        for (QObject* child : form.children())
            if (auto* widget = qobject_cast<QWidget*>(child); widget && !widget->isWindow())
                children.push_back(widget);
        QVERIFY(children == expected);
        // Close to the zoom label's text but not the same: this one says "dieses Bild", the label
        // "das große Bild".
        QCOMPARE(form.Parts().preview->Hint,
                 QStringLiteral("Zum Vergrößern und Verschieben auf dieses Bild doppelklicken!"));
        // The marquee label starts hidden, and its timer has its 100 ms interval set but must not
        // be running yet.
        QVERIFY(!form.Marquee().Timer().isActive());
        QCOMPARE(form.Marquee().Timer().interval(), 100);
    }

    // The built-in background fills the window; labels draw only their text over it, and the
    // empty preview lets the green panel show.
    void builtInBackgroundShowsThroughLabelsAndPreview() {
        ContentFolder content;
        MainWindow form(content.Folder());
        QVERIFY(form.Parts().background->HasCanvas());
        QCOMPARE(form.Parts().background->Canvas().size(), QSize(640, 480));
        const QImage background =
            form.Parts().background->Canvas().convertToFormat(QImage::Format_RGB32);
        // grab() renders the window with its children without showing it. The image is in device
        // pixels, so the size and the points below hold at a scale factor of 1.
        const QImage shown = form.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shown.size(), QSize(640, 480));
        // Right end of Beschr (no text there), a gap inside SBInfo, and inside the preview.
        for (QPoint p : {QPoint(270, 470), QPoint(10, 298), QPoint(440, 240), QPoint(277, 12)})
            QCOMPARE(shown.pixelColor(p), background.pixelColor(p));
        // The equal pixels above would also pass if both images were blank. Comparing the channels
        // proves that the panel and the wood are really drawn, without fixing exact colours.
        const QColor panel = shown.pixelColor(440, 240);
        QVERIFY2(panel.green() > panel.red() && panel.green() > panel.blue(), "green panel");
        const QColor wood = shown.pixelColor(266, 300);
        QVERIFY2(wood.red() > wood.green() && wood.red() > wood.blue(), "reddish wood");
    }

    void previewHintAfterRestThenGone() {
        ContentFolder content;
        MainWindow form(content.Folder());
        form.show();
        // The pointer may only be moved once the window is on screen, since the hint is a real
        // tooltip.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QElapsedTimer clock;
        clock.start();
        // The clock starts before the move, so the measured time can only be longer than the real
        // pause and the lower bound cannot fail by rounding.
        SendMouse(&form, QEvent::MouseMove, QPoint(400, 200), Qt::NoButton, Qt::NoButton);
        QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), 2000);
        QVERIFY(clock.elapsed() >= PointerRouter::HintPause);
        QCOMPARE(QToolTip::text(), form.Parts().preview->Hint);
        QTRY_VERIFY_WITH_TIMEOUT(!QToolTip::isVisible(), 4000);
        // Measured from the same start, so it spans the pause and the display time together, less
        // 100 ms of tolerance for the timers.
        QVERIFY(clock.elapsed() >= PointerRouter::HintPause + PointerRouter::HintShowTime - 100);
        // No other control shows a hint, not even well after a hint's pause.
        SendMouse(&form, QEvent::MouseMove, QPoint(150, 270), Qt::NoButton, Qt::NoButton);
        // The absence of a hint cannot be polled for, so the test waits the full pause plus 300 ms
        // and then looks once.
        QTest::qWait(PointerRouter::HintPause + 300);
        QVERIFY(!QToolTip::isVisible());
    }
};

QTEST_MAIN(LayoutTest)
#include "test_layout.moc"
