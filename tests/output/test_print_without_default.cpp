// Prints through the test's private print service that has queues but no default printer.
#include <QPrinter>
#include <QPrinterInfo>
#include <QtTest>

#include "PrintService.h"
#include "base/Error.h"
#include "harness/AnsweringDialogs.h"
#include "output/PrintPicture.h"
#include "picture/RasterGraphic.h"

using namespace pixaro;
using namespace pixaro::test;

class TestPrintWithoutDefault : public QObject {
    Q_OBJECT
  private slots:
    void noDefaultPrinterIsReportedBeforeTheDialog();
};

void TestPrintWithoutDefault::noDefaultPrinterIsReportedBeforeTheDialog() {
    QVERIFY2(ActiveJobs() >= 0, "the test's print service does not answer");
    QVERIFY(QPrinterInfo::availablePrinterNames().contains("PixaroPDF"));
    QVERIFY(QPrinterInfo::defaultPrinterName().isEmpty());

    QImage pixels(64, 48, QImage::Format_RGB32);
    pixels.fill(Qt::blue);
    const RasterGraphic picture(pixels);
    AnsweringDialogs dialogs;
    dialogs.PrinterChoice = [](QPrinter&) { return true; };
    PicturePrinting printing;
    const int jobsBefore = AllJobs();
    QString error;
    try {
        printing.PrintShownPicture("/p/Bilder/1.BMP", &picture, dialogs);
    } catch (const Error& failure) {
        error = QString::fromUtf8(failure.what());
    }
    QCOMPARE(error, "Zur Zeit ist kein Standard-Drucker gewählt");
    QCOMPARE(dialogs.PrinterDialogs, 0);
    QCOMPARE(AllJobs(), jobsBefore);
    QCOMPARE(PdfFiles("PixaroPDF"), QStringList());
}

QTEST_MAIN(TestPrintWithoutDefault)
#include "test_print_without_default.moc"
