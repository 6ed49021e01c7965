/*
 * Checks how the current picture number moves within the picture count, how a list row becomes a
 * number, and how list entries and the counter are worded. The stepping and list index tests run
 * once per table row on a fresh Numbering, so no row depends on another. Many rows sit at the ends
 * of the 16-bit range, 0 and 65535, where a careless step would wrap.
 */
#include <QtTest>

#include "catalogue/Numbering.h"

using pixaro::Numbering;

class NumberingTest : public QObject {
    Q_OBJECT
  private slots:
    void stepping_data();
    void stepping();
    void listIndex_data();
    void listIndex();
    void listEntries();
    void counterText();
};

// Each row: the count, the number before, the rule, the number after.
void NumberingTest::stepping_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("before");
    QTest::addColumn<QString>("rule");
    QTest::addColumn<int>("after");
    QTest::newRow("next steps up") << 12 << 5 << ">" << 6;
    QTest::newRow("next stops at the count") << 12 << 12 << ">" << 12;
    // A number above the count is left alone rather than pulled back to 12.
    QTest::newRow("next above the count does nothing") << 12 << 65535 << ">" << 65535;
    QTest::newRow("next with no pictures keeps 1") << 0 << 1 << ">" << 1;
    QTest::newRow("next from prize entry") << 12 << 0 << ">" << 1;
    QTest::newRow("next stops at 65535") << 65535 << 65535 << ">" << 65535;
    QTest::newRow("previous steps down") << 12 << 5 << "<" << 4;
    QTest::newRow("previous stops at 1") << 12 << 1 << "<" << 1;
    // Stepping down from 0 in 16 bits would wrap to 65535; the expected result is 1.
    QTest::newRow("previous turns 0 into 1") << 0 << 0 << "<" << 1;
    QTest::newRow("previous from 65535") << 12 << 65535 << "<" << 65534;
    QTest::newRow("first") << 12 << 7 << "<<" << 1;
    QTest::newRow("first from 0") << 0 << 0 << "<<" << 1;
    QTest::newRow("last") << 12 << 3 << ">>" << 12;
    // Last takes the count itself, so an empty catalogue gives 0, while first gives 1.
    QTest::newRow("last with no pictures gives 0") << 0 << 1 << ">>" << 0;
}

void NumberingTest::stepping() {
    QFETCH(int, count);
    QFETCH(int, before);
    QFETCH(QString, rule);
    QFETCH(int, after);
    // Braces refuse a narrowing conversion from int, hence the casts.
    Numbering numbering{static_cast<std::uint16_t>(count), static_cast<std::uint16_t>(before)};
    if (rule == ">") numbering.GoNext();
    if (rule == "<") numbering.GoPrevious();
    if (rule == "<<") numbering.GoFirst();
    if (rule == ">>") numbering.GoLast();
    QCOMPARE(int{numbering.CurrentNumber}, after);
    QCOMPARE(int{numbering.PictureCount}, count);
}

void NumberingTest::listIndex_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("hasPrize");
    QTest::addColumn<int>("number");
    QTest::newRow("prize entry") << 0 << true << 0;
    QTest::newRow("Bild 1 after the prize entry") << 1 << true << 1;
    QTest::newRow("Bild 1 without prize entry") << 0 << false << 1;
    QTest::newRow("Bild 65535 with prize entry") << 65535 << true << 65535;
    // With a prize entry the index is the number, and -1 wraps to 65535 in 16 bits. Without one, 1
    // is added first, which gives 0.
    QTest::newRow("no selection with prize entry") << -1 << true << 65535;
    QTest::newRow("no selection without prize entry") << -1 << false << 0;
}

void NumberingTest::listIndex() {
    QFETCH(int, index);
    QFETCH(bool, hasPrize);
    QFETCH(int, number);
    // The starting number 5 is expected by no row, so a call that changes nothing fails.
    Numbering numbering{12, 5};
    numbering.NumberForListIndex(index, hasPrize);
    QCOMPARE(int{numbering.CurrentNumber}, number);
}

void NumberingTest::listEntries() {
    QCOMPARE(pixaro::ListEntries(true, 2),
             (std::vector<std::string>{"Gewinnspiel", "Bild 1", "Bild 2"}));
    QCOMPARE(pixaro::ListEntries(false, 2), (std::vector<std::string>{"Bild 1", "Bild 2"}));
    QVERIFY(pixaro::ListEntries(false, 0).empty());
    QCOMPARE(pixaro::ListEntries(true, 0), (std::vector<std::string>{"Gewinnspiel"}));
    // The largest count guards the loop's end: a 16-bit counter tested with <= 65535 would never
    // stop.
    const auto all = pixaro::ListEntries(false, 65535);
    QCOMPARE(all.size(), std::size_t{65535});
    QCOMPARE(all.back(), std::string("Bild 65535"));
    // ListEntry takes a row index. The prize entry fills row 0, so row 65535 is Bild 65535.
    QCOMPARE(pixaro::ListEntry(true, 65535), std::string("Bild 65535"));
}

void NumberingTest::counterText() {
    QCOMPARE(pixaro::CounterText(7, 50), std::string("7 / 50"));
    QCOMPARE(pixaro::CounterText(0, 0), std::string("0 / 0"));
    // The number is shown as it is, even above the count.
    QCOMPARE(pixaro::CounterText(65535, 12), std::string("65535 / 12"));
}

QTEST_APPLESS_MAIN(NumberingTest)
#include "test_numbering.moc"
