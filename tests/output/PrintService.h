#pragma once

#include <cups/cups.h>

#include <QDir>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QtTest>
#include <cmath>

#include "catalogue/FitRect.h"

// What the test's private print service did: its jobs and the PDF files its queues wrote.
namespace pixaro::test {

// Jobs the service knows of, finished ones included; -1 when it cannot be asked.
inline int Jobs(int which) {
    cups_job_t* jobs = nullptr;
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, nullptr, 0, which);
    cupsFreeJobs(count, jobs);
    return count;
}
inline int AllJobs() { return Jobs(CUPS_WHICHJOBS_ALL); }
inline int ActiveJobs() { return Jobs(CUPS_WHICHJOBS_ACTIVE); }

// The folder into which `queue` writes its PDF files.
inline QString OutputFolder(const QString& queue) {
    return qEnvironmentVariable("PIXARO_PDF_OUT") + "/" + queue;
}

inline QStringList PdfFiles(const QString& queue) {
    return QDir(OutputFolder(queue)).entryList({"*.pdf"}, QDir::Files, QDir::Name);
}

// Removes what earlier prints left: their PDF files and the pages made from them.
inline void ClearOutput(const QString& queue) {
    QDir folder(OutputFolder(queue));
    for (const QString& name : folder.entryList(QDir::Files)) folder.remove(name);
}

// Waits until the queues are empty and `queue` has written its PDF; empty on timeout.
inline QString WaitForPdf(const QString& queue) {
    QDeadlineTimer deadline(60'000);
    while (!deadline.hasExpired()) {
        const QStringList files = PdfFiles(queue);
        if (ActiveJobs() == 0 && !files.isEmpty()) return OutputFolder(queue) + "/" + files.last();
        QTest::qWait(100);
    }
    return {};
}

// The first page at 72 pixels per inch: one pixel per point.
inline QImage Rasterize(const QString& pdf) {
    const QString prefix = pdf.chopped(4);
    QProcess pdftoppm;
    pdftoppm.start("pdftoppm", {"-r", "72", "-png", "-singlefile", pdf, prefix});
    if (!pdftoppm.waitForFinished(60'000) || pdftoppm.exitCode() != 0) return {};
    return QImage(prefix + ".png").convertToFormat(QImage::Format_RGB32);
}

// The bounding box of the dark pixels: what the picture covers on the white page.
inline QRect InkBox(const QImage& page) {
    QRect box;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 128) box |= QRect(x, y, 1, 1);
    return box;
}

// Where a fitted rectangle lies on the printed page, in points.
inline QRectF PrintedRectangle(const QPrinter& printer, const pixaro::FitRectangle& fit) {
    const QPointF origin = printer.pageLayout().paintRect(QPageLayout::Point).topLeft();
    const double pointsPerPixel = 72.0 / printer.resolution();
    return {origin.x() + fit.Left * pointsPerPixel, origin.y() + fit.Top * pointsPerPixel,
            (fit.Right - fit.Left) * pointsPerPixel, (fit.Bottom - fit.Top) * pointsPerPixel};
}

// At one pixel per point each edge lies within a pixel of its exact place.
inline bool Near(const QRect& ink, const QRectF& expected) {
    const auto near = [](double a, double b) { return std::abs(a - b) <= 1.0; };
    return near(ink.left(), expected.left()) && near(ink.top(), expected.top()) &&
           near(ink.left() + ink.width(), expected.right()) &&
           near(ink.top() + ink.height(), expected.bottom());
}

inline QByteArray Describe(const QRect& ink, const QRectF& expected) {
    QString text;
    QDebug(&text) << "printed" << ink << "expected" << expected;
    return text.toUtf8();
}

}  // namespace pixaro::test
