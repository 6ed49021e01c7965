#include <algorithm>

#include "ProgramOnX.h"

using pixaro::test::ProgramOnX;
#include "assets/Assets.h"

// The real program on screens of 2 and 1.5 device pixels per window pixel: the layout stays
// the logical one scaled, and the preview is drawn in the screen's own pixels.
class ScaleTest : public QObject {
    Q_OBJECT

  private:
    static constexpr QRect Preview{276, 11, 338, 456};
    static inline const QColor Grey{80, 80, 80};

    // One-pixel checks: black where x + y is odd.
    static QColor Check(int x, int y) { return (x + y) % 2 ? Qt::black : Qt::white; }

    static void Save(const QImage& image, const QString& path) {
        QVERIFY2(image.save(path, "BMP"), qPrintable(path));
    }

    // A grey background, so that any white near the preview is a seam.
    static void GreyBackground(ProgramOnX& program) {
        QImage background(640, 480, QImage::Format_RGB32);
        background.fill(Grey);
        Save(background, program.Content.filePath("Backg.BMP"));
    }

    static QRect DeviceRect(QRect logical, double scale) {
        return QRect(QPoint(qRound(logical.left() * scale), qRound(logical.top() * scale)),
                     QSize(qRound(logical.width() * scale), qRound(logical.height() * scale)));
    }

  private slots:
    void initTestCase() {
        const QString missing = ProgramOnX::MissingTool();
        if (!missing.isEmpty()) QSKIP(qPrintable(missing + " is not installed"));
    }

    // At 2 a 676 x 912 picture of one-pixel checks fills the 338 x 456 preview 1:1 in device
    // pixels, at twice the preview's window position, with the background right outside.
    void checksOneToOneAtTwo() {
        ProgramOnX program;
        program.Scale = 2;
        QVERIFY(QDir(program.Content.path()).mkpath("Bilder"));
        GreyBackground(program);
        QImage checks(676, 912, QImage::Format_RGB32);
        for (int y = 0; y < checks.height(); ++y)
            for (int x = 0; x < checks.width(); ++x) checks.setPixelColor(x, y, Check(x, y));
        Save(checks, program.Content.filePath("Bilder/1.BMP"));
        program.Start();
        if (QTest::currentTestFailed()) return program.Stop();

        const QRect device = DeviceRect(Preview, 2).translated(program.Window);
        QCOMPARE(device, QRect(program.Window + QPoint(552, 22), QSize(676, 912)));
        auto drawnOneToOne = [&] {
            const QImage screen = program.Screen();
            if (screen.isNull()) return false;
            for (int y = 0; y < 912; ++y)
                for (int x = 0; x < 676; ++x)
                    if (screen.pixelColor(device.topLeft() + QPoint(x, y)) != Check(x, y))
                        return false;
            return screen.pixelColor(device.topLeft() - QPoint(1, 0)) == Grey &&
                   screen.pixelColor(device.topLeft() - QPoint(0, 1)) == Grey &&
                   screen.pixelColor(device.bottomRight() + QPoint(1, 0)) == Grey &&
                   screen.pixelColor(device.bottomRight() + QPoint(0, 1)) == Grey;
        };
        QTRY_VERIFY_WITH_TIMEOUT(drawnOneToOne(), 10000);
        program.Stop();
    }

    // At 2 the built-in background is the one drawn for twice the pixels, not the 1x one
    // enlarged: compared in the strip above the preview, where nothing else is drawn.
    void builtInBackgroundAtTwo() {
        ProgramOnX program;
        program.Scale = 2;
        QVERIFY(QDir(program.Content.path()).mkpath("Bilder"));
        program.Start();
        if (QTest::currentTestFailed()) return program.Stop();
        const QImage sharp = QImage::fromData(pixaro::BuiltInBackgroundJpeg(2), "JPG");
        const QImage enlarged =
            QImage::fromData(pixaro::BuiltInBackgroundJpeg(1), "JPG")
                .scaled(1280, 960, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        QCOMPARE(sharp.size(), QSize(1280, 960));
        auto distance = [](QColor a, QColor b) {
            return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                             std::abs(a.blue() - b.blue())});
        };
        auto matches = [&](const QImage& screen, const QImage& expected) {
            int far = 0;
            for (int y = 0; y < 20; ++y)
                for (int x = 0; x < 1280; ++x)
                    far += distance(screen.pixelColor(program.Window + QPoint(x, y)),
                                    expected.pixelColor(x, y)) > 4;
            return far;
        };
        QImage screen;
        QTRY_VERIFY_WITH_TIMEOUT(
            !(screen = program.Screen()).isNull() && matches(screen, sharp) == 0, 10000);
        // The enlarged 1x picture differs in about a quarter of these pixels.
        QVERIFY(matches(screen, enlarged) > 1280 * 20 / 10);
        program.Stop();
    }

    // At 1.5 the preview's edges fall between device pixels: a picture filling the preview
    // meets the background with no white between them.
    void noSeamAtOneAndAHalf() {
        ProgramOnX program;
        program.Scale = 1.5;
        QVERIFY(QDir(program.Content.path()).mkpath("Bilder"));
        GreyBackground(program);
        QImage red(338, 456, QImage::Format_RGB32);
        red.fill(Qt::red);
        Save(red, program.Content.filePath("Bilder/1.BMP"));
        program.Start();
        if (QTest::currentTestFailed()) return program.Stop();

        const QRect device = DeviceRect(Preview, 1.5).translated(program.Window);
        auto seamless = [&] {
            const QImage screen = program.Screen();
            if (screen.isNull()) return false;
            for (int y = device.top() - 3; y <= device.bottom() + 3; ++y) {
                for (int x = device.left() - 3; x <= device.right() + 3; ++x) {
                    const QColor pixel = screen.pixelColor(x, y);
                    const bool inside = device.adjusted(1, 1, -1, -1).contains(x, y);
                    const bool outside = !device.adjusted(-1, -1, 1, 1).contains(x, y);
                    // Red, grey or a blend of the two: green and blue never above the grey's.
                    if (pixel.green() > Grey.green() || pixel.blue() > Grey.blue()) return false;
                    if (inside && pixel != QColor(Qt::red)) return false;
                    if (outside && pixel != Grey) return false;
                }
            }
            return true;
        };
        QTRY_VERIFY_WITH_TIMEOUT(seamless(), 10000);
        program.Stop();
    }
};

QTEST_GUILESS_MAIN(ScaleTest)
#include "test_scale.moc"
