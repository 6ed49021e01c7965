/*
 * Checks the whole-number rectangle that FitRect returns for a picture of w by h in a box, and the
 * errors it raises for a height of 0. Each data function fills the table for the test of the same
 * name, which Qt Test runs once per row. Expected rectangles are left, top, right, bottom, so a
 * width is right minus left.
 */
#include <QtTest>

#include "base/Error.h"
#include "catalogue/FitRect.h"

using pixaro::FitRect;
using pixaro::FitRectangle;
using pixaro::Placement;

// Lets Placement be a data column that QFETCH can read back.
Q_DECLARE_METATYPE(Placement)

class FitRectTest : public QObject {
    Q_OBJECT
  private slots:
    void fits_data();
    void fits();
    void zeroHeightFails_data();
    void zeroHeightFails();
};

void FitRectTest::fits_data() {
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("boxW");
    QTest::addColumn<int>("boxH");
    QTest::addColumn<Placement>("placement");
    QTest::addColumn<QList<int>>("expected");

    const auto preview = [](const char* name, int w, int h, QList<int> rect) {
        QTest::newRow(name) << w << h << 338 << 456 << Placement::Centred << rect;
    };
    preview("100x50 enlarged landscape", 100, 50, {0, 143, 338, 312});
    preview("300x200 enlarged landscape", 300, 200, {0, 115, 338, 340});
    preview("200x300 enlarged portrait", 200, 300, {17, 0, 321, 456});
    // Filling the height of 456 would make the width 451, more than 338. Width 338 gives a height
    // of 341, and the top is (456 - 341) / 2 = 57 with the half dropped.
    preview("99x100 enlarged then reduced to width", 99, 100, {0, 57, 338, 398});
    preview("1024x768 reduced to width", 1024, 768, {0, 101, 338, 354});
    preview("800x1200 reduced twice", 800, 1200, {17, 0, 321, 456});
    preview("338x456 exactly the box", 338, 456, {0, 0, 338, 456});
    preview("338x100 equal width", 338, 100, {0, 178, 338, 278});
    preview("100x456 equal height", 100, 456, {119, 0, 219, 456});
    preview("337x455 one pixel smaller", 337, 455, {0, 0, 337, 456});
    // 105 * 456 / 190 is exactly 252, yet the expected width is 294 - 43 = 251. Rearranging the
    // arithmetic in FitRect can change this row.
    preview("105x190 loses a pixel of width", 105, 190, {43, 0, 294, 456});
    preview("676x302 loses a pixel of height", 676, 302, {0, 153, 338, 303});
    preview("1x1 enlarged", 1, 1, {0, 59, 338, 397});
    preview("1x1000 no width", 1, 1000, {169, 0, 169, 456});
    preview("1000x1 no height", 1000, 1, {0, 228, 338, 228});
    preview("0x10 zero width", 0, 10, {169, 0, 169, 456});

    const auto page = [](const char* name, int w, int h, QList<int> rect) {
        QTest::newRow(name) << w << h << 4760 << 6779 << Placement::TopLeft << rect;
    };
    page("page 1024x768", 1024, 768, {0, 0, 4760, 3570});
    page("page 800x1200", 800, 1200, {0, 0, 4519, 6779});
    page("page 952x804", 952, 804, {0, 0, 4760, 4019});

    QTest::newRow("zoom box equals picture")
        << 1024 << 768 << 1024 << 768 << Placement::Centred << QList<int>{0, 0, 1024, 768};
}

void FitRectTest::fits() {
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(int, boxW);
    QFETCH(int, boxH);
    QFETCH(Placement, placement);
    QFETCH(QList<int>, expected);
    const FitRectangle rect = FitRect(w, h, boxW, boxH, placement);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    QCOMPARE((QList<int>{rect.Left, rect.Top, rect.Right, rect.Bottom}), expected);
}

void FitRectTest::zeroHeightFails_data() {
    QTest::addColumn<int>("w");
    QTest::addColumn<QString>("message");
    // 10 / 0 is a division by zero but 0 / 0 an invalid operation, so the width decides the
    // message.
    QTest::newRow("width > 0") << 10 << "Gleitkommadivision durch Null";
    QTest::newRow("width 0") << 0 << "Ungültige Gleitkommaoperation";
}

void FitRectTest::zeroHeightFails() {
    QFETCH(int, w);
    QFETCH(QString, message);
    try {
        FitRect(w, 0, 338, 456, Placement::Centred);
        QFAIL("no error raised");
    } catch (const pixaro::Error& error) {
        QCOMPARE(QString::fromUtf8(error.what()), message);
    }
}

QTEST_APPLESS_MAIN(FitRectTest)
#include "test_fitrect.moc"
