#include "ProgramOnX.h"

using pixaro::test::ProgramOnX;

// The real program's full screen on a 1024 x 768 X server, by the keyboard alone: F11 fills the
// screen's height with picture 1, Right pages, Escape returns to the window on the same number;
// Ctrl and a double-click on the preview go to full screen as well.
class FullScreenTest : public QObject {
    Q_OBJECT

  private:
    ProgramOnX program_;
    QTemporaryDir home_;

    void Key(const QString& keys) { program_.Run("xdotool", {"key", keys}); }

    // A 60 x 80 picture fitted to 1024 x 768 covers x 224 to 799: its edges and the black
    // beside it, away from the caption's corner.
    bool FillsTheScreen(QColor colour) {
        const QImage screen = program_.Screen();
        for (const QPoint inside :
             {QPoint(225, 1), QPoint(798, 1), QPoint(798, 766), QPoint(512, 384)})
            if (screen.pixelColor(inside) != colour) return false;
        for (const QPoint beside : {QPoint(222, 5), QPoint(801, 5), QPoint(1020, 766)})
            if (screen.pixelColor(beside) != QColor(Qt::black)) return false;
        return true;
    }

  private slots:
    void initTestCase() {
        const QString missing = ProgramOnX::MissingTool();
        if (!missing.isEmpty()) QSKIP(qPrintable(missing + " is not installed"));
        program_.Picture("1.BMP", {60, 80}, Qt::red);
        program_.Picture("2.BMP", {60, 80}, Qt::blue);
        program_.ExtraEnvironment.insert("HOME", home_.path());
        program_.ExtraEnvironment.insert("XDG_CONFIG_HOME", home_.filePath("config"));
        program_.Start();
        QTRY_COMPARE_WITH_TIMEOUT(program_.PreviewCentre(), QColor(Qt::red), 10000);
    }

    void cleanupTestCase() { program_.Stop(); }

    void f11RightEscape() {
        Key("F11");
        QTRY_VERIFY_WITH_TIMEOUT(FillsTheScreen(Qt::red), 10000);
        Key("Right");
        QTRY_VERIFY_WITH_TIMEOUT(FillsTheScreen(Qt::blue), 10000);
        Key("Escape");
        QTRY_VERIFY_WITH_TIMEOUT(!FillsTheScreen(Qt::blue), 10000);
        QCOMPARE(program_.PreviewCentre(), QColor(Qt::blue));
        // The window has the keys again.
        Key("Left");
        QTRY_COMPARE_WITH_TIMEOUT(program_.PreviewCentre(), QColor(Qt::red), 10000);
    }

    void ctrlDoubleClick() {
        const QPoint preview = program_.Window + QPoint(276 + 169, 11 + 228);
        program_.Run("xdotool",
                     {"mousemove", QString::number(preview.x()), QString::number(preview.y())});
        program_.Run("xdotool", {"keydown", "ctrl", "click", "--repeat", "2", "--delay", "50", "1",
                                 "keyup", "ctrl"});
        QTRY_VERIFY_WITH_TIMEOUT(FillsTheScreen(Qt::red), 10000);
        Key("F11");
        QTRY_VERIFY_WITH_TIMEOUT(!FillsTheScreen(Qt::red), 10000);
        QCOMPARE(program_.PreviewCentre(), QColor(Qt::red));
    }
};

QTEST_MAIN(FullScreenTest)
#include "test_fullscreen.moc"
