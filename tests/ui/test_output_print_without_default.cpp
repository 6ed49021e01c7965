// Print from the main window through the test's private print service that has queues but no
// default printer.
#include <QPrinter>
#include <QPrinterInfo>
#include <QtTest>

#include "OutputFixture.h"
#include "tests/output/PrintService.h"

using namespace pixaro;
using namespace pixaro::test;

class OutputPrintWithoutDefaultTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        QVERIFY2(ActiveJobs() >= 0, "the test's print service does not answer");
        QVERIFY(QPrinterInfo::availablePrinterNames().contains("PixaroPDF"));
        QVERIFY(QPrinterInfo::defaultPrinterName().isEmpty());
    }

    // The error reaches the default error dialog before any print dialog; nothing is printed.
    void noDefaultPrinterIsReported() {
        ContentFolder content;
        content.Picture("Bilder/1.BMP", {64, 48}, Qt::blue);
        StartedWindow started(content);
        MainWindow& form = started.form;
        QVERIFY(!form.Session().PathOnShow().empty());
        int asked = 0;
        started.dialogs.PrinterChoice = [&](QPrinter&) {
            ++asked;
            return true;
        };
        const int jobsBefore = AllJobs();
        ClickPrint(form);
        QCOMPARE(asked, 0);
        QCOMPARE(started.dialogs.Boxes.size(), 1u);
        const RecordedDialogs::Box& box = started.dialogs.Boxes.front();
        QCOMPARE(box.Caption, QStringLiteral("test_output_print_without_default"));
        QCOMPARE(box.Text, QStringLiteral("Zur Zeit ist kein Standard-Drucker gewählt."));
        QCOMPARE(box.Icon, MessageIcon::Stop);
        QCOMPARE(AllJobs(), jobsBefore);
        QCOMPARE(PdfFiles("PixaroPDF"), QStringList());
    }
};

QTEST_MAIN(OutputPrintWithoutDefaultTest)
#include "test_output_print_without_default.moc"
