// Camera pictures stored on their side show upright in the window: fitted by their shown
// size, and at that size when zoomed.
#include <QtTest>

#include "Encode.h"
#include "UiFixture.h"
#include "catalogue/FitRect.h"
#include "ui/Fonts.h"

using namespace pixaro;
using namespace pixaro::test;

namespace {

// In window coordinates, and inside the preview while the picture is still fitted.
const QPoint OnPreview(300, 100);
// Width and height differ, so a picture that was not turned betrays itself by its size.
const QSize Stored(300, 200);

// Qt reports the second press of a double click as MouseButtonDblClick, not as another press. The
// last argument is the set of buttons still held, hence none on each release.
void DoubleClick(QWidget* window, QPoint pos) {
    SendMouse(window, QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton);
    SendMouse(window, QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton);
    SendMouse(window, QEvent::MouseButtonDblClick, pos, Qt::LeftButton, Qt::LeftButton);
    SendMouse(window, QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton);
}

// Each corner of `area` on the preview's surface shows the colour the orientation puts there.
QString WrongCorners(const QImage& surface, const QRect& area, int orientation) {
    // The expected colours and CornerColour() share one corner numbering. The result names each
    // wrong corner with its colour in hex, alpha first, and is empty when all four match.
    const std::array<QRgb, 4> expected = ShownCorners(orientation);
    QString wrong;
    for (int corner = 0; corner < 4; ++corner) {
        const QRgb got = CornerColour(surface, area, corner);
        // JPEG is lossy, so an exact comparison would fail even on a correctly turned picture.
        if (!NearColour(got, expected[corner]))
            wrong += QStringLiteral("corner %1 is #%2; ").arg(corner).arg(got, 8, 16);
    }
    return wrong;
}

}  // namespace

class OrientationInWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { InstallFontSubstitutions(); }

    void shownUpright_data() {
        QTest::addColumn<int>("orientation");
        for (int orientation = 1; orientation <= 8; ++orientation)
            QTest::newRow(qPrintable(QString::number(orientation))) << orientation;
    }
    void shownUpright() {
        QFETCH(int, orientation);
        // Orientations 5 to 8 include a quarter turn and swap the sides: 300x200 is shown as
        // 200x300. Orientations 1 to 4 keep 300x200.
        const QSize shown = orientation >= 5 ? Stored.transposed() : Stored;
        ContentFolder content;
        const Bytes jpeg = OrientedJpeg(Stored, orientation);
        content.Bytes("Bilder/1.JPG", QByteArray(reinterpret_cast<const char*>(jpeg.data()),
                                                 static_cast<qsizetype>(jpeg.size())));
        // Created before the windows, so a message raised while the picture loads is recorded too.
        RecordedDialogs dialogs;
        Windows windows(content);
        MainWindow& form = *windows.main;
        form.ShowMainWindow();
        QVERIFY(dialogs.Boxes.empty());

        // Fitted into the preview by the shown size, white around it.
        QCOMPARE(
            QSize(form.Session().PictureOnShow().Width(), form.Session().PictureOnShow().Height()),
            shown);
        // The expectation comes from the shown size. With the stored size, orientations 5 to 8
        // would get a wide rectangle instead of a tall one.
        const FitRectangle fit =
            FitRect(shown.width(), shown.height(), form.Parts().preview->width(),
                    form.Parts().preview->height(), Placement::Centred);
        // Right and Bottom lie one past the last pixel, while a QRect built from two points
        // includes both. Left 10 and Right 20 thus give columns 10 to 19, a width of 10.
        const QRect fitted(QPoint(fit.Left, fit.Top), QPoint(fit.Right - 1, fit.Bottom - 1));
        const QImage preview = form.Parts().preview->Canvas().convertToFormat(QImage::Format_RGB32);
        const QString wrong = WrongCorners(preview, fitted, orientation);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        // The margin lies above the picture if the fit leaves room there, otherwise to its left.
        // It must not be empty, or the check for white would prove nothing.
        const QRect before = fitted.top() > 0 ? QRect(0, 0, preview.width(), fitted.top())
                                              : QRect(0, 0, fitted.left(), preview.height());
        QVERIFY(!before.isEmpty());
        QVERIFY(AllPixels(preview, before, Qt::white));

        // Zoomed: the preview takes the shown size and draws the picture 1:1.
        DoubleClick(&form, OnPreview);
        // The preview also moves to the window's corner: for orientation 6 its geometry becomes 0,
        // 0, 200, 300.
        QCOMPARE(form.Parts().preview->geometry(), QRect(QPoint(0, 0), shown));
        const QImage zoomed = form.Parts().preview->Canvas().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(zoomed.size(), shown);
        // At 1:1 the picture fills the canvas, so the corners are those of the whole image.
        const QString wrongZoomed = WrongCorners(zoomed, zoomed.rect(), orientation);
        QVERIFY2(wrongZoomed.isEmpty(), qPrintable(wrongZoomed));
        QVERIFY(dialogs.Boxes.empty());
    }
};

QTEST_MAIN(OrientationInWindowTest)
#include "test_orientation.moc"
