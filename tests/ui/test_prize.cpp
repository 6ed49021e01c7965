#include <QDialog>
#include <QElapsedTimer>
#include <QtTest>

#include "UiFixture.h"
#include "ui/DefaultErrorDialog.h"
#include "ui/Fonts.h"

using namespace pixaro;
using namespace pixaro::test;

namespace {

// The text is 36 characters long including its five trailing spaces, which keep the end and the
// beginning apart when it rotates. The marquee test relies on that length for its full round.
const QString Invitation = QStringLiteral("Für Gewinnspiel hier klicken...     ");
const QPoint OnPrizeArea(100, 100);

// A fake "xdg-open" first in PATH: each start records its working directory and its
// arguments, one per line. Starts run detached and may overlap (a double-click starts two),
// so each writes a record of its own and moves it into place whole; the records are read in
// the order they were made.
class FakeOpener {
  public:
    // The script finds its folder through $0, so no path has to be written into it. It builds the
    // record beside itself and renames it into "records" at the end, so a reader of that folder
    // sees whole records only. The name starts with the time in nanoseconds, which makes sorting
    // by name the order in time, and the process id keeps two simultaneous starts apart.
    FakeOpener() {
        QDir(bin_.path()).mkdir("records");
        const QString script = bin_.filePath("xdg-open");
        QFile file(script);
        if (!file.open(QIODevice::WriteOnly)) return;
        file.write(
            "#!/bin/sh\n"
            "part=\"$0.part.$$\"\n"
            "{ printf 'start %s\\n' \"$#\"; printf 'cwd %s\\n' \"$(pwd)\";\n"
            "  for a in \"$@\"; do printf 'arg %s\\n' \"$a\"; done; } > \"$part\"\n"
            "mv \"$part\" \"$(dirname \"$0\")/records/$(date +%s%N)-$$\"\n");
        // Closing writes out the buffered script and ends the write access, as a file still open
        // for writing may be refused when it is executed.
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        oldPath_ = qgetenv("PATH");
        // The old entries stay behind the fake's folder because the script itself needs mv,
        // dirname and date from them.
        qputenv("PATH", QFile::encodeName(bin_.path()) + ':' + oldPath_);
    }
    ~FakeOpener() { qputenv("PATH", oldPath_); }
    // The lines of the starts recorded so far.
    QStringList Record() const {
        QStringList lines;
        for (const QFileInfo& record : Records()) {
            QFile file(record.filePath());
            if (file.open(QIODevice::ReadOnly))
                lines += QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
        }
        return lines;
    }
    // Waits until `starts` starts were recorded.
    QStringList WaitFor(int starts) const {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 10000 && Records().size() < starts) QTest::qWait(20);
        return Record();
    }
    // The three lines expected from one start. "start 1" is the argument count: a path split at
    // its spaces would give a higher number and several "arg" lines.
    static QStringList OneStart(const QString& folder, const QString& path) {
        return {"start 1", "cwd " + folder, "arg " + path};
    }

  private:
    QFileInfoList Records() const {
        return QDir(bin_.filePath("records")).entryInfoList(QDir::Files, QDir::Name);
    }
    QTemporaryDir bin_;
    QByteArray oldPath_;
};

// A content folder whose path holds spaces, quotes, ";" and a command substitution.
class AwkwardFolder {
  public:
    AwkwardFolder() {
        path_ = root_.path() + QStringLiteral("/Katalog 2024; touch pwned 'a' \"b\" $(id)");
        // mkpath also creates the awkward folder itself, since it makes every missing parent of
        // "Bilder".
        QDir(path_).mkpath(QStringLiteral("Bilder"));
    }
    // The window gets the folder with a trailing slash, while Path() has none, because that is the
    // form in which the working directory is reported.
    std::string Folder() const { return (path_ + u'/').toStdString(); }
    QString Path() const { return path_; }
    QString File(const QString& relative) const { return path_ + u'/' + relative; }
    void Picture(const QString& relative, QColor colour) const {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(colour);
        // A failed QVERIFY marks the test as failed but returns from this helper only; the calling
        // test goes on.
        QVERIFY(image.save(File(relative), "BMP"));
    }
    void Text(const QString& relative) const {
        QFile file(File(relative));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Text");
    }

  private:
    QTemporaryDir root_;
    QString path_;
};

// A shown window together with its splash window and the recorder for its dialogs. Members are
// built in the order of declaration, so dialogs exists before the window and outlives it.
struct Started {
    explicit Started(const AwkwardFolder& content) : form(content.Folder()), splash() {
        form.UseSplashWindow(splash);
        form.ShowMainWindow();
    }
    RecordedDialogs dialogs;
    MainWindow form;
    SplashWindow splash;
};

}  // namespace

class PrizeTest : public QObject {
    Q_OBJECT

  private:
    // Twelve pictures and the prize picture, with or without the prize text.
    static void Fill(const AwkwardFolder& content, bool prizeText) {
        for (int n = 1; n <= 12; ++n)
            content.Picture(QStringLiteral("Bilder/%1.BMP").arg(n), Qt::red);
        content.Picture("Bilder/Gewinn.BMP", Qt::blue);
        if (prizeText) content.Text("Gewinn.txt");
    }

  private slots:
    void initTestCase() { InstallFontSubstitutions(); }

    void marquee_data() {
        QTest::addColumn<int>("ticks");
        QTest::addColumn<QString>("caption");
        QTest::newRow("one tick") << 1 << Invitation.mid(1) + u'F';
        QTest::newRow("past the umlaut") << 3 << Invitation.mid(3) + QStringLiteral("Für");
        QTest::newRow("a full round") << 36 << Invitation;
    }
    void marquee() {
        QFETCH(int, ticks);
        QFETCH(QString, caption);
        AwkwardFolder content;
        MainWindow form(content.Folder());
        for (int tick = 0; tick < ticks; ++tick) form.Marquee().Turn();
        QCOMPARE(form.Parts().prizeMarquee->Caption(), caption);
        QCOMPARE(form.Parts().prizeMarquee->Caption().size(), 36);
    }

    // The timer drives the rotation, also while a modal window is open.
    void marqueeRunsDuringModalWindows() {
        AwkwardFolder content;
        Fill(content, false);
        Started started(content);
        QVERIFY(started.form.Marquee().Timer().isActive());
        const QString before = started.form.Parts().prizeMarquee->Caption();
        QDialog modal(&started.form);
        QTimer::singleShot(550, &modal, &QDialog::accept);
        modal.exec();
        const QString after = started.form.Parts().prizeMarquee->Caption();
        const qsizetype moved = (before + before).indexOf(after);
        QVERIFY2(moved >= 3 && moved <= 7, qPrintable(QString::number(moved)));
    }

    // Picture 5 of 12 on show, the hot area clicked: the prize picture with the counter
    // "0 / 12", the prize text opened; the current number stays, so ">" shows 6, "<" shows 4.
    void prizeStep_data() {
        QTest::addColumn<QString>("then");
        QTest::addColumn<QString>("counter");
        QTest::newRow("next") << ">"
                              << "6 / 12";
        QTest::newRow("previous") << "<"
                                  << "4 / 12";
    }
    void prizeStep() {
        QFETCH(QString, then);
        QFETCH(QString, counter);
        AwkwardFolder content;
        Fill(content, true);
        FakeOpener opener;
        Started started(content);
        MainWindow& form = started.form;
        form.Session().ShowNumber(5);
        Click(&form, OnPrizeArea);
        QCOMPARE(form.Parts().counterLabel->Caption(), QStringLiteral("0 / 12"));
        QCOMPARE(form.Parts().captionLabel->Caption(), content.File("Bilder/Gewinn.BMP"));
        QCOMPARE(form.Parts().captionLabel->FontColor(), TextWhite);
        QCOMPARE(form.Session().PathOnShow(), content.File("Bilder/Gewinn.BMP").toStdString());
        QCOMPARE(form.Parts().preview->Canvas().pixelColor(169, 228), QColor(Qt::blue));
        QCOMPARE(form.Session().Numbers().CurrentNumber, std::uint16_t{5});
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        QCOMPARE(opener.WaitFor(1),
                 FakeOpener::OneStart(content.Path(), content.File("Gewinn.txt")));
        QCOMPARE(QDir::currentPath(), content.Path());
        Click(&form, then == ">" ? QPoint(160, 275) : QPoint(100, 275));
        QCOMPARE(form.Parts().counterLabel->Caption(), counter);
        QVERIFY(started.dialogs.Boxes.empty());
    }

    // Every release over the visible hot area starts the step, wherever its press was; a left
    // press elsewhere holds the pointer there. A double-click runs it twice.
    void whichReleasesStartIt_data() {
        QTest::addColumn<QStringList>("steps");  // "press|double|release L|M|R x,y"
        QTest::addColumn<int>("starts");
        QTest::newRow("right release alone") << QStringList{"release R 100,100"} << 1;
        QTest::newRow("middle pressed elsewhere")
            << QStringList{"press M 160,275", "release M 100,100"} << 1;
        QTest::newRow("left pressed on it, released off it")
            << QStringList{"press L 100,100", "release L 400,300"} << 1;
        QTest::newRow("left pressed on a label-button")
            << QStringList{"press L 160,275", "release L 100,100"} << 0;
        QTest::newRow("double-click") << QStringList{"press L 100,100", "release L 100,100",
                                                     "double L 100,100", "release L 100,100"}
                                      << 2;
    }
    void whichReleasesStartIt() {
        QFETCH(QStringList, steps);
        QFETCH(int, starts);
        AwkwardFolder content;
        Fill(content, true);
        FakeOpener opener;
        Started started(content);
        MainWindow& form = started.form;
        // Where no start is expected, every opening is watched as it happens.
        std::vector<std::string> opened;
        if (starts == 0)
            form.Session().OpenTextWith([&](const std::string& path) { opened.push_back(path); });
        for (const QString& step : steps) {
            const QStringList words = step.split(u' ');
            const QStringList xy = words[2].split(u',');
            const QPoint pos(xy[0].toInt(), xy[1].toInt());
            const Qt::MouseButton button = words[1] == "L"   ? Qt::LeftButton
                                           : words[1] == "M" ? Qt::MiddleButton
                                                             : Qt::RightButton;
            const QEvent::Type type = words[0] == "press"    ? QEvent::MouseButtonPress
                                      : words[0] == "double" ? QEvent::MouseButtonDblClick
                                                             : QEvent::MouseButtonRelease;
            SendMouse(&form, type, pos, button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : button);
        }
        QCOMPARE(form.Parts().counterLabel->Caption(),
                 starts > 0 ? QStringLiteral("0 / 12") : QStringLiteral("1 / 12"));
        if (starts == 0) {
            QVERIFY(opened.empty());
            return;
        }
        QStringList expected;
        for (int i = 0; i < starts; ++i)
            expected += FakeOpener::OneStart(content.Path(), content.File("Gewinn.txt"));
        QCOMPARE(opener.WaitFor(starts), expected);
    }

    // The list's prize entry runs the same step after setting the number to 0.
    void listPrizeEntry() {
        AwkwardFolder content;
        Fill(content, false);
        Started started(content);
        MainWindow& form = started.form;
        std::vector<std::string> opened;
        form.Session().OpenTextWith([&](const std::string& path) { opened.push_back(path); });
        form.Parts().pictureList->SetItemIndex(0);
        QCOMPARE(form.Session().Numbers().CurrentNumber, std::uint16_t{0});
        QCOMPARE(form.Parts().counterLabel->Caption(), QStringLiteral("0 / 12"));
        QCOMPARE(form.Session().PathOnShow(), content.File("Bilder/Gewinn.BMP").toStdString());
        QVERIFY(opened.empty());  // no prize text
    }

    // The prize picture gone or damaged: the counter already reads "0 / 12", the cursor is
    // back, the prize text was opened all the same.
    void prizePictureProblems_data() {
        QTest::addColumn<bool>("damaged");
        QTest::newRow("removed") << false;
        QTest::newRow("damaged") << true;
    }
    void prizePictureProblems() {
        QFETCH(bool, damaged);
        AwkwardFolder content;
        Fill(content, true);
        FakeOpener opener;
        Started started(content);
        MainWindow& form = started.form;
        const QString prize = content.File("Bilder/Gewinn.BMP");
        QFile::remove(prize);
        if (damaged) {
            QFile file(prize);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("BM damaged");
        }
        Click(&form, OnPrizeArea);
        QCOMPARE(form.Parts().counterLabel->Caption(), QStringLiteral("0 / 12"));
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        QCOMPARE(started.dialogs.Boxes.size(), static_cast<std::size_t>(damaged));
        if (damaged) {
            QCOMPARE(started.dialogs.Boxes[0].Text,
                     DefaultErrorText(LoadError(prize.toStdString())));
        } else {
            QCOMPARE(form.Parts().captionLabel->Caption(), QStringLiteral("Bild nicht gefunden!"));
            QVERIFY(form.Session().PathOnShow().empty());
        }
        QCOMPARE(opener.WaitFor(1).size(), 3);
    }

    void orderForm() {
        AwkwardFolder content;
        content.Text("BESTLLG.TXT");
        FakeOpener opener;
        Started started(content);
        MainWindow& form = started.form;
        QVERIFY(!form.Parts().orderFormLink->isHidden());
        Click(&form, {20, 12});
        QCOMPARE(opener.WaitFor(1),
                 FakeOpener::OneStart(content.Path(), content.File("BESTLLG.TXT")));
        // No test of its own: a removed order form is handed over all the same.
        QFile::remove(content.File("BESTLLG.TXT"));
        form.Run(Command::OrderForm);
        QStringList expected = FakeOpener::OneStart(content.Path(), content.File("BESTLLG.TXT"));
        expected += expected;
        QCOMPARE(opener.WaitFor(2), expected);
        QCOMPARE(form.Parts().counterLabel->Caption(), QStringLiteral("1 / 0"));
        QVERIFY(started.dialogs.Boxes.empty());
    }

    // The text's real spelling on disk reaches the editor.
    void nameMatchedWithoutCase() {
        AwkwardFolder content;
        Fill(content, false);
        content.Text("GEWINN.TXT");
        FakeOpener opener;
        Started started(content);
        Click(&started.form, OnPrizeArea);
        // The other tests write "Gewinn.txt". Here the argument must carry the capitals, because a
        // name in another case would not open on a case-sensitive file system.
        QCOMPARE(opener.WaitFor(1),
                 FakeOpener::OneStart(content.Path(), content.File("GEWINN.TXT")));
    }

    // A folder that cannot be made current, or no editor to be found: nothing is started,
    // nothing reported, the step goes on.
    void failuresAreSwallowed() {
        AwkwardFolder content;
        Fill(content, true);
        FakeOpener opener;
        Started started(content);
        MainWindow& form = started.form;
        MainWindow elsewhere(content.File("gone/").toStdString());
        elsewhere.Run(Command::OrderForm);
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", "/nonexistent");
        Click(&form, OnPrizeArea);
        qputenv("PATH", path);
        QCOMPARE(form.Parts().counterLabel->Caption(), QStringLiteral("0 / 12"));
        QCOMPARE(form.Session().PathOnShow(), content.File("Bilder/Gewinn.BMP").toStdString());
        QVERIFY(started.dialogs.Boxes.empty());
        // A start that goes through: any start of the two above would have begun before it and
        // be recorded beside it.
        Click(&form, OnPrizeArea);
        QCOMPARE(opener.WaitFor(1),
                 FakeOpener::OneStart(content.Path(), content.File("Gewinn.txt")));
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc include after it is
// required because a Q_OBJECT class is defined in this source file.
QTEST_MAIN(PrizeTest)
#include "test_prize.moc"
