#pragma once

#include <QRect>
#include <QString>

#include "check/CatalogueCheck.h"

namespace pixaro::check {

// Where the cells of the numbered pictures lie: rows of `columns` cells, each with its label
// band below it.
struct SheetLayout {
    int columns = 1;
    QSize cell;
    int label = 22;      // the label band's height
    int labelFont = 13;  // its text's pixel size
    static constexpr int Margin = 12;

    QRect CellRect(std::size_t index) const;  // the picture's cell, without its label
    QSize SheetSize(std::size_t cells) const;
};

// The layout of a PNG sheet for the report's cells.
SheetLayout PngLayout(QSize cell, std::size_t pictures);

// Whether the path names a sheet WriteSheet can write: it ends in ".png" or ".pdf".
bool IsSheetName(const QString& path);

// Every numbered picture's cell, labelled with its number and file name; the ones that
// fail are framed and labelled in red. A path ending in ".pdf" gives a PDF of A4 pages,
// with at least 12 cells a page; ".png" one picture. Returns an error text, empty on success.
QString WriteSheet(const Report& report, const QString& path);

}  // namespace pixaro::check
