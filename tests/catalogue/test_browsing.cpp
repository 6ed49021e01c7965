#include <QtTest>
#include <fstream>
#include <stdexcept>

#include "catalogue/Browsing.h"

using pixaro::Browsing;
using pixaro::PictureFile;
using Step = Browsing::Step;
using Outcome = Browsing::Outcome;

namespace {

// A content folder in a temporary directory; only names matter to browsing, not contents.
class Folder {
  public:
    std::string Path() const { return dir_.path().toStdString() + "/"; }
    void Touch(const std::string& relative) const {
        const std::string path = Path() + relative;
        QDir().mkpath(QString::fromStdString(path.substr(0, path.find_last_of('/'))));
        std::ofstream(path) << "x";
    }
    void Remove(const std::string& relative) const {
        QVERIFY(QFile::remove(QString::fromStdString(Path() + relative)));
    }

  private:
    QTemporaryDir dir_;
};

// Three numbered pictures, and the prize picture when asked for.
Browsing Opened(const Folder& folder, bool prize) {
    for (const char* name : {"Bilder/1.BMP", "Bilder/2.JPG", "Bilder/3.GIF"}) folder.Touch(name);
    if (prize) folder.Touch("Bilder/Gewinn.WMF");
    Browsing browsing(folder.Path());
    browsing.FindContent();
    return browsing;
}

Step StepOf(const QString& label) {
    if (label == "<<") return Step::First;
    if (label == "<") return Step::Previous;
    if (label == ">") return Step::Next;
    return Step::Last;
}

// A loader that records what it was asked to load and fails while told to.
struct Loader {
    std::vector<std::string> loaded;
    bool fail = false;
    std::function<void(const PictureFile&)> Load() {
        return [this](const PictureFile& file) {
            loaded.push_back(file.Path);
            if (fail) throw std::runtime_error("unreadable");
        };
    }
};

}  // namespace

class BrowsingTest : public QObject {
    Q_OBJECT
  private slots:
    void startsAsTheProgramDoes();
    void findsPrizeAndCount();
    void steps_data();
    void steps();
    void numberZeroByStepIsAPicture();
    void listRows_data();
    void listRows();
    void prizeLeavesTheNumber();
    void showing();
    void failedLoadIsRetried();
};

// Before the probe: the stored start values, nothing on show, no prize.
void BrowsingTest::startsAsTheProgramDoes() {
    const Folder folder;
    const Browsing browsing(folder.Path());
    QCOMPARE(browsing.Counter(), std::string("1 / 50"));
    QVERIFY(!browsing.HasPrize());
    QVERIFY(browsing.PathOnShow().empty());
    QCOMPARE(browsing.Folder(), folder.Path());
}

void BrowsingTest::findsPrizeAndCount() {
    const Folder folder;
    Browsing browsing = Opened(folder, true);
    QCOMPARE(browsing.PrizePath(), folder.Path() + "Bilder/Gewinn.WMF");
    QCOMPARE(int{browsing.Numbers().PictureCount}, 3);
    QCOMPARE(browsing.CurrentPicture().Path, folder.Path() + "Bilder/1.BMP");
    QCOMPARE(browsing.PrizePicture().Path, browsing.PrizePath());
    QVERIFY(browsing.PrizePicture().Exists());
    QCOMPARE(browsing.PrizeCounter(), std::string("0 / 3"));
    QVERIFY(!Opened(Folder(), false).HasPrize());
}

// Each row: the steps from picture 1, then the number and file they lead to.
void BrowsingTest::steps_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("file");  // relative; empty: none exists
    QTest::newRow("next") << QStringList{">"} << 2 << "Bilder/2.JPG";
    QTest::newRow("next stops at the last") << QStringList{">>", ">"} << 3 << "Bilder/3.GIF";
    QTest::newRow("previous stops at 1") << QStringList{"<"} << 1 << "Bilder/1.BMP";
    QTest::newRow("first") << QStringList{">", ">", "<<"} << 1 << "Bilder/1.BMP";
    QTest::newRow("previous") << QStringList{">>", "<"} << 2 << "Bilder/2.JPG";
}

void BrowsingTest::steps() {
    QFETCH(QStringList, steps);
    QFETCH(int, number);
    QFETCH(QString, file);
    const Folder folder;
    Browsing browsing = Opened(folder, false);
    PictureFile shown;
    for (const QString& step : steps) shown = browsing.Go(StepOf(step));
    QCOMPARE(int{browsing.Numbers().CurrentNumber}, number);
    QCOMPARE(shown.Path, folder.Path() + file.toStdString());
    QVERIFY(shown.Exists());
    QCOMPARE(browsing.Counter(), std::to_string(number) + " / 3");
}

// With no pictures ">>" reaches 0, an ordinary number whose files are probed.
void BrowsingTest::numberZeroByStepIsAPicture() {
    const Folder folder;
    folder.Touch("Bilder/0.JPG");
    Browsing browsing(folder.Path());
    browsing.FindContent();
    QCOMPARE(browsing.Counter(), std::string("1 / 0"));
    QVERIFY(!browsing.Go(Step::Next).Exists());
    const PictureFile zero = browsing.Go(Step::Last);
    QCOMPARE(zero.Path, folder.Path() + "Bilder/0.JPG");
    QVERIFY(zero.Exists());
    QCOMPARE(browsing.Counter(), std::string("0 / 0"));
    QVERIFY(!browsing.Go(Step::Previous).Exists());
    QCOMPARE(browsing.Counter(), std::string("1 / 0"));
}

// Each row: the prize picture present, the selected row, then the number and the file it
// shows ("prize game" when the row leads there, empty when no file exists).
void BrowsingTest::listRows_data() {
    QTest::addColumn<bool>("prize");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("file");
    QTest::newRow("prize entry") << true << 0 << 0 << "prize game";
    QTest::newRow("Bild 1 after the prize entry") << true << 1 << 1 << "Bilder/1.BMP";
    QTest::newRow("Bild 3 after the prize entry") << true << 3 << 3 << "Bilder/3.GIF";
    QTest::newRow("Bild 1 without the prize entry") << false << 0 << 1 << "Bilder/1.BMP";
    QTest::newRow("no selection with the prize entry wraps") << true << -1 << 65535 << "";
    QTest::newRow("no selection without it is the prize game") << false << -1 << 0 << "prize game";
}

void BrowsingTest::listRows() {
    QFETCH(bool, prize);
    QFETCH(int, row);
    QFETCH(int, number);
    QFETCH(QString, file);
    const Folder folder;
    Browsing browsing = Opened(folder, prize);
    const std::optional<PictureFile> chosen = browsing.ChooseListRow(row);
    QCOMPARE(int{browsing.Numbers().CurrentNumber}, number);
    QCOMPARE(!chosen.has_value(), file == "prize game");
    if (!chosen) return;
    QCOMPARE(chosen->Exists(), !file.isEmpty());
    if (chosen->Exists()) QCOMPARE(chosen->Path, folder.Path() + file.toStdString());
    QCOMPARE(browsing.Counter(), std::to_string(number) + " / 3");
}

// The prize game neither reads nor moves the number: ">" goes on from the picture before it.
void BrowsingTest::prizeLeavesTheNumber() {
    const Folder folder;
    Browsing browsing = Opened(folder, true);
    browsing.GoToNumber(2);
    Loader loader;
    QCOMPARE(browsing.Show(browsing.PrizePicture(), loader.Load()), Outcome::Loaded);
    QCOMPARE(browsing.PathOnShow(), browsing.PrizePath());
    QCOMPARE(browsing.Go(Step::Next).Path, folder.Path() + "Bilder/3.GIF");
}

// Loaded once per path: the same path again changes nothing, a missing file forgets the
// picture on show, and a path shown after another loads again.
void BrowsingTest::showing() {
    const Folder folder;
    Browsing browsing = Opened(folder, false);
    Loader loader;
    const std::string first = folder.Path() + "Bilder/1.BMP";
    QCOMPARE(browsing.Show(browsing.CurrentPicture(), loader.Load()), Outcome::Loaded);
    QCOMPARE(browsing.PathOnShow(), first);
    QCOMPARE(browsing.Show(browsing.Go(Step::Previous), loader.Load()), Outcome::AlreadyOnShow);
    QCOMPARE(browsing.Show(browsing.Go(Step::Next), loader.Load()), Outcome::Loaded);
    QCOMPARE(browsing.Show(browsing.Go(Step::First), loader.Load()), Outcome::Loaded);
    QCOMPARE(loader.loaded,
             (std::vector<std::string>{first, folder.Path() + "Bilder/2.JPG", first}));
    folder.Remove("Bilder/1.BMP");
    QCOMPARE(browsing.Show(browsing.CurrentPicture(), loader.Load()), Outcome::NotFound);
    QVERIFY(browsing.PathOnShow().empty());
    QCOMPARE(browsing.Show(PictureFile{}, loader.Load()), Outcome::NotFound);
    QCOMPARE(loader.loaded.size(), std::size_t{3});
}

// A failed load keeps the picture on show, so showing the same number again retries.
void BrowsingTest::failedLoadIsRetried() {
    const Folder folder;
    Browsing browsing = Opened(folder, false);
    Loader loader;
    browsing.Show(browsing.CurrentPicture(), loader.Load());
    loader.fail = true;
    const PictureFile second = browsing.Go(Step::Next);
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, browsing.Show(second, loader.Load()));
    QCOMPARE(browsing.PathOnShow(), folder.Path() + "Bilder/1.BMP");
    loader.fail = false;
    QCOMPARE(browsing.Show(browsing.CurrentPicture(), loader.Load()), Outcome::Loaded);
    QCOMPARE(browsing.PathOnShow(), second.Path);
    QCOMPARE(loader.loaded.size(), std::size_t{3});
}

QTEST_APPLESS_MAIN(BrowsingTest)
#include "test_browsing.moc"
