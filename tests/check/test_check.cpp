/*
 * Tests the folder check mostly from outside: a test fills a temporary folder, RunCheck() starts
 * the built program on it, and the exit status and output are compared. Status 0 means no errors,
 * 1 that errors were found, and 2 that the check could not be made. The planted folders supply the
 * rows of the main test, which also opens the viewer's own window to compare messages. The thread
 * test calls the check's library directly, since it needs many checks inside one process.
 */
#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <memory>
#include <thread>
#include <vector>

#include "catalogue/WindowDesign.h"
#include "check/CatalogueCheck.h"
#include "check/ContactSheet.h"
#include "check/PlantedFolders.h"
#include "harness/FolderListing.h"
#include "ui/UiFixture.h"

using namespace pixaro;
using namespace pixaro::test;

// Test data travels through Qt's meta-type system, and addColumn() refuses a type that is not
// declared to it. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Plant)

namespace {

// The status stays -1 if the program did not start, crashed or ran out of time, which none of the
// expected values 0, 1 and 2 can match. The JSON object is empty when the output is not JSON, as
// in the readable report.
struct Run {
    int status = -1;
    QJsonObject json;
    QByteArray output;
};

// The program as a publisher runs it. Unreadable files stay readable to root, so root
// runs it without the right to override file permissions.
Run RunCheck(const QStringList& arguments) {
    // Each prepend goes in front of the last, so the command reads: setpriv --bounding-set
    // -dac_override,-dac_read_search program arguments. The bounding set is what counts, because
    // root gets its capabilities anew when a program is started, limited by that set.
    QString program = QStringLiteral(PIXARO_CHECK_EXECUTABLE);
    QStringList all = arguments;
    if (geteuid() == 0) {
        all.prepend(program);
        all.prepend(QStringLiteral("-dac_override,-dac_read_search"));
        all.prepend(QStringLiteral("--bounding-set"));
        program = QStringLiteral("setpriv");
    }
    QProcess process;
    // Error output is kept apart: mixed into standard output it would spoil the JSON and the tests
    // that expect no output.
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(program, all);
    Run run;
    // Two minutes are allowed. A program that could not be started ends up here too, as
    // waitForFinished() then returns false.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.status = process.exitCode();
    run.output = process.readAllStandardOutput();
    run.json = QJsonDocument::fromJson(run.output).object();
    return run;
}

// "kind number path" for each finding and "role path type size shows" for each file.
QStringList Summary(const check::Report& report) {
    // Messages are left out, and the order is kept as the report gives it, unlike in Findings().
    // Reports that agree in content but not in order therefore count as different. A finding
    // without a number shows 0.
    QStringList lines;
    for (const check::Finding& finding : report.findings)
        lines << QStringLiteral("%1 %2 %3")
                     .arg(QString::fromStdString(finding.kind))
                     .arg(finding.number.value_or(0))
                     .arg(QString::fromStdString(finding.path));
    for (const check::FoundFile& file : report.files)
        lines << QStringLiteral("%1 %2 %3 %4x%5 %6")
                     .arg(QString::fromStdString(file.role), QString::fromStdString(file.path),
                          QString::fromStdString(file.type))
                     .arg(file.width)
                     .arg(file.height)
                     .arg(file.shows);
    return lines;
}

}  // namespace

// Each slot is a test of its own, and a slot whose name ends in _data supplies the rows for the
// one named without it. Tests build their own folders, so none depends on what another left
// behind.
class TestCheck : public QObject {
    Q_OBJECT

  private slots:
    // One planted problem per folder, read back from the program's JSON. Where the viewer
    // reports the problem itself, the report quotes the viewer's own message.
    void findings_data() {
        // The rows below must stream their values in the order and with the types of these
        // columns, and QFETCH finds them by these names.
        QTest::addColumn<Plant>("plant");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("saying");      // a part of the finding's message
        QTest::addColumn<bool>("viewerMessage");  // the message quotes the viewer's dialog
        for (const PlantedFolder& folder : PlantedFolders())
            QTest::newRow(folder.name) << folder.plant << folder.arguments << folder.status
                                       << folder.findings << folder.saying << folder.viewerMessage;
    }
    void findings() {
        QFETCH(Plant, plant);
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QStringList, expected);
        QFETCH(QString, saying);
        QFETCH(bool, viewerMessage);
        ContentFolder content;
        plant(content);
        // A failed QVERIFY or QCOMPARE inside the plant returns from the plant alone. Without this
        // line the check would run on a folder that was only partly built.
        if (QTest::currentTestFailed()) return;
        // Only the row about slowness lowers the bar: a loaded machine must not make a small
        // picture slow in the others.
        if (!arguments.contains("--slow"))
            arguments << "--slow"
                      << "60";
        const Run run = RunCheck(arguments + QStringList{"--json", content.Path("")});
        // Compared before the findings, because a run that failed gives an empty list, just like a
        // clean folder.
        QCOMPARE(run.status, status);
        QCOMPARE(Findings(run.json), expected);
        QCOMPARE(run.json.value("folder").toString(), content.Path(""));
        const QJsonArray findings = run.json.value("findings").toArray();
        for (const QJsonValue& finding : findings)
            QVERIFY2(finding.toObject().value("message").toString().contains(saying),
                     qPrintable(finding.toObject().value("message").toString()));
        if (viewerMessage) {
            // Declared before the windows, so that it is in place when they open their dialogs and
            // is destroyed after them.
            RecordedDialogs dialogs;
            Windows windows(content);
            windows.main->ShowMainWindow();
            // Exactly one dialog is expected. As QCOMPARE returns on a mismatch, this also makes
            // the access to the first box below valid.
            QCOMPARE(dialogs.Boxes.size(), std::size_t{1});
            const QString message = findings.first().toObject().value("message").toString();
            // The dialog's text has to stand in quotation marks in the message, unchanged and
            // complete.
            QVERIFY2(message.contains(u'"' + dialogs.Boxes.front().Text + u'"'),
                     qPrintable(message + " / " + dialogs.Boxes.front().Text));
        }
    }

    // What was found: each picture with its type, natural size and file size.
    void filesAreDescribed() {
        ContentFolder content;
        Good(content, "Bilder/1.JPG");
        Good(content, "Bilder/2.GIF");
        content.Bytes("Backg.JPG", Jpeg({640, 480}));
        Text(content, "BESTLLG.TXT");
        const Run run = RunCheck({"--json", content.Path("")});
        QCOMPARE(run.status, 0);
        QCOMPARE(run.json.value("pictures").toInt(), 2);
        QStringList files;
        for (const QJsonValue& value : run.json.value("files").toArray()) {
            const QJsonObject file = value.toObject();
            const QString path = file.value("path").toString();
            // Reads the size from the disk through the reported path, which therefore has to be a
            // full one.
            QCOMPARE(file.value("bytes").toInteger(), QFileInfo(path).size());
            files << QStringLiteral("%1 %2 %3 %4x%5")
                         .arg(file.value("role").toString(), QFileInfo(path).fileName(),
                              file.value("type").toString())
                         .arg(file.value("width").toInt())
                         .arg(file.value("height").toInt());
        }
        // This list is not sorted, so it also fixes the order of the report: background, pictures
        // by number, then the order form. A text has no natural size and shows 0x0.
        QCOMPARE(files,
                 QStringList({"background Backg.JPG JPEG 640x480", "picture 1.JPG JPEG 120x90",
                              "picture 2.GIF GIF 8x6", "order form BESTLLG.TXT text 0x0"}));
    }

    // Checks run on several threads at once, each with workers of its own, report what one
    // check alone reports. Names in other case make every probe read the folder listings,
    // and folders this new are read afresh on each probe.
    void checksOnManyThreadsAgree() {
        // Held by pointer, so the folders stay where they are while the vector grows.
        std::vector<std::unique_ptr<ContentFolder>> folders;
        for (int f = 0; f < 3; ++f) {
            auto& content = *folders.emplace_back(std::make_unique<ContentFolder>());
            Good(content, "Bilder/1.jpg");
            Good(content, "Bilder/2.Gif");
            Good(content, "Bilder/3.bmp");
            Good(content, "Bilder/3.JPG");
            // The folders differ in this one picture, numbered 5, 6 or 7. Their reports therefore
            // differ too, and a result that strayed from one folder's check into another's would
            // be noticed.
            Good(content, QStringLiteral("Bilder/%1.JPG").arg(5 + f));
            Good(content, "backg.jpg");
            Text(content, "bestllg.txt");
        }
        check::Options options;
        options.threads = 2;
        // High enough that no picture counts as slow: such findings would depend on the load of
        // the machine and differ between runs.
        options.slowSeconds = 1e9;
        std::vector<QStringList> alone;
        for (const auto& content : folders)
            alone.push_back(Summary(check::CheckFolder(content->Folder(), options)));
        // Makes sure that there is something to compare, since empty reports would agree as well.
        // The .JPG is used for number 3, so the bitmap is the shadowed one.
        QVERIFY(alone[0].contains(
            QStringLiteral("shadowed 3 %1").arg(folders[0]->Path("Bilder/3.BMP"))));
        constexpr int Threads = 8, Rounds = 20;
        // Each thread adds to a list of its own, and the outer vector has its full size before the
        // first thread starts, so no lock is needed.
        std::vector<std::vector<QStringList>> seen(Threads);
        {
            // The threads are joined when this vector goes out of scope. The block has to end
            // before the results are read.
            std::vector<std::jthread> threads;
            for (int t = 0; t < Threads; ++t)
                threads.emplace_back([&, t] {
                    for (int round = 0; round < Rounds; ++round) {
                        // In any round neighbouring threads check different folders, while threads
                        // three apart share one: in round 0 threads 0, 3 and 6 all take folder 0.
                        // Together this makes 160 checks.
                        const auto& content = folders[static_cast<std::size_t>(t + round) % 3];
                        seen[t].push_back(Summary(check::CheckFolder(content->Folder(), options)));
                    }
                });
        }
        // Compared after the threads are done, on the test's own thread, where a failing QCOMPARE
        // can end the test. The folder index must be formed as it was above.
        for (int t = 0; t < Threads; ++t)
            for (int round = 0; round < Rounds; ++round)
                QCOMPARE(seen[t][static_cast<std::size_t>(round)],
                         alone[static_cast<std::size_t>(t + round) % 3]);
    }

    void folderThatCannotBeChecked_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("missing folder") << QStringList{"--json", "/nonexistent/katalog"};
        // The program's own file serves as something that exists but is not a folder.
        QTest::newRow("a file") << QStringList{"--json", QStringLiteral(PIXARO_CHECK_EXECUTABLE)};
        QTest::newRow("no folder") << QStringList{"--json"};
        QTest::newRow("unknown option") << QStringList{"--fast", "."};
    }
    void folderThatCannotBeChecked() {
        QFETCH(QStringList, arguments);
        const Run run = RunCheck(arguments);
        // Status 2 is distinct from 1, which means that the folder was checked and has errors.
        // Nothing may reach standard output, so a reader of the JSON is not handed half a report.
        QCOMPARE(run.status, 2);
        QVERIFY(run.output.isEmpty());
    }

    // The check, its sheet included, writes nothing into the folder.
    void leavesTheFolderAsItWas() {
        ContentFolder content;
        Good(content, "Bilder/1.JPG");
        // A damaged picture brings the error path into the test, and the prize picture without its
        // text adds a warning.
        content.Bytes("Bilder/2.JPG", JpegDamagedAfterHeader());
        Good(content, "Bilder/Gewinn.BMP");
        const QStringList before = FolderListing(content.Path(""));
        QTemporaryDir elsewhere;
        // The sheet goes to another directory, as its own file would otherwise change the listing
        // that is compared.
        const Run run = RunCheck({"--sheet", elsewhere.filePath("sheet.png"), content.Path("")});
        QCOMPARE(run.status, 1);
        QVERIFY(run.output.contains("damaged"));
        QCOMPARE(FolderListing(content.Path("")), before);
    }

    // Each cell of the demo catalogue's sheet holds exactly what the window's preview shows
    // for that picture.
    void sheetCellsAreThePreviews() {
        QTemporaryDir demo;
        // The demo maker is run as a program too. The folder it fills must pass the check without
        // any finding.
        QCOMPARE(QProcess::execute(QStringLiteral(PIXARO_MAKE_DEMO), {demo.path()}), 0);
        const QString sheetPath = demo.filePath("sheet.png");
        const Run run = RunCheck({"--json", "--sheet", sheetPath, demo.path()});
        QCOMPARE(run.status, 0);
        QCOMPARE(Findings(run.json), QStringList());
        const int pictures = run.json.value("pictures").toInt();
        QCOMPARE(pictures, 12);
        // The sheet and the previews are brought to one pixel format, so the comparison below is
        // about colours and not about how they are stored.
        const QImage sheet = QImage(sheetPath).convertToFormat(QImage::Format_RGB32);
        const check::SheetLayout layout =
            check::PngLayout({design::PreviewBoxWidth, design::PreviewBoxHeight},
                             static_cast<std::size_t>(pictures));
        QCOMPARE(sheet.size(), layout.SheetSize(static_cast<std::size_t>(pictures)));
        // The window wants the folder with its slash at the end, which QTemporaryDir does not
        // give.
        MainWindow form(demo.path().toStdString() + "/");
        for (int number = 1; number <= pictures; ++number) {
            form.Session().ShowNumber(static_cast<std::uint16_t>(number));
            const QImage preview =
                form.Parts().preview->Canvas().convertToFormat(QImage::Format_RGB32);
            // Pictures count from 1 and cells from 0.
            QVERIFY2(sheet.copy(layout.CellRect(static_cast<std::size_t>(number - 1))) == preview,
                     qPrintable(QString::number(number)));
        }
    }

    // A picture that fails is framed in red; the PDF form holds sixteen previews a page.
    void sheetMarksFailuresAndPaginates() {
        ContentFolder content;
        for (const char* name : {"Bilder/1.JPG", "Bilder/3.BMP", "Bilder/4.JPG", "Bilder/5.JPG"})
            Good(content, name);
        // The damaged picture is number 2, so its cell has index 1. It stands between sound ones,
        // which must stay without a red frame.
        content.Bytes("Bilder/2.JPG", JpegDamagedAfterHeader());
        QTemporaryDir out;
        QCOMPARE(RunCheck({"--sheet", out.filePath("s.png"), content.Path("")}).status, 1);
        const QImage sheet(out.filePath("s.png"));
        const check::SheetLayout layout =
            check::PngLayout({design::PreviewBoxWidth, design::PreviewBoxHeight}, 5);
        const QColor red(0xd0, 0, 0);
        for (std::size_t index = 0; index < 5; ++index) {
            const QRect cell = layout.CellRect(index);
            // Looks two pixels to the left of the cell, at half its height, where the frame runs.
            // Comparing the two truth values tests both sides: red at index 1 and not red at the
            // other cells.
            QCOMPARE(sheet.pixelColor(cell.left() - 2, cell.center().y()) == red, index == 1);
        }
        // Brings the catalogue to 17 pictures, one more than a page holds, so a second page is
        // needed.
        for (int number = 6; number <= 17; ++number)
            Good(content, QStringLiteral("Bilder/%1.JPG").arg(number));
        QCOMPARE(RunCheck({"--sheet", out.filePath("s.pdf"), content.Path("")}).status, 1);
        QFile pdf(out.filePath("s.pdf"));
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        const QByteArray bytes = pdf.readAll();
        QVERIFY(bytes.startsWith("%PDF-"));
        // The line break is part of what is counted, as "/Type /Pages", the entry for the page
        // tree, would match without it.
        QCOMPARE(bytes.count("/Type /Page\n"), 2);
    }

    // The publisher's 15.jpeg with 40 pictures: the file is named once with what to call it,
    // the gap once with every file beyond it.
    void gapNamedOnceWithTheFileMeantForIt() {
        ContentFolder content;
        for (int number = 1; number <= 40; ++number)
            if (number != 15) Good(content, QStringLiteral("Bilder/%1.JPG").arg(number));
        // Number 15 exists under a name the viewer does not look up, so two findings belong
        // together: the gap and the file that was meant to fill it.
        content.Bytes("Bilder/15.jpeg", Jpeg({40, 30}));
        const Run run = RunCheck({"--json", "--slow", "60", content.Path("")});
        QCOMPARE(run.status, 1);
        QCOMPARE(Findings(run.json),
                 QStringList({"error gap 15 Bilder/", "error misnamed 15 Bilder/15.jpeg"}));
        for (const QJsonValue& value : run.json.value("findings").toArray()) {
            const QString message = value.toObject().value("message").toString();
            // Pictures 16 to 40 lie beyond the gap, 25 in all. The message names ten of them and
            // counts the other 15.
            if (value.toObject().value("kind") == "gap")
                QVERIFY2(message.startsWith("number 15 is missing, so the catalogue ends at 14: "
                                            "16.JPG, 17.JPG, ") &&
                             message.endsWith("and 15 more are never shown"),
                         qPrintable(message));
            else
                QVERIFY2(message.contains("rename it to 15.JPG"), qPrintable(message));
        }
    }

    // Pointed at the pictures' folder itself, the check says which folder is meant, once.
    void pictureFolderItselfPointsAbove() {
        ContentFolder content;
        Good(content, "Bilder/1.JPG");
        Good(content, "Bilder/2.JPG");
        // This name and the prize picture would be candidates for findings of their own. The
        // single expected finding shows that the check stops at the wrong folder.
        Good(content, "Bilder/03.JPG");
        Good(content, "Bilder/Gewinn.JPG");
        const Run run = RunCheck({"--json", content.Path("Bilder")});
        QCOMPARE(run.status, 1);
        QCOMPARE(Findings(run.json), QStringList{"error empty - Bilder/"});
        const QString message =
            run.json.value("findings").toArray().first().toObject().value("message").toString();
        QVERIFY2(message.endsWith("this folder is itself a Bilder folder: check the folder "
                                  "above it, " +
                                  content.Path("")),
                 qPrintable(message));
    }

    // The readable report counts in words that agree with the number.
    void reportCountsInGoodEnglish_data() {
        QTest::addColumn<Plant>("plant");
        QTest::addColumn<QString>("counts");
        // The lambda has to be turned into a Plant here, because the row takes the type it is
        // given and that must match the column. The damaged picture is the error; the background,
        // far smaller than 640 × 480, is the warning.
        QTest::newRow("one of each") << Plant([](const ContentFolder& c) {
            Good(c, "Bilder/1.JPG");
            c.Bytes("Bilder/2.JPG", JpegDamagedAfterHeader());
            c.Bytes("Backg.JPG", Jpeg({64, 48}));
        }) << "\n1 error, 1 warning\n";
        QTest::newRow("none") << Plant([](const ContentFolder& c) { Good(c, "Bilder/1.JPG"); })
                              << "\n0 errors, 0 warnings\n";
        QTest::newRow("two of each") << Plant([](const ContentFolder& c) {
            c.Bytes("Bilder/1.JPG", JpegDamagedAfterHeader());
            c.Bytes("Bilder/2.JPG", JpegDamagedAfterHeader());
            c.Bytes("Backg.JPG", Jpeg({64, 48}));
            // A splash picture of 64 × 48 does not cover its window either and gives the second
            // warning.
            c.Bytes("Splash.JPG", Jpeg({64, 48}));
        }) << "\n2 errors, 2 warnings\n";
    }
    void reportCountsInGoodEnglish() {
        QFETCH(Plant, plant);
        QFETCH(QString, counts);
        ContentFolder content;
        plant(content);
        const Run run = RunCheck({"--slow", "60", content.Path("")});
        // The expected text includes the line breaks around it, so the whole line must match: "11
        // errors" or a plural where the singular belongs would not pass.
        QVERIFY2(run.output.contains(counts.toUtf8()), run.output.constData());
    }

    void helpIsUsageOnStandardOutput() {
        QProcess process;
        // Started directly, as reading no content it needs none of RunCheck()'s handling of
        // permissions. Asked-for help ends with 0 on standard output, while a wrong option ends
        // with 2 and leaves it empty.
        process.start(QStringLiteral(PIXARO_CHECK_EXECUTABLE), {"--help"});
        QVERIFY(process.waitForFinished());
        QCOMPARE(process.exitCode(), 0);
        QVERIFY(process.readAllStandardOutput().startsWith("usage: pixaro-check "));
    }

    // A sheet name whose type is unknown is refused before anything is checked or written.
    void sheetOfUnknownTypeIsRefused() {
        ContentFolder content;
        // The content is sound, so the status of 2 can come from the sheet's name alone.
        Good(content, "Bilder/1.JPG");
        QTemporaryDir out;
        const Run run = RunCheck({"--sheet", out.filePath("sheet.txt"), content.Path("")});
        QCOMPARE(run.status, 2);
        QVERIFY(run.output.isEmpty());
        QVERIFY(QDir(out.path()).isEmpty());
    }
};

// The class with its Q_OBJECT stands in this source file, so the generated test_check.moc has to
// be included after it.
QTEST_MAIN(TestCheck)
#include "test_check.moc"
