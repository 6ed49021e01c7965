// Prints through the test's private print service, whose default queue PixaroPDF writes a
// plain A4 page and whose queue PixaroBorder has an unprintable border (cups-fixture.sh).
#include <QComboBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QtTest>

#include "PrintService.h"
#include "base/Error.h"
#include "catalogue/FitRect.h"
#include "harness/AnsweringDialogs.h"
#include "harness/Corpus.h"
#include "metafile/MetafileWriters.h"
#include "output/PrintPicture.h"
#include "picture/Picture.h"
#include "picture/RasterGraphic.h"
#include "ui/ToolkitDialogs.h"

using namespace pixaro;
using namespace pixaro::test;

namespace {

const std::string ShownFile = "/p/Bilder/1.BMP";
const QColor PictureColour(20, 40, 200);

// A picture of one flat colour, so its printed extent can be measured.
RasterGraphic FlatPicture(QSize size) {
    QImage pixels(size, QImage::Format_RGB32);
    pixels.fill(PictureColour);
    return RasterGraphic(pixels);
}

// A picture whose drawing fails halfway: the left half of its rectangle is drawn, then the
// error comes, as from a file damaged after its header.
class FailingPicture : public Graphic {
  public:
    int Width() const override { return 200; }
    int Height() const override { return 100; }
    void Draw(QPainter& painter, const QRect& target) const override {
        painter.fillRect(QRect(target.topLeft(), QSize(target.width() / 2, target.height())),
                         PictureColour);
        throw Error("Bild ist beschädigt");
    }
};

bool Lpadmin(const QStringList& arguments) {
    QProcess lpadmin;
    lpadmin.start("lpadmin", arguments);
    return lpadmin.waitForFinished(30'000) && lpadmin.exitCode() == 0;
}

auto ChooseQueue(const QString& queue) {
    return [queue](QPrinter& printer) {
        printer.setPrinterName(queue);
        return true;
    };
}

}  // namespace

class TestPrint : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void init();
    void pictureFillsPrintableArea_data();
    void pictureFillsPrintableArea();
    void choiceStaysForLaterPrints();
    void nothingPrinted_data();
    void nothingPrinted();
    void drawingFailureStillEndsJob();
    void removedPrinterIsInvalid();
    void printDialogChoosesQueueOnly();
    void metafilePrintsAsVectors();
    void floodFilledMetafilePrintsFilled();
};

void TestPrint::initTestCase() {
    QVERIFY2(ActiveJobs() >= 0, "the test's print service does not answer");
    QCOMPARE(QPrinterInfo::defaultPrinterName(), "PixaroPDF");
}

void TestPrint::init() {
    ClearOutput("PixaroPDF");
    ClearOutput("PixaroBorder");
}

void TestPrint::pictureFillsPrintableArea_data() {
    QTest::addColumn<QString>("queue");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<Qt::Orientation>("fills");
    QTest::addColumn<QMarginsF>("border");  // in points

    const QMarginsF none;
    QTest::newRow("small landscape enlarged to the full width")
        << "PixaroPDF" << QSize(64, 48) << Qt::Horizontal << none;
    QTest::newRow("small portrait enlarged to the full height")
        << "PixaroPDF" << QSize(40, 100) << Qt::Vertical << none;
    QTest::newRow("large landscape reduced to the width")
        << "PixaroPDF" << QSize(4000, 1500) << Qt::Horizontal << none;
    QTest::newRow("large portrait reduced to the height")
        << "PixaroPDF" << QSize(1500, 5000) << Qt::Vertical << none;
    QTest::newRow("printer's own border kept")
        << "PixaroBorder" << QSize(64, 48) << Qt::Horizontal << QMarginsF(18, 36, 18, 36);
}

void TestPrint::pictureFillsPrintableArea() {
    QFETCH(QString, queue);
    QFETCH(QSize, size);
    QFETCH(Qt::Orientation, fills);
    QFETCH(QMarginsF, border);

    const RasterGraphic picture = FlatPicture(size);
    AnsweringDialogs dialogs;
    dialogs.PrinterChoice = ChooseQueue(queue);
    PicturePrinting printing;
    printing.PrintShownPicture(ShownFile, &picture, dialogs);
    QCOMPARE(dialogs.PrinterDialogs, 1);
    const QPrinter& printer = *printing.Printer();
    QCOMPARE(printer.printerName(), queue);

    // The page box is the printable area in device pixels: the paper less the printer's border.
    const QPageLayout layout = printer.pageLayout();
    const QRectF printable = layout.paintRect(QPageLayout::Point);
    QCOMPARE(printable, layout.fullRect(QPageLayout::Point).marginsRemoved(border));
    const double pixelsPerPoint = printer.resolution() / 72.0;
    QVERIFY(std::abs(printer.width() - printable.width() * pixelsPerPoint) <= 1);
    QVERIFY(std::abs(printer.height() - printable.height() * pixelsPerPoint) <= 1);

    const FitRectangle fit =
        FitRect(size.width(), size.height(), printer.width(), printer.height(), Placement::TopLeft);
    if (fills == Qt::Horizontal)
        QCOMPARE(fit.Right, printer.width());
    else
        QCOMPARE(fit.Bottom, printer.height());

    const QString pdf = WaitForPdf(queue);
    QVERIFY2(!pdf.isEmpty(), "no PDF from the print service");
    const QImage page = Rasterize(pdf);
    QVERIFY(!page.isNull());
    QCOMPARE(QSizeF(page.size()), layout.fullRect(QPageLayout::Point).size());
    const QRect ink = InkBox(page);
    const QRectF expected = PrintedRectangle(printer, fit);
    QVERIFY2(Near(ink, expected), Describe(ink, expected));
    const QColor middle = page.pixelColor(ink.center());
    QVERIFY(middle.blue() > 150 && middle.red() < 80 && middle.green() < 100);
}

void TestPrint::choiceStaysForLaterPrints() {
    const RasterGraphic picture = FlatPicture({64, 48});
    AnsweringDialogs dialogs;
    QStringList offered;
    dialogs.PrinterChoice = [&](QPrinter& printer) {
        offered << printer.printerName();
        printer.setPrinterName("PixaroBorder");
        return true;
    };
    PicturePrinting printing;
    printing.PrintShownPicture(ShownFile, &picture, dialogs);
    QVERIFY(!WaitForPdf("PixaroBorder").isEmpty());
    ClearOutput("PixaroBorder");

    dialogs.PrinterChoice = [&](QPrinter& printer) {
        offered << printer.printerName();
        return true;
    };
    printing.PrintShownPicture(ShownFile, &picture, dialogs);
    QVERIFY(!WaitForPdf("PixaroBorder").isEmpty());
    QCOMPARE(offered, (QStringList{"PixaroPDF", "PixaroBorder"}));
    QCOMPARE(PdfFiles("PixaroPDF"), QStringList());
}

void TestPrint::nothingPrinted_data() {
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("held");
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<int>("printerDialogs");
    QTest::newRow("no picture on show") << false << true << true << 0;
    QTest::newRow("no picture held") << true << false << true << 0;
    QTest::newRow("dialog cancelled") << true << true << false << 1;
}

void TestPrint::nothingPrinted() {
    QFETCH(bool, shown);
    QFETCH(bool, held);
    QFETCH(bool, confirmed);
    QFETCH(int, printerDialogs);

    const RasterGraphic picture = FlatPicture({64, 48});
    AnsweringDialogs dialogs;
    dialogs.PrinterChoice = [confirmed](QPrinter&) { return confirmed; };
    PicturePrinting printing;
    const int jobsBefore = AllJobs();
    printing.PrintShownPicture(shown ? ShownFile : "", held ? &picture : nullptr, dialogs);
    QCOMPARE(dialogs.PrinterDialogs, printerDialogs);
    QCOMPARE(AllJobs(), jobsBefore);
    QCOMPARE(dialogs.Boxes.size(), 0u);
}

void TestPrint::drawingFailureStillEndsJob() {
    const FailingPicture picture;
    AnsweringDialogs dialogs;
    dialogs.PrinterChoice = [](QPrinter&) { return true; };
    PicturePrinting printing;
    QString error;
    try {
        printing.PrintShownPicture(ShownFile, &picture, dialogs);
    } catch (const Error& failure) {
        error = QString::fromUtf8(failure.what());
    }
    QCOMPARE(error, "Bild ist beschädigt");

    // The page as drawn up to the failure is printed: the left half of the fitted picture.
    const QString pdf = WaitForPdf("PixaroPDF");
    QVERIFY2(!pdf.isEmpty(), "the job was not ended");
    const QPrinter& printer = *printing.Printer();
    FitRectangle fit = FitRect(picture.Width(), picture.Height(), printer.width(), printer.height(),
                               Placement::TopLeft);
    fit.Right = fit.Left + (fit.Right - fit.Left) / 2;
    const QRect ink = InkBox(Rasterize(pdf));
    const QRectF expected = PrintedRectangle(printer, fit);
    QVERIFY2(Near(ink, expected), Describe(ink, expected));
}

void TestPrint::removedPrinterIsInvalid() {
    QVERIFY(Lpadmin({"-p", "PixaroGone", "-E", "-v", "socket://127.0.0.1:9", "-m", "raw"}));
    const RasterGraphic picture = FlatPicture({64, 48});
    AnsweringDialogs dialogs;
    // The queue is chosen, then removed before the job starts.
    dialogs.PrinterChoice = [](QPrinter& printer) {
        printer.setPrinterName("PixaroGone");
        return printer.printerName() == "PixaroGone" && Lpadmin({"-x", "PixaroGone"});
    };
    PicturePrinting printing;
    const int jobsBefore = AllJobs();
    QString error;
    try {
        printing.PrintShownPicture(ShownFile, &picture, dialogs);
    } catch (const Error& failure) {
        error = QString::fromUtf8(failure.what());
    }
    QCOMPARE(dialogs.PrinterDialogs, 1);
    QCOMPARE(error, "Ausgewählter Drucker ist ungültig");
    QCOMPARE(AllJobs(), jobsBefore);
}

void TestPrint::printDialogChoosesQueueOnly() {
    QPrinter printer(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
    const auto dialog = MakePrintDialog(printer, nullptr);
    QCOMPARE(dialog->printer(), &printer);
    for (const auto option :
         {QAbstractPrintDialog::PrintToFile, QAbstractPrintDialog::PrintSelection,
          QAbstractPrintDialog::PrintPageRange, QAbstractPrintDialog::PrintCurrentPage})
        QVERIFY(!dialog->testOption(option));
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));

    // Only the service's queues are offered: no entry that prints to a file.
    auto* printers = dialog->findChild<QComboBox*>("printers");
    QVERIFY(printers);
    QStringList offered;
    for (int index = 0; index < printers->count(); ++index) offered << printers->itemText(index);
    QStringList queues = QPrinterInfo::availablePrinterNames();
    offered.sort();
    queues.sort();
    QCOMPARE(offered, queues);

    printers->setCurrentIndex(printers->findText("PixaroBorder"));
    QVERIFY(QMetaObject::invokeMethod(dialog.get(), "accept"));
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QCOMPARE(printer.printerName(), "PixaroBorder");
}

void TestPrint::metafilePrintsAsVectors() {
    PIXARO_SKIP_WITHOUT_CORPUS();
    Picture picture;
    picture.LoadFromFile(
        PictureFileAt(pixaro::test::CorpusPath("metafile/wmf/libwmf-arrow01.wmf").toStdString()));
    AnsweringDialogs dialogs;
    dialogs.PrinterChoice = [](QPrinter&) { return true; };
    PicturePrinting printing;
    printing.PrintShownPicture(ShownFile, picture.graphic(), dialogs);

    const QString pdf = WaitForPdf("PixaroPDF");
    QVERIFY2(!pdf.isEmpty(), "no PDF from the print service");
    const QPrinter& printer = *printing.Printer();
    const QRectF expected =
        PrintedRectangle(printer, FitRect(picture.Width(), picture.Height(), printer.width(),
                                          printer.height(), Placement::TopLeft));
    const QRect ink = InkBox(Rasterize(pdf));
    QVERIFY(!ink.isEmpty());
    QVERIFY2(expected.adjusted(-1, -1, 1, 1).contains(ink), Describe(ink, expected));

    // The page holds drawing operations only, no picture of the drawing.
    QProcess images;
    images.start("pdfimages", {"-list", pdf});
    QVERIFY(images.waitForFinished(30'000) && images.exitCode() == 0);
    const QStringList lines =
        QString::fromUtf8(images.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);  // the table's heading and rule, no image
}

// A printer cannot be read back: a flood fill still fills on paper.
void TestPrint::floodFilledMetafilePrintsFilled() {
    const auto picture = DecodeMetafile(FloodFilledFrame());
    AnsweringDialogs dialogs;
    dialogs.PrinterChoice = [](QPrinter&) { return true; };
    PicturePrinting printing;
    printing.PrintShownPicture(ShownFile, picture.get(), dialogs);

    const QString pdf = WaitForPdf("PixaroPDF");
    QVERIFY2(!pdf.isEmpty(), "no PDF from the print service");
    const QImage page = Rasterize(pdf);
    const QRect frame = InkBox(page);
    QVERIFY(frame.width() > 100);
    const QColor inside = page.pixelColor(frame.center());
    QVERIFY2(inside.red() > 200 && inside.green() < 60 && inside.blue() < 60,
             qPrintable(inside.name()));
}

QTEST_MAIN(TestPrint)
#include "test_print.moc"
