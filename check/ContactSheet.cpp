/*
 * Draws the numbered pictures of a report as a grid of labelled cells and writes it as one PNG or
 * as a PDF of A4 pages. WriteSheet collects the pictures, takes one cell size for the whole grid
 * and passes both to WritePng or WritePdf, which fill a memory buffer. Both writers place cells
 * through SheetLayout and paint them with DrawCell, so the two formats share frame and label
 * rules. Only a buffer finished without an error text goes on to NewFile.
 */
#include "check/ContactSheet.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <cmath>
#include <vector>

#include "base/NewFile.h"

namespace pixaro::check {

namespace {

constexpr int PngColumns = 8;
const QColor Backdrop(0xe4, 0xe4, 0xe4);
const QColor Frame(0x90, 0x90, 0x90);
const QColor Failed(0xd0, 0x00, 0x00);

// The pointers lead into report.files, so the report must outlive them unchanged. DrawCell
// dereferences file.number without a test and relies on this filter.
std::vector<const FoundFile*> NumberedPictures(const Report& report) {
    std::vector<const FoundFile*> pictures;
    for (const FoundFile& file : report.files)
        if (file.number) pictures.push_back(&file);
    return pictures;
}

// The cell's pixels stay exactly as the preview drew them: frame and label lie outside.
void DrawCell(QPainter& painter, const SheetLayout& layout, std::size_t index,
              const FoundFile& file) {
    const QRect rect = layout.CellRect(index);
    // Either frame fits in the 12-pixel margin: two failing neighbours take 4 pixels each and
    // leave 4 between them.
    const int frame = file.shows ? 1 : 4;
    painter.fillRect(rect.adjusted(-frame, -frame, frame, frame), file.shows ? Frame : Failed);
    painter.drawImage(rect.topLeft(), file.cell);
    QFont font = painter.font();
    font.setPixelSize(layout.labelFont);
    font.setBold(!file.shows);
    painter.setFont(font);
    painter.setPen(file.shows ? Qt::black : Failed);
    const QString name = QFileInfo(QString::fromStdString(file.path)).fileName();
    const QString label = QString::number(*file.number) + QStringLiteral("  ") + name +
                          (file.shows ? QString() : QStringLiteral("  (fails)"));
    // QRect::bottom() is the last row inside the cell, so + 1 + frame starts the text just below
    // the frame; the reduced height ends it where the label band ends.
    painter.drawText(
        QRect(rect.left(), rect.bottom() + 1 + frame, rect.width(), layout.label - frame),
        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, label);
}

// Each writer draws the sheet into `out` and returns an error text, empty on success.
QString WritePng(const std::vector<const FoundFile*>& pictures, QSize cell, QBuffer& out) {
    const SheetLayout layout = PngLayout(cell, pictures.size());
    QImage sheet(layout.SheetSize(pictures.size()), QImage::Format_RGB32);
    if (sheet.isNull()) return QStringLiteral("the sheet is too large to make");
    sheet.fill(Backdrop);
    {
        // The inner scope ends the painter before the image is saved.
        QPainter painter(&sheet);
        for (std::size_t i = 0; i < pictures.size(); ++i)
            DrawCell(painter, layout, i, *pictures[i]);
    }
    return sheet.save(&out, "PNG") ? QString() : QStringLiteral("cannot make the sheet");
}

// The cells keep every pixel (the PDF holds them as they are) but are printed small enough
// for PdfGrid × PdfGrid on an A4 page; the labels grow with the resolution to stay readable.
constexpr int PdfGrid = 4;
constexpr double PdfLabelPoints = 9;

QString WritePdf(const std::vector<const FoundFile*>& pictures, QSize cell, QBuffer& out) {
    QPdfWriter writer(&out);
    const QPageSize a4(QPageSize::A4);
    writer.setPageSize(a4);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    const QSizeF inches = a4.size(QPageSize::Inch);
    const auto inchesOf = [](double points) { return points / 72; };
    // Resolution r: labelFont = 9 pt = r * 9/72 pixels, label band 1.3 times that; the grid
    // must fit across and down.
    const double across =
        (SheetLayout::Margin + PdfGrid * (cell.width() + SheetLayout::Margin)) / inches.width();
    const double labelInches = inchesOf(PdfLabelPoints) * 1.3;
    // Label bands have a fixed height in inches, so they come off the page height before the
    // pixels are divided by it. For cells of 320 × 240, across is 1340 / 8.27, about 162, and down
    // is 1020 / 11.04, about 92, so the resolution becomes 163.
    const double down = (SheetLayout::Margin + PdfGrid * (cell.height() + SheetLayout::Margin)) /
                        (inches.height() - PdfGrid * labelInches);
    const int resolution = static_cast<int>(std::ceil(std::max({96.0, across, down})));
    writer.setResolution(resolution);
    SheetLayout layout{1, cell};
    layout.labelFont = static_cast<int>(std::lround(inchesOf(PdfLabelPoints) * resolution));
    layout.label = static_cast<int>(std::ceil(labelInches * resolution));
    // Whole steps that fit after the leading margin, at least 1 because CellRect divides by
    // columns and the loop by perPage. The 320 × 240 cells at 163 dots per inch get a 27-pixel
    // label band, 4 columns and 6 rows: 24 a page.
    const auto fitting = [](int page, int step) {
        return std::max(1, (page - SheetLayout::Margin) / step);
    };
    layout.columns = fitting(writer.width(), cell.width() + SheetLayout::Margin);
    const int rows = fitting(writer.height(), cell.height() + layout.label + SheetLayout::Margin);
    const auto perPage = static_cast<std::size_t>(layout.columns * rows);
    QPainter painter;
    if (!painter.begin(&writer)) return QStringLiteral("cannot make the sheet");
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        // Breaking before a later page's first picture, not after a full page, leaves no blank
        // page at the end.
        if (i > 0 && i % perPage == 0) writer.newPage();
        DrawCell(painter, layout, i % perPage, *pictures[i]);
    }
    return painter.end() ? QString() : QStringLiteral("cannot make the sheet");
}

}  // namespace

QRect SheetLayout::CellRect(std::size_t index) const {
    const auto column = static_cast<int>(index % static_cast<std::size_t>(columns));
    const auto row = static_cast<int>(index / static_cast<std::size_t>(columns));
    return {Margin + column * (cell.width() + Margin),
            Margin + row * (cell.height() + label + Margin), cell.width(), cell.height()};
}

QSize SheetLayout::SheetSize(std::size_t cells) const {
    // Rounds up to whole rows: 10 cells in 8 columns give (10 + 7) / 8 = 2. No cells still count
    // as one row.
    const auto rows = static_cast<int>((std::max<std::size_t>(cells, 1) + columns - 1) /
                                       static_cast<std::size_t>(columns));
    return {Margin + columns * (cell.width() + Margin),
            Margin + rows * (cell.height() + label + Margin)};
}

SheetLayout PngLayout(QSize cell, std::size_t pictures) {
    // 0 pictures give 1 column, 3 give 3 and 20 give 8; the label sizes keep their defaults.
    return {static_cast<int>(std::clamp<std::size_t>(pictures, 1, PngColumns)), cell};
}

bool IsSheetName(const QString& path) {
    return path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive) ||
           path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive);
}

QString WriteSheet(const Report& report, const QString& path) {
    if (!IsSheetName(path)) return QStringLiteral("a sheet is a .png or a .pdf: ") + path;
    const auto pictures = NumberedPictures(report);
    // The first cell's size sets the grid for all, so the cells are expected to be equally large.
    // With no pictures, the 1 × 1 stand-by size yields an empty PNG of 25 × 47 pixels.
    const QSize cell = pictures.empty() ? QSize(1, 1) : pictures.front()->cell.size();
    QBuffer sheet;
    sheet.open(QIODevice::WriteOnly);
    const QString failure = path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)
                                ? WritePdf(pictures, cell, sheet)
                                : WritePng(pictures, cell, sheet);
    if (!failure.isEmpty()) return failure;
    // Moved into place only when whole: a full disk or a write error leaves the earlier sheet,
    // or nothing, under the name.
    NewFile out(path.toStdString());
    const QByteArray& bytes = sheet.data();
    const bool written = out.Write(bytes.constData(), static_cast<std::size_t>(bytes.size())) &&
                         out.Place(Existing::Replaced);
    return written ? QString() : QStringLiteral("cannot write ") + path;
}

}  // namespace pixaro::check
