#include <array>

#include "ProgramOnX.h"
#include "faults/Mounts.h"
#include "output/PrintService.h"

using pixaro::test::ProgramOnX;

// The Windows folder made by scripts/package-windows.sh, copied to a read-only place whose path
// has a space and an umlaut, run under Wine with a private prefix on a private X server. What
// it draws is compared with what the Linux build draws of the same pictures.
class WineTest : public QObject {
    Q_OBJECT
  public:
    explicit WineTest(bool mounts) : mounts_(mounts) {}

  private:
    bool mounts_;
    static constexpr int PictureCount = 4;  // a JPEG, a GIF, a bitmap and a metafile
    ProgramOnX linux_;
    ProgramOnX wine_;
    QTemporaryDir place_;
    QString folder_;  // the Windows folder's copy, with the content
    std::array<QImage, PictureCount> linuxPreviews_;

    // PIXARO_WINE_FOLDER names a ready folder that holds its content already (the medium's).
    static QString WindowsFolder() {
        return qEnvironmentVariable("PIXARO_WINE_FOLDER", QString::fromUtf8(PIXARO_WINDOWS_FOLDER));
    }
    // Wine's drive Z: is the whole file system.
    static QString WindowsPath(const QString& path) { return "Z:" + path; }

    static QString Demo(const QString& name) {
        return QDir(QString::fromUtf8(PIXARO_DEMO_DIR)).filePath(name);
    }

    // Pictures 1 to 4 of the demo catalogue, its prize picture and its prize text.
    static void AddContent(const QString& folder) {
        QVERIFY(QDir(folder).mkpath("Bilder"));
        for (const char* name : {"Bilder/1.JPG", "Bilder/2.GIF", "Bilder/3.BMP", "Bilder/4.WMF",
                                 "Bilder/Gewinn.JPG", "Gewinn.txt"})
            QVERIFY2(QFile::copy(Demo(name), QDir(folder).filePath(name)), name);
    }

    static bool CopyTree(const QString& from, const QString& to) {
        if (!QDir().mkpath(to)) return false;
        const QDir source(from);
        for (const QFileInfo& entry :
             source.entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot)) {
            const QString target = QDir(to).filePath(entry.fileName());
            if (entry.isDir() ? !CopyTree(entry.filePath(), target)
                              : !QFile::copy(entry.filePath(), target))
                return false;
        }
        return true;
    }

    // Read-only like a CD: nobody may write into the folder or its files.
    static void MakeReadOnly(const QString& path) {
        const QFileInfo info(path);
        if (info.isDir())
            for (const QFileInfo& entry :
                 QDir(path).entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot))
                MakeReadOnly(entry.filePath());
        QFile::setPermissions(
            path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther |
                      (info.isDir() ? QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther
                                    : QFileDevice::Permissions()));
    }

    QProcessEnvironment WineEnvironment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", wine_.Display());
        env.insert("WINEPREFIX", place_.filePath("prefix"));
        env.insert("WINEDEBUG", "-all");
        // No offer to install Wine's .NET and HTML engines while the prefix is made.
        env.insert("WINEDLLOVERRIDES", "mscoree,mshtml=");
        return env;
    }

    // The folder whose removal the fault shim, loaded into the program, makes the first write
    // into it trigger.
    QString VanishingFolder() const { return place_.filePath("weg"); }

    // The program runs with the fault shim: Wine's file calls are the C library's.
    QProcessEnvironment ProgramEnvironment() const {
        QProcessEnvironment env = WineEnvironment();
        env.insert("LD_PRELOAD", PIXARO_MEDIUM_FAULTS_LIBRARY);
        env.insert("PIXARO_FAULTS", "write " + VanishingFolder() + " vanish");
        return env;
    }

    static QStringList EntriesIn(const QString& folder) {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                      QDir::NoDotAndDotDot);
    }

    QProcess::ExitStatus RunWine(const QStringList& arguments, int milliseconds) {
        QProcess wine;
        wine.setProcessEnvironment(WineEnvironment());
        wine.start("wine", arguments);
        if (!wine.waitForFinished(milliseconds)) {
            wine.kill();
            wine.waitForFinished();
            return QProcess::CrashExit;
        }
        return wine.exitStatus();
    }

    static QImage Preview(ProgramOnX& program) {
        return program.Screen().copy(QRect(program.Window + QPoint(276, 11), QSize(338, 456)));
    }

    // The preview once a picture other than `before` is drawn and two screenshots in a row
    // agree. A window not yet painted is one colour (black under Wine), as is an empty preview.
    static QImage SettledPreview(ProgramOnX& program, const QImage& before) {
        QImage last;
        QImage now;
        const auto oneColour = [](const QImage& image) {
            QImage same(image.size(), image.format());
            same.fill(image.pixel(0, 0));
            return image == same;
        };
        // Unsettled after 20 s, the last screenshot goes to the comparison, which shows it.
        static_cast<void>(QTest::qWaitFor(
            [&] {
                last = std::exchange(now, Preview(program));
                return !now.isNull() && now == last && !oneColour(now) && now != before;
            },
            20000));
        return now;
    }

    // ">", clicked at alternating points: two clicks at one point within the double-click time
    // make a double-click, which pages once.
    static void ClickNext(ProgramOnX& program, int picture) {
        ClickAt(program, picture % 2 ? QPoint(150, 264) : QPoint(180, 282));
    }

    static void ClickAt(ProgramOnX& program, QPoint client) {
        program.Run("xdotool", program.MoveTo(client) + QStringList{"click", "1"});
    }

    // Pixels outside `tolerated` whose colour differs between the two images.
    static int DifferingPixels(const QImage& a, const QImage& b, QRect tolerated) {
        if (a.size() != b.size()) return a.width() * a.height() + 1;
        int differing = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (a.pixel(x, y) != b.pixel(x, y) && !tolerated.contains(x, y)) ++differing;
        return differing;
    }

    bool WindowShown(const QString& title) {
        return !wine_.Run("xdotool", {"search", "--onlyvisible", "--name", title}).isEmpty();
    }

    void FocusWindow(const QString& title) {
        wine_.Run("xdotool", {"search", "--onlyvisible", "--name", title, "windowfocus", "--sync"});
    }

    void Key(const QString& keys) { wine_.Run("xdotool", {"key", keys}); }

    // Copy to `target` (a Windows path), typed into the copy dialog; the report's text is
    // not readable here, only that it comes and goes.
    void Copy(const QString& target) {
        ClickAt(wine_, {40, 392});
        QTRY_VERIFY_WITH_TIMEOUT(WindowShown("^Kopieren nach$"), 20000);
        FocusWindow("^Kopieren nach$");
        Key("ctrl+a");
        wine_.Run("xdotool", {"type", "--delay", "30", target});
        Key("Return");
        QTRY_VERIFY_WITH_TIMEOUT(WindowShown("^Info$"), 20000);
        FocusWindow("^Info$");
        Key("Return");
        QTRY_VERIFY_WITH_TIMEOUT(!WindowShown("^Info$"), 20000);
        FocusWindow("^Pixaro$");
    }

  private slots:
    void initTestCase() {
        if (!QFileInfo::exists(QDir(WindowsFolder()).filePath("pixaro.exe")))
            QSKIP("no Windows folder: the Windows toolchain is absent (see windows_folder)");
        const QString missing = ProgramOnX::MissingTool();
        if (!missing.isEmpty()) QSKIP(qPrintable(missing + " is not installed"));
        if (QStandardPaths::findExecutable("wine").isEmpty()) QSKIP("wine is not installed");

        // What the Linux build draws of pictures 1 to 4.
        AddContent(linux_.Content.path());
        linux_.Start();
        for (int picture = 0; picture < PictureCount; ++picture) {
            if (picture > 0) ClickNext(linux_, picture);
            linuxPreviews_[picture] =
                SettledPreview(linux_, picture > 0 ? linuxPreviews_[picture - 1] : QImage());
            QVERIFY(!linuxPreviews_[picture].isNull());
        }
        linux_.Stop();

        folder_ = place_.filePath(QString::fromUtf8("Katalog für Kunden"));
        QVERIFY(CopyTree(WindowsFolder(), folder_));
        if (!QFileInfo::exists(QDir(folder_).filePath("Bilder"))) AddContent(folder_);
        MakeReadOnly(folder_);
        wine_.Centred = false;
        wine_.StartServer();
        QCOMPARE(RunWine({"wineboot", "--init"}, 120000), QProcess::NormalExit);
    }

    void cleanupTestCase() {
        wine_.Stop();
        RunWine({"wineserver", "-k"}, 20000);
    }

    // `shown` as Wine drew it matches the Linux build's drawing of `picture` (0-based) pixel
    // for pixel: the same decoders, metafile player and Qt painting run on both. Only text is
    // rasterised by each system's own font engine, from the same font files: the metafile's
    // caption box may differ. Both drawings are saved beside the test when they differ.
    void CompareWithLinux(const QImage& shown, int picture) {
        const QRect metafileCaption(5, 120, 86, 49);
        const int differing = DifferingPixels(shown, linuxPreviews_[picture],
                                              picture == 3 ? metafileCaption : QRect());
        if (differing > 0) {
            shown.save(QStringLiteral("wine-picture-%1.png").arg(picture + 1));
            linuxPreviews_[picture].save(QStringLiteral("linux-picture-%1.png").arg(picture + 1));
        }
        QVERIFY2(differing == 0,
                 qPrintable(QStringLiteral("picture %1: %2 pixels differ from the Linux build's")
                                .arg(picture + 1)
                                .arg(differing)));
    }

    // The window comes at 640 x 480 (ProgramOnX checks it) with picture 1 drawn as on Linux.
    void windowWithPictureOne() {
        QElapsedTimer started;
        started.start();
        wine_.StartProgram({"wine", QDir(folder_).filePath("pixaro.exe")}, ProgramEnvironment(),
                           place_.path());
        qInfo() << "window under Wine after" << started.elapsed() << "ms";
        CompareWithLinux(SettledPreview(wine_, {}), 0);
    }

    // ">" pages through the GIF, the bitmap and the metafile, each drawn as on Linux.
    void nextPagesAsOnLinux() {
        QImage shown = linuxPreviews_[0];
        for (int picture = 1; picture < PictureCount; ++picture) {
            ClickNext(wine_, picture);
            shown = SettledPreview(wine_, shown);
            CompareWithLinux(shown, picture);
        }
    }

    // The metafile (600 x 400) is on show. Wine hands the job to the test's print service,
    // whose default queue writes a PDF: the picture's proportions, at the page's top left.
    void printThroughTheSystemsPrintService() {
        pixaro::test::ClearOutput("PixaroPDF");
        ClickAt(wine_, {40, 352});
        QTRY_VERIFY_WITH_TIMEOUT(WindowShown("^Print$"), 20000);
        FocusWindow("^Print$");
        Key("Return");
        const QString pdf = pixaro::test::WaitForPdf("PixaroPDF");
        QVERIFY2(!pdf.isEmpty(), "no PDF from the print service");
        const QImage page = pixaro::test::Rasterize(pdf);
        QRect ink;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                if (page.pixel(x, y) != qRgb(255, 255, 255)) ink |= QRect(x, y, 1, 1);
        QVERIFY2(ink.left() < 72 && ink.top() < 72, pixaro::test::Describe(ink, {}).constData());
        QVERIFY2(std::abs(ink.width() * 400.0 / ink.height() - 600) < 600 * 0.02,
                 pixaro::test::Describe(ink, {}).constData());
        FocusWindow("^Pixaro$");
    }

    // The metafile is on show: its bytes are copied, and a second copy never replaces them.
    void copyNeverReplaces() {
        const QString target = place_.filePath("Ablage/4.WMF");
        QVERIFY(QDir().mkpath(place_.filePath("Ablage")));
        const QString windowsTarget = WindowsPath(target);
        Copy(windowsTarget);
        QFile copied(target);
        QVERIFY(copied.open(QIODevice::ReadOnly));
        QFile source(Demo("Bilder/4.WMF"));
        QVERIFY(source.open(QIODevice::ReadOnly));
        QCOMPARE(copied.readAll(), source.readAll());
        copied.close();

        QVERIFY(copied.open(QIODevice::WriteOnly | QIODevice::Truncate));
        copied.write("older file");
        copied.close();
        Copy(windowsTarget);
        QVERIFY(copied.open(QIODevice::ReadOnly));
        QCOMPARE(copied.readAll(), QByteArray("older file"));
    }

    // A disk that fills up (a small tmpfs, which Wine reaches through Z:) and a target folder
    // removed while the copy is written: nothing under the chosen name, no temporary beside it.
    void copyOntoFailingTargetLeavesNothing() {
        if (!mounts_) QSKIP("mounting is not allowed here, so no disk can be filled");
        const QString full = place_.filePath("voll");
        pixaro::test::Tmpfs disk(full, "64k");
        QVERIFY(disk.Plug());
        QFile filler(full + "/filler");
        QVERIFY(filler.open(QIODevice::WriteOnly));
        while (filler.write(QByteArray(1024, 'x')) == 1024 && filler.flush()) {
        }
        filler.close();
        Copy("Z:" + full + "/4.WMF");
        QCOMPARE(EntriesIn(full), QStringList{"filler"});

        QVERIFY(QDir().mkpath(VanishingFolder()));
        Copy("Z:" + VanishingFolder() + "/4.WMF");
        QVERIFY(!QFileInfo::exists(VanishingFolder()));
    }

    // Copy into a folder whose path is 300 characters long, beyond Windows' 260.
    void copyIntoALongFolder() {
        QString folder = place_.filePath("Ablage");
        while (WindowsPath(folder).size() < 300)
            folder +=
                u'/' + QString(std::min<qsizetype>(50, 299 - WindowsPath(folder).size()), u'l');
        QCOMPARE(WindowsPath(folder).size(), 300);
        QVERIFY(QDir().mkpath(folder));
        const QString target = folder + "/4.WMF";
        Copy(WindowsPath(target));
        QFile copied(target);
        QVERIFY(copied.open(QIODevice::ReadOnly));
        QFile source(Demo("Bilder/4.WMF"));
        QVERIFY(source.open(QIODevice::ReadOnly));
        QCOMPARE(copied.readAll(), source.readAll());
    }

    // The prize area opens Wine's notepad with the prize text.
    void prizeOpensNotepad() {
        ClickAt(wine_, {136, 180});
        QTRY_VERIFY_WITH_TIMEOUT(WindowShown("Gewinn\\.txt"), 30000);
    }

    void exitEndsWithStatusZero() {
        FocusWindow("^Pixaro$");
        ClickAt(wine_, {40, 432});
        QCOMPARE(wine_.AwaitEnd(20000), 0);
    }

    // The folder copied where its path is 270 characters long: the program, its libraries,
    // plugins and pictures are found there, and it pages as on Linux.
    void startsFromADeepFolder() {
        QString deep = place_.filePath("tief");
        while (WindowsPath(deep).size() < 270) deep += u'/' + QString(50, u't');
        QVERIFY(CopyTree(folder_, deep));
        wine_.StartProgram({"wine", QDir(deep).filePath("pixaro.exe")}, WineEnvironment(),
                           place_.path());
        const QImage first = SettledPreview(wine_, {});
        CompareWithLinux(first, 0);
        ClickNext(wine_, 1);
        CompareWithLinux(SettledPreview(wine_, first), 1);
        ClickAt(wine_, {40, 432});
        QCOMPARE(wine_.AwaitEnd(20000), 0);
    }
};

int main(int argc, char** argv) {
    const bool mounts = pixaro::test::EnterPrivateMountNamespace();
    QCoreApplication app(argc, argv);
    WineTest test(mounts);
    return QTest::qExec(&test, argc, argv);
}
#include "test_wine.moc"
