#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

#include "catalogue/WindowDesign.h"
#include "check/ContactSheet.h"
#include "check/PlantedFolders.h"

using namespace pixaro;
using namespace pixaro::test;

Q_DECLARE_METATYPE(Plant)

namespace {

struct Run {
    int status = -1;
    QJsonObject json;
    QByteArray output;
};

// Wine's drive Z: is the whole file system.
QString WindowsPath(QString path) { return "Z:" + path.replace(u'/', u'\\'); }

// A folder whose name has an umlaut and a letter the German ANSI code page lacks.
const QString FolderName = QString::fromUtf8("Katalog für Győr");

// Root may read every file, the planted unreadable one too; so the checks run without that
// right. Under Wine the server opens the files, so every Wine command runs without it.
QStringList AsPublisher(const QStringList& command) {
    if (geteuid() != 0) return command;
    return QStringList{"setpriv", "--bounding-set", "-dac_override,-dac_read_search"} + command;
}

// What of a report in JSON must agree between the systems: each finding with its message and,
// unless left out, each file as described; paths below the folder with "/". Timings differ by
// nature.
QStringList Comparable(const QJsonObject& report, QChar separator, bool withFiles = true) {
    const QString folder = report.value("folder").toString();
    const auto plain = [&](QString text) {
        return text.replace(folder, "<folder>/")
            .replace(separator, u'/')
            .replace(QRegularExpression("\\d+\\.\\d s\\b"), "# s");
    };
    QStringList lines;
    for (const QJsonValue& value : report.value("findings").toArray()) {
        const QJsonObject finding = value.toObject();
        lines << QStringLiteral("%1 %2 %3 %4: %5")
                     .arg(finding.value("severity").toString(), finding.value("kind").toString(),
                          QString::number(finding.value("number").toInt(-1)),
                          plain(finding.value("path").toString()),
                          plain(finding.value("message").toString()));
    }
    if (!withFiles) return lines;
    for (const QJsonValue& value : report.value("files").toArray()) {
        const QJsonObject file = value.toObject();
        lines << QStringLiteral("%1 %2 %3 %4 %5 %6x%7 %8")
                     .arg(file.value("role").toString(),
                          QString::number(file.value("number").toInt(-1)),
                          plain(file.value("path").toString()), file.value("type").toString(),
                          QString::number(file.value("bytes").toInteger()))
                     .arg(file.value("width").toInt())
                     .arg(file.value("height").toInt())
                     .arg(file.value("shows").toBool());
    }
    return lines;
}

// The pixels in which the two sheets differ, outside the rectangles tolerated.
int DifferingPixels(const QImage& a, const QImage& b, const QList<QRect>& tolerated) {
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y) &&
                std::none_of(tolerated.begin(), tolerated.end(),
                             [&](const QRect& rect) { return rect.contains(x, y); }))
                ++differing;
    return differing;
}

}  // namespace

// The publisher's kit of scripts/package-windows.sh --publisher: its pixaro-check.exe, run under
// Wine with a private prefix, against the Linux build's pixaro-check on the same folders.
class WineCheckTest : public QObject {
    Q_OBJECT

  private:
    QTemporaryDir place_;
    QString check_;

    QProcessEnvironment WineEnvironment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("WINEPREFIX", place_.filePath("prefix"));
        env.insert("WINEDEBUG", "-all");
        env.insert("WINEDLLOVERRIDES", "mscoree,mshtml=");
        env.remove("DISPLAY");  // the check opens no window
        return env;
    }

    Run Execute(const QStringList& command) const {
        QProcess process;
        process.setProcessEnvironment(WineEnvironment());
        process.start(command.first(), command.mid(1));
        Run run;
        if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit) {
            process.kill();
            process.waitForFinished();
            return run;
        }
        run.status = process.exitCode();
        run.output = process.readAllStandardOutput();
        run.json = QJsonDocument::fromJson(run.output).object();
        return run;
    }

    Run OnWindows(const QStringList& arguments) const {
        return Execute(AsPublisher(QStringList{"wine", check_} + arguments));
    }
    static Run RunLinux(const QStringList& arguments) {
        QProcess process;
        const QStringList command =
            AsPublisher(QStringList{QStringLiteral(PIXARO_CHECK_EXECUTABLE)} + arguments);
        process.start(command.first(), command.mid(1));
        Run run;
        if (!process.waitForFinished(120000)) return run;
        run.status = process.exitCode();
        run.output = process.readAllStandardOutput();
        run.json = QJsonDocument::fromJson(run.output).object();
        return run;
    }

  private slots:
    void initTestCase() {
        check_ = QDir(QString::fromUtf8(PIXARO_WINDOWS_KIT)).filePath("pixaro-check.exe");
        if (!QFileInfo::exists(check_))
            QSKIP("no publisher's kit: the Windows toolchain is absent (see windows_kit)");
        if (QStandardPaths::findExecutable("wine").isEmpty()) QSKIP("wine is not installed");
        QCOMPARE(Execute(AsPublisher({"wineboot", "--init"})).status, 0);
    }

    void cleanupTestCase() {
        if (!check_.isEmpty()) Execute({"wineserver", "-k"});
    }

    // Each planted folder of the Linux check's tests, in a folder whose name the ANSI command
    // line would garble: the same findings, messages, files and exit status as on Linux.
    void findings_data() {
        QTest::addColumn<Plant>("plant");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("otherFiles");
        for (const PlantedFolder& folder : PlantedFolders())
            QTest::newRow(folder.name)
                << folder.plant << folder.arguments << folder.status << folder.findings
                << QString::fromUtf8(folder.otherFilesOnWindows ? folder.otherFilesOnWindows : "");
    }
    void findings() {
        QFETCH(Plant, plant);
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QStringList, expected);
        QFETCH(QString, otherFiles);
        const ContentFolder content(FolderName);
        plant(content);
        if (QTest::currentTestFailed()) return;
        if (!arguments.contains("--slow"))
            arguments << "--slow"
                      << "60";
        const Run windows =
            OnWindows(arguments + QStringList{"--json", WindowsPath(content.Path(""))});
        const Run linux = RunLinux(arguments + QStringList{"--json", content.Path("")});
        QCOMPARE(windows.status, status);
        QCOMPARE(linux.status, status);
        QCOMPARE(windows.json.value("folder").toString(), WindowsPath(content.Path("")));
        QCOMPARE(Findings(windows.json, u'\\'), expected);
        if (!otherFiles.isEmpty()) qInfo() << "files not compared:" << otherFiles;
        QCOMPARE(Comparable(windows.json, u'\\', otherFiles.isEmpty()),
                 Comparable(linux.json, u'/', otherFiles.isEmpty()));
    }

    // A content folder deeper than Windows' 260 characters is read whole.
    void deepFolderAsOnLinux() {
        QString deep;
        for (int part = 0; part < 6; ++part) deep += QString(50, QChar(u'a' + part)) + u'/';
        const ContentFolder content(deep + FolderName);
        Good(content, "Bilder/1.JPG");
        Good(content, "Bilder/2.GIF");
        Good(content, "Bilder/4.BMP");
        Text(content, "BESTLLG.TXT");
        QVERIFY(content.Path("").size() > 300);
        const Run windows = OnWindows({"--json", WindowsPath(content.Path(""))});
        const Run linux = RunLinux({"--json", content.Path("")});
        QCOMPARE(windows.status, 1);
        QCOMPARE(Findings(windows.json, u'\\'), QStringList{"error gap 3 Bilder/"});
        QCOMPARE(Comparable(windows.json, u'\\'), Comparable(linux.json, u'/'));
    }

    void folderThatCannotBeChecked() {
        const Run run = OnWindows({"--json", "Z:\\nonexistent\\katalog"});
        QCOMPARE(run.status, 2);
        QVERIFY(run.output.isEmpty());
    }

    // The sheet of a JPEG, a GIF, a bitmap, a metafile and a picture that fails, as on Linux:
    // the same decoders, metafile player and painting run on both, so the cells and frames
    // agree pixel for pixel. Only text is rasterised by each system's own font engine: the
    // label bands and the metafile's caption. Both sheets are saved beside the test when they
    // differ elsewhere.
    void sheetAsOnLinux() {
        const ContentFolder content(FolderName);
        const QDir demo(QString::fromUtf8(PIXARO_DEMO_DIR));
        for (const char* name : {"Bilder/1.JPG", "Bilder/2.GIF", "Bilder/3.BMP", "Bilder/4.WMF"})
            QVERIFY2(QFile::copy(demo.filePath(name), content.Path(name)), name);
        content.Bytes("Bilder/5.JPG", JpegDamagedAfterHeader());
        const QString sheets = place_.filePath(QString::fromUtf8("Bögen für Győr"));
        QVERIFY(QDir().mkpath(sheets));
        const QString windowsSheet = sheets + "/windows.png";
        const QString linuxSheet = sheets + "/linux.png";
        QCOMPARE(
            OnWindows({"--sheet", WindowsPath(windowsSheet), WindowsPath(content.Path(""))}).status,
            1);
        QCOMPARE(RunLinux({"--sheet", linuxSheet, content.Path("")}).status, 1);
        const QImage windows = QImage(windowsSheet).convertToFormat(QImage::Format_RGB32);
        const QImage linux = QImage(linuxSheet).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(windows.size(), linux.size());

        const check::SheetLayout layout =
            check::PngLayout({design::PreviewBoxWidth, design::PreviewBoxHeight}, 5);
        QList<QRect> text;
        for (std::size_t index = 0; index < 5; ++index) {
            const QRect cell = layout.CellRect(index);
            const QRect label(cell.left(), cell.bottom() + 1, cell.width(), layout.label);
            text << label;
            // Every label is written, in some font.
            const QImage band = windows.copy(label.adjusted(0, 4, 0, 0));  // below any frame
            QImage blank(band.size(), band.format());
            blank.fill(band.pixel(0, 0));
            QVERIFY2(band != blank, qPrintable(QString::number(index + 1)));
        }
        text << QRect(5, 120, 86, 49).translated(layout.CellRect(3).topLeft());
        const int differing = DifferingPixels(windows, linux, text);
        if (differing > 0) {
            windows.save("wine-sheet.png");
            linux.save("linux-sheet.png");
        }
        QCOMPARE(differing, 0);
    }

    // On a console the report is written as the console shows it: umlauts and "×" intact,
    // whatever the console's code page.
    void consoleShowsEveryCharacter() {
        if (QStandardPaths::findExecutable("script").isEmpty())
            QSKIP("script (util-linux) is not installed");
        const ContentFolder content(FolderName);
        Good(content, "Bilder/1.JPG");
        // script gives the program a terminal, which Wine makes a console of.
        QStringList command = AsPublisher({"wine", check_, WindowsPath(content.Path(""))});
        for (QString& word : command) word = "'" + word.replace("'", "'\\''") + "'";
        const Run run = Execute({"script", "-qec", command.join(' '), "/dev/null"});
        QCOMPARE(run.status, 0);
        const QString shown = QString::fromUtf8(run.output)
                                  .remove(QRegularExpression("\x1b\\[[0-9;?]*[A-Za-z]"))
                                  .remove(u'\r');
        QVERIFY2(shown.contains("Catalogue folder " + WindowsPath(content.Path("")) + "\n"),
                 qPrintable(shown));
        QVERIFY2(shown.contains(QString::fromUtf8("120 × 90")), qPrintable(shown));
    }
};

QTEST_GUILESS_MAIN(WineCheckTest)
#include "test_wine_check.moc"
