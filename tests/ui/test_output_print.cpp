// Print from the main window through the test's private print service, whose default queue
// PixaroPDF writes a plain A4 page and whose queue PixaroBorder has an unprintable border.
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QtTest>

#include "Encode.h"
#include "OutputFixture.h"
#include "catalogue/FitRect.h"
#include "tests/output/PrintService.h"

using namespace pixaro;
using namespace pixaro::test;

namespace {

// Strongly blue, so that the check of the printed middle (blue above 150, red below 80, green
// below 100) leaves at least 50 levels for changes on the way through PDF and rasterizing.
const QColor PictureColour(20, 40, 200);

}  // namespace

// Runs Print from a started main window and judges it by what the print service then holds: job
// counts, PDFs per queue and the ink on the rasterized page. Most tests answer the printer
// question through the PrinterChoice hook; heldPictureFittedTopLeft works the real dialog instead.
// Geometry is checked by running FitRect on the printer's own width and height and comparing the
// result with the ink box.
class OutputPrintTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        // A failure here makes Qt Test skip the test functions, so a missing service shows up once
        // and not as a row of missing PDFs.
        QVERIFY2(ActiveJobs() >= 0, "the test's print service does not answer");
        QCOMPARE(QPrinterInfo::defaultPrinterName(), QStringLiteral("PixaroPDF"));
    }
    // Qt Test calls this before each test function and each data row, so a PDF left by one row
    // cannot satisfy WaitForPdf in the next.
    void init() {
        ClearOutput("PixaroPDF");
        ClearOutput("PixaroBorder");
    }

    void cancelPrintsNothing() {
        ContentFolder content;
        content.Picture("Bilder/1.BMP", {64, 48}, PictureColour);
        StartedWindow started(content);
        MainWindow& form = started.form;
        int asked = 0;
        // Returning false is the cancel. The count proves that the question was reached, since an
        // unchanged job count alone would also result if Print had done nothing.
        started.dialogs.PrinterChoice = [&](QPrinter&) {
            ++asked;
            return false;
        };
        // Compared as a difference, because jobs of other tests may already be counted.
        const int jobsBefore = AllJobs();
        ClickPrint(form);
        QCOMPARE(asked, 1);
        QCOMPARE(AllJobs(), jobsBefore);
        QVERIFY(started.dialogs.Boxes.empty());
        QCOMPARE(PdfFiles("PixaroPDF"), QStringList());
    }

    // The held picture at its natural size, not the preview, fitted into the printable area
    // from its top-left corner; the real print dialog confirmed as a user would.
    void heldPictureFittedTopLeft_data() {
        QTest::addColumn<QSize>("size");
        // The side that limits the scale on portrait A4, whose width is about 0.71 of its height:
        // 64/48 = 1.33 and 3000/1200 = 2.5 are wider and fill the width, 40/100 = 0.4 is narrower
        // and fills the height.
        QTest::addColumn<Qt::Orientation>("fills");
        QTest::newRow("small landscape enlarged to the full width")
            << QSize(64, 48) << Qt::Horizontal;
        QTest::newRow("small portrait enlarged to the full height")
            << QSize(40, 100) << Qt::Vertical;
        QTest::newRow("large reduced to the width") << QSize(3000, 1200) << Qt::Horizontal;
    }
    void heldPictureFittedTopLeft() {
        QFETCH(QSize, size);
        QFETCH(Qt::Orientation, fills);
        ContentFolder content;
        content.Picture("Bilder/1.BMP", size, PictureColour);
        StartedWindow started(content);
        QCOMPARE(started.form.Session().PictureOnShow().Width(), size.width());

        QPrinter* printer = nullptr;
        DialogUser user([&](QWidget* dialog) {
            auto* print = qobject_cast<QPrintDialog*>(dialog);
            // Any other dialog is closed so that it does not stay open; printer then remains null
            // and the check after the click fails.
            if (!print) {
                dialog->close();
                return;
            }
            printer = print->printer();
            print->accept();
        });
        ClickPrint(started.form);
        QVERIFY(user.DialogCame());
        QVERIFY(printer);
        QVERIFY(started.dialogs.Boxes.empty());
        QCOMPARE(printer->printerName(), QStringLiteral("PixaroPDF"));

        const FitRectangle fit = FitRect(size.width(), size.height(), printer->width(),
                                         printer->height(), Placement::TopLeft);
        // The expected rectangle comes from FitRect itself, so its limiting side is also pinned to
        // the printer's full extent.
        if (fills == Qt::Horizontal)
            QCOMPARE(fit.Right, printer->width());
        else
            QCOMPARE(fit.Bottom, printer->height());
        const QString pdf = WaitForPdf("PixaroPDF");
        QVERIFY2(!pdf.isEmpty(), "no PDF from the print service");
        const QImage page = Rasterize(pdf);
        QVERIFY(!page.isNull());
        const QRect ink = InkBox(page);
        const QRectF expected = PrintedRectangle(*printer, fit);
        QVERIFY2(Near(ink, expected), Describe(ink, expected));
        const QColor middle = page.pixelColor(ink.center());
        QVERIFY(middle.blue() > 150 && middle.red() < 80 && middle.green() < 100);
    }

    // A camera picture stored on its side prints upright: fitted by its shown size, its
    // corners where the orientation puts them.
    void turnedPhotoPrintedUpright_data() {
        QTest::addColumn<int>("orientation");
        QTest::newRow("3 upside down") << 3;
        QTest::newRow("6 turned right") << 6;
        QTest::newRow("8 turned left") << 8;
    }
    void turnedPhotoPrintedUpright() {
        QFETCH(int, orientation);
        const QSize stored(64, 48);
        // Orientations 5 to 8 swap the sides: for 6 and 8 the stored 64 x 48 is shown as 48 x 64,
        // while 3 keeps 64 x 48.
        const QSize shown = orientation >= 5 ? stored.transposed() : stored;
        ContentFolder content;
        const Bytes jpeg = OrientedJpeg(stored, orientation);
        // The length is passed explicitly because JPEG data contains zero bytes.
        content.Bytes("Bilder/1.JPG", QByteArray(reinterpret_cast<const char*>(jpeg.data()),
                                                 static_cast<qsizetype>(jpeg.size())));
        StartedWindow started(content);
        QPrinter* printer = nullptr;
        started.dialogs.PrinterChoice = [&](QPrinter& chosen) {
            printer = &chosen;
            return true;
        };
        ClickPrint(started.form);
        QVERIFY(printer);
        QVERIFY(started.dialogs.Boxes.empty());
        const QString pdf = WaitForPdf("PixaroPDF");
        QVERIFY2(!pdf.isEmpty(), "no PDF from the print service");
        const QImage page = Rasterize(pdf);
        QVERIFY(!page.isNull());
        const FitRectangle fit = FitRect(shown.width(), shown.height(), printer->width(),
                                         printer->height(), Placement::TopLeft);
        const QRect ink = InkBox(page);
        const QRectF expected = PrintedRectangle(*printer, fit);
        QVERIFY2(Near(ink, expected), Describe(ink, expected));
        // The rectangle cannot tell 6 from 8, nor 3 from an unturned picture, as their sizes
        // agree; the corner colours can.
        const std::array<QRgb, 4> corners = ShownCorners(orientation);
        for (int corner = 0; corner < 4; ++corner)
            QVERIFY2(NearColour(CornerColour(page, ink, corner), corners[corner], 40),
                     qPrintable(QStringLiteral("corner %1").arg(corner)));
    }

    // The window keeps one printer for the run: the queue chosen is offered again.
    void choiceStaysForLaterPrints() {
        ContentFolder content;
        content.Picture("Bilder/1.BMP", {64, 48}, PictureColour);
        StartedWindow started(content);
        MainWindow& form = started.form;
        QList<QPrinter*> printers;
        QStringList offered;
        started.dialogs.PrinterChoice = [&](QPrinter& printer) {
            printers << &printer;
            // Noted before the name is changed, so the second entry shows what the first print
            // left behind.
            offered << printer.printerName();
            printer.setPrinterName("PixaroBorder");
            return true;
        };
        ClickPrint(form);
        QVERIFY(!WaitForPdf("PixaroBorder").isEmpty());
        // Without this the first print's PDF would satisfy the second wait.
        ClearOutput("PixaroBorder");
        ClickPrint(form);
        QVERIFY(!WaitForPdf("PixaroBorder").isEmpty());
        QCOMPARE(offered, (QStringList{"PixaroPDF", "PixaroBorder"}));
        QCOMPARE(printers.size(), 2);
        QCOMPARE(printers[0], printers[1]);
        QCOMPARE(PdfFiles("PixaroPDF"), QStringList());
        QVERIFY(started.dialogs.Boxes.empty());
    }
};

QTEST_MAIN(OutputPrintTest)
#include "test_output_print.moc"
