#include <QGuiApplication>
#include <QPainter>
#include <QStyleHints>

#include "ProgramOnX.h"

using pixaro::test::ProgramOnX;

// Starts pixaro on a private X server (no window manager) with one picture larger than the
// window, then double-clicks the preview, drags the picture and double-clicks again, checking
// screenshots after each step.
class ZoomEndToEndTest : public QObject {
    Q_OBJECT

  private:
    ProgramOnX program_;

    // 1000 x 800 grey with a red square at its top-left and a blue one at its bottom-right.
    static QImage Picture() {
        QImage image(1000, 800, QImage::Format_RGB32);
        image.fill(Qt::gray);
        QPainter painter(&image);
        painter.fillRect(0, 0, 100, 100, Qt::red);
        painter.fillRect(900, 700, 100, 100, Qt::blue);
        return image;
    }

    // Each expected colour is found at its client-area point.
    bool Shows(const std::vector<std::pair<QPoint, QColor>>& expected) {
        const QImage screen = program_.Screen();
        if (screen.isNull()) return false;
        for (const auto& [point, colour] : expected)
            if (screen.pixelColor(program_.Window + point) != colour) return false;
        return true;
    }

    // Waits out the toolkit's double-click interval and a margin for the tool's and the
    // program's delays, so that the next press pairs with no earlier one.
    static void AwaitDoubleClickInterval() {
        QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 300);
    }

    void DoubleClickAt(QPoint client) {
        program_.Run("xdotool", program_.MoveTo(client) +
                                    QStringList{"click", "--repeat", "2", "--delay", "80", "1"});
    }

  private slots:
    void initTestCase() {
        const QString missing = ProgramOnX::MissingTool();
        if (!missing.isEmpty()) QSKIP(qPrintable(missing + " is not installed"));
        QVERIFY(QDir(program_.Content.path()).mkpath("Bilder"));
        QVERIFY(Picture().save(program_.Content.filePath("Bilder/1.BMP"), "BMP"));
        program_.Start();
    }

    void cleanupTestCase() { program_.Stop(); }
    void cleanup() {
        if (QTest::currentTestFailed()) program_.ReportFailure();
    }

    // Fitted into the preview: 338 x 270 from y 93, the red square in its top-left corner.
    void fittedOnStart() {
        QTRY_VERIFY_WITH_TIMEOUT(Shows({{{276 + 169, 11 + 228}, Qt::gray},
                                        {{276 + 5, 11 + 96}, Qt::red},
                                        {{276 + 169, 11 + 50}, Qt::white}}),
                                 10000);
    }

    // The picture 1:1 from the window's corner; the list and label-buttons are gone.
    void doubleClickZooms() {
        DoubleClickAt({400, 200});
        QTRY_VERIFY_WITH_TIMEOUT(Shows({{{0, 0}, Qt::red},
                                        {{99, 99}, Qt::red},
                                        {{100, 100}, Qt::gray},
                                        {{150, 350}, Qt::gray},
                                        {{40, 312}, Qt::gray},
                                        {{639, 479}, Qt::gray}}),
                                 10000);
    }

    // A drag far up and left stops where the picture's bottom-right corner meets the
    // window's: the blue square fills the window's last 100 x 100 pixels.
    void dragPansWithinTheClamp() {
        AwaitDoubleClickInterval();
        program_.Run("xdotool",
                     program_.MoveTo({600, 440}) + QStringList{"mousedown", "1", "sleep", "0.1"} +
                         program_.MoveTo({400, 300}) + QStringList{"sleep", "0.1"} +
                         program_.MoveTo({100, 50}) + QStringList{"sleep", "0.1", "mouseup", "1"});
        QTRY_VERIFY_WITH_TIMEOUT(Shows({{{540, 380}, Qt::blue},
                                        {{639, 479}, Qt::blue},
                                        {{539, 379}, Qt::gray},
                                        {{0, 0}, Qt::gray}}),
                                 10000);
    }

    // A second double-click brings the normal view back with the picture fitted.
    void secondDoubleClickRestores() {
        AwaitDoubleClickInterval();
        DoubleClickAt({320, 240});
        QTRY_VERIFY_WITH_TIMEOUT(Shows({{{276 + 169, 11 + 228}, Qt::gray},
                                        {{276 + 5, 11 + 96}, Qt::red},
                                        {{276 + 169, 11 + 50}, Qt::white}}),
                                 10000);
        const QImage screen = program_.Screen();
        QVERIFY(screen.pixelColor(program_.Window + QPoint(2, 2)) !=
                QColor(Qt::gray));  // background
    }
};

// A GUI application for the toolkit's style hints; it draws nothing itself.
QTEST_MAIN(ZoomEndToEndTest)
#include "test_zoom.moc"
