#include "ProgramOnX.h"

using pixaro::test::ProgramOnX;

// The real program driven by the keyboard alone through xdotool: the list keeps the focus and
// its keys, the arrows page and pan, Enter zooms, Escape goes back, F1, Ctrl+S and Ctrl+W reach
// their commands.
class KeyboardTest : public QObject {
    Q_OBJECT

  private:
    ProgramOnX program_;
    QTemporaryDir home_;

    // Picture 3 is larger than the window: red where x < 100, blue where y < 100, green half.
    static QColor Quadrant(int x, int y) {
        return QColor(x < 100 ? 255 : 0, 128, y < 100 ? 255 : 0);
    }

    void Key(const QString& keys) { program_.Run("xdotool", {"key", keys}); }

    QColor At(QPoint client) { return program_.Screen().pixelColor(program_.Window + client); }

    // Copies the shown picture with Ctrl+S, typing `target` over the preset name unless empty,
    // and confirms the report.
    void Copy(const QString& target) {
        Key("ctrl+s");
        AwaitDialog("^Kopieren nach$");
        if (!target.isEmpty()) {
            Key("ctrl+a");
            program_.Run("xdotool", {"type", "--delay", "20", target});
        }
        Key("Return");
        AwaitDialog("^Info$");
        Key("Return");
        QTRY_VERIFY_WITH_TIMEOUT(!WindowShown("^Info$"), 10000);
        FocusMainWindow();
    }

    // There is no window manager to give a window the focus: a dialog that is shown may not
    // have it yet when the next key is sent, nor the main window back after a dialog.
    void FocusWindow(const QString& title) {
        program_.Run("xdotool",
                     {"search", "--onlyvisible", "--name", title, "windowfocus", "--sync"});
    }
    void FocusMainWindow() { FocusWindow("^Pixaro$"); }
    void AwaitDialog(const QString& title) {
        QTRY_VERIFY_WITH_TIMEOUT(WindowShown(title), 10000);
        FocusWindow(title);
    }

    bool WindowShown(const QString& title) {
        return !program_.Run("xdotool", {"search", "--onlyvisible", "--name", title}).isEmpty();
    }

    // The zoomed picture's top-left corner lies at `origin` (client coordinates, <= 0).
    bool ZoomedAt(QPoint origin) {
        const QImage screen = program_.Screen();
        auto at = [&](int x, int y) { return screen.pixelColor(program_.Window + QPoint(x, y)); };
        for (const QPoint picture : {QPoint(99, 99), QPoint(100, 100), QPoint(99, 300),
                                     QPoint(300, 99), QPoint(799, 599), QPoint(400, 300)}) {
            const QPoint client = picture + origin;
            if (client.x() < 0 || client.y() < 0 || client.x() >= 640 || client.y() >= 480)
                continue;
            if (at(client.x(), client.y()) != Quadrant(picture.x(), picture.y())) return false;
        }
        return true;
    }

  private slots:
    void initTestCase() {
        const QString missing = ProgramOnX::MissingTool();
        if (!missing.isEmpty()) QSKIP(qPrintable(missing + " is not installed"));
        program_.Picture("1.BMP", {60, 80}, Qt::red);
        program_.Picture("2.BMP", {60, 80}, Qt::blue);
        QImage large(800, 600, QImage::Format_RGB32);
        for (int y = 0; y < large.height(); ++y)
            for (int x = 0; x < large.width(); ++x) large.setPixelColor(x, y, Quadrant(x, y));
        QVERIFY(large.save(program_.Content.filePath("Bilder/3.BMP"), "BMP"));
        QVERIFY(QDir(home_.path()).mkpath("Pictures") && QDir(home_.path()).mkpath("Ablage"));
        program_.ExtraEnvironment.insert("HOME", home_.path());
        program_.ExtraEnvironment.insert("XDG_CONFIG_HOME", home_.filePath("config"));
        // No print service: Print ends in its report that no default printer is chosen.
        program_.ExtraEnvironment.insert("CUPS_SERVER", home_.filePath("no-cups-here"));
        program_.Start();
        QTRY_COMPARE_WITH_TIMEOUT(program_.PreviewCentre(), QColor(Qt::red), 10000);
    }

    void cleanupTestCase() { program_.Stop(); }

    void arrowsPageAndTheListKeepsItsKeys() {
        Key("Right");
        QTRY_COMPARE_WITH_TIMEOUT(program_.PreviewCentre(), QColor(Qt::blue), 10000);
        Key("Right");
        QTRY_COMPARE_WITH_TIMEOUT(program_.PreviewCentre(), Quadrant(400, 300), 10000);
        Key("Left");
        QTRY_COMPARE_WITH_TIMEOUT(program_.PreviewCentre(), QColor(Qt::blue), 10000);
        // The list has the focus: its first Down selects "Bild 1".
        Key("Down");
        QTRY_COMPARE_WITH_TIMEOUT(program_.PreviewCentre(), QColor(Qt::red), 10000);
        Key("Right");
        Key("Right");
        QTRY_COMPARE_WITH_TIMEOUT(program_.PreviewCentre(), Quadrant(400, 300), 10000);
    }

    // Enter zooms; the arrows pan by 40 within the same clamp as a drag; Enter goes back.
    void enterZoomsAndArrowsPan() {
        Key("Return");
        QTRY_VERIFY_WITH_TIMEOUT(ZoomedAt({0, 0}), 10000);
        Key("Right");
        QTRY_VERIFY_WITH_TIMEOUT(ZoomedAt({-40, 0}), 10000);
        Key("Down");
        QTRY_VERIFY_WITH_TIMEOUT(ZoomedAt({-40, -40}), 10000);
        for (int i = 0; i < 6; ++i) Key("Right Down");
        QTRY_VERIFY_WITH_TIMEOUT(ZoomedAt({640 - 800, 480 - 600}), 10000);
        Key("Left");
        Key("Up");
        QTRY_VERIFY_WITH_TIMEOUT(ZoomedAt({640 - 800 + 40, 480 - 600 + 40}), 10000);
        for (int i = 0; i < 6; ++i) Key("Left Up");
        QTRY_VERIFY_WITH_TIMEOUT(ZoomedAt({0, 0}), 10000);
        Key("KP_Enter");
        // Back home: picture 3 fitted, 338 x 253 from y 101, white above it.
        QTRY_COMPARE_WITH_TIMEOUT(program_.PreviewCentre(), Quadrant(400, 300), 10000);
        QCOMPARE(At({276 + 169, 11 + 50}), QColor(Qt::white));
    }

    // Escape leaves the enlarged picture, as Enter does, and in the normal view does nothing:
    // were it to enlarge, the Enter after it would go back instead.
    void escapeLeavesZoom() {
        Key("Escape");
        Key("Return");
        QTRY_VERIFY_WITH_TIMEOUT(ZoomedAt({0, 0}), 10000);
        Key("Escape");
        QTRY_COMPARE_WITH_TIMEOUT(At({276 + 169, 11 + 50}), QColor(Qt::white), 10000);
        QCOMPARE(program_.PreviewCentre(), Quadrant(400, 300));
    }

    void f1ShowsInfo() {
        Key("F1");
        AwaitDialog("^Info$");
        Key("Return");
        QTRY_VERIFY_WITH_TIMEOUT(!WindowShown("^Info$"), 10000);
        FocusMainWindow();
    }

    // Ctrl+S opens the copy dialog; keys alone copy into the pictures folder first, then into
    // the folder last chosen.
    void ctrlSCopiesIntoTheLastFolder() {
        Copy({});
        QVERIFY(QFile::exists(home_.filePath("Pictures/3.BMP")));
        Copy(home_.filePath("Ablage/3.BMP"));
        QVERIFY(QFile::exists(home_.filePath("Ablage/3.BMP")));
        Key("Left");
        QTRY_COMPARE_WITH_TIMEOUT(program_.PreviewCentre(), QColor(Qt::blue), 10000);
        Copy({});
        QVERIFY(QFile::exists(home_.filePath("Ablage/2.BMP")));
        QVERIFY(!QFile::exists(home_.filePath("Pictures/2.BMP")));
    }

    void escapeLeavesTheCopyDialog() {
        Key("ctrl+s");
        AwaitDialog("^Kopieren nach$");
        Key("Escape");
        QTRY_VERIFY_WITH_TIMEOUT(!WindowShown("^Kopieren nach$"), 10000);
        FocusMainWindow();
    }

    // Ctrl+P runs Print: without a printer its error report comes, captioned as the program.
    void ctrlPPrints() {
        auto windows = [&] {
            return program_.Run("xdotool", {"search", "--onlyvisible", "--name", "^Pixaro$"})
                .count('\n');
        };
        QCOMPARE(windows(), 1);
        Key("ctrl+p");
        QTRY_COMPARE_WITH_TIMEOUT(windows(), 2, 10000);
        Key("Return");
        QTRY_COMPARE_WITH_TIMEOUT(windows(), 1, 10000);
        FocusMainWindow();
    }

    void ctrlWCloses() {
        Key("ctrl+w");
        QTRY_VERIFY_WITH_TIMEOUT(!WindowShown("^Pixaro$"), 10000);
    }
};

QTEST_GUILESS_MAIN(KeyboardTest)
#include "test_keyboard.moc"
