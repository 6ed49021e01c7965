// Printing from the window when the print service or the medium goes away: the queue vanishing
// between the dialog and the job is reported by the error box, and the next print works once
// the service is back; a pulled stick does not keep the held picture from printing.
#include <QProcess>
#include <QtTest>

#include "MediumFaults.h"
#include "OutputFixture.h"
#include "output/OutputTexts.h"
#include "tests/output/PrintService.h"
#include "ui/DefaultErrorDialog.h"

using namespace pixaro;
using namespace pixaro::test;

namespace {

// The test's own print service, stopped and started as its fixture does.
bool PrintService(const char* action) {
    const QString run = QFileInfo(qEnvironmentVariable("CUPS_SERVER")).path();
    const QString state = QFileInfo(qEnvironmentVariable("PIXARO_PDF_OUT")).path();
    QStringList arguments{action, state, run};
    if (QByteArray(action) == "start") arguments << "default";
    QProcess fixture;
    fixture.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    fixture.setStandardOutputFile(QProcess::nullDevice());
    fixture.start(PIXARO_SOURCE_DIR "/tests/output/cups-fixture.sh", arguments);
    return fixture.waitForFinished(60'000) && fixture.exitCode() == 0;
}

bool PrintedPage() {
    const QString pdf = WaitForPdf("PixaroPDF");
    return !pdf.isEmpty() && !InkBox(Rasterize(pdf)).isEmpty();
}

}  // namespace

class PrintFaultsTest : public QObject {
    Q_OBJECT

  private slots:
    void init() { ClearOutput("PixaroPDF"); }

    void queueVanishesBetweenDialogAndJob() {
        ContentFolder content;
        content.Picture("Bilder/1.BMP", {64, 48}, Qt::darkBlue);
        StartedWindow started(content);
        started.dialogs.PrinterChoice = [](QPrinter&) { return PrintService("stop"); };
        ClickPrint(started.form);
        const AnsweringDialogs::Box invalid{
            ApplicationTitle(QCoreApplication::applicationFilePath()),
            QString(InvalidPrinterText) + ".", MessageIcon::Stop};
        QCOMPARE(started.dialogs.Boxes, std::vector{invalid});
        QVERIFY(started.form.isVisible());

        QVERIFY(PrintService("start"));
        started.dialogs.Boxes.clear();
        started.dialogs.PrinterChoice = [](QPrinter&) { return true; };
        ClickPrint(started.form);
        QVERIFY(started.dialogs.Boxes.empty());
        QVERIFY(PrintedPage());
    }

    // Print draws the picture held since it was shown, without reading its file again.
    void stickPulledPrintsTheHeldPicture() {
        ContentFolder content;
        content.Picture("Bilder/1.BMP", {64, 48}, Qt::darkBlue);
        StartedWindow started(content);
        started.dialogs.PrinterChoice = [](QPrinter&) { return true; };
        const MediumFaults pulled(("all " + content.Path("Bilder") + " EIO").toUtf8().constData());
        ClickPrint(started.form);
        QVERIFY(started.dialogs.Boxes.empty());
        QVERIFY(PrintedPage());
    }
};

QTEST_MAIN(PrintFaultsTest)
#include "test_print_faults.moc"
