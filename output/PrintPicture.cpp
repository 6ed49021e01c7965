#include "output/PrintPicture.h"

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include "base/Error.h"
#include "catalogue/FitRect.h"
#include "output/OutputTexts.h"
#include "output/UserDialogs.h"
#include "picture/Graphic.h"

namespace pixaro {

namespace {

// Paint on the printable area with no margin of our own: zero margins, which the printer's
// minimum (its unprintable border) overrides.
void UsePrintableArea(QPrinter& printer) {
    printer.setFullPage(false);
    const QPageLayout layout = printer.pageLayout();
    printer.setPageMargins(layout.minimumMargins(), layout.units());
}

// A printer still known to the print service; one removed since it was chosen is not.
bool PrinterExists(const QPrinter& printer) {
    return printer.outputFormat() == QPrinter::NativeFormat &&
           !QPrinterInfo::printerInfo(printer.printerName()).isNull();
}

// Ends the job on every way out of the page, so what was drawn is printed.
class EndJobOnExit {
  public:
    explicit EndJobOnExit(QPainter& painter) : painter_(painter) {}
    ~EndJobOnExit() { painter_.end(); }
    EndJobOnExit(const EndJobOnExit&) = delete;
    EndJobOnExit& operator=(const EndJobOnExit&) = delete;

  private:
    QPainter& painter_;
};

}  // namespace

void PrintGraphic(const Graphic& picture, QPrinter& printer) {
    UsePrintableArea(printer);
    QPainter painter;
    if (!PrinterExists(printer) || !painter.begin(&printer)) throw Error(InvalidPrinterText);
    const EndJobOnExit endJob(painter);
    const FitRectangle fit = FitRect(picture.Width(), picture.Height(), printer.width(),
                                     printer.height(), Placement::TopLeft);
    picture.Draw(painter, QRect(fit.Left, fit.Top, fit.Right - fit.Left, fit.Bottom - fit.Top));
}

PicturePrinting::PicturePrinting() = default;

PicturePrinting::~PicturePrinting() = default;

void PicturePrinting::PrintShownPicture(const std::string& currentFile, const Graphic* held,
                                        UserDialogs& dialogs) {
    if (currentFile.empty() || !held) return;
    if (!printer_) {
        const QPrinterInfo standard = QPrinterInfo::defaultPrinter();
        if (standard.isNull()) throw Error(NoDefaultPrinterText);
        printer_ = std::make_unique<QPrinter>(standard, QPrinter::HighResolution);
    }
    if (!dialogs.ChoosePrinter(*printer_)) return;
    PrintGraphic(*held, *printer_);
}

}  // namespace pixaro
