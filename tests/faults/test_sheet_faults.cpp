// The publisher's contact sheet written onto a target that fails: pixaro-check says it cannot
// write and ends with status 2, and under the sheet's name lies the earlier sheet or nothing,
// never a cut one, and no temporary beside it.
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

#include "MediumFaults.h"
#include "Mounts.h"
#include "harness/ContentFixture.h"

using namespace pixaro::test;

namespace {

// Noise, so that the sheet is far larger than the first block written.
void NoisyPicture(const ContentFolder& content, const QString& name) {
    QImage image(300, 200, QImage::Format_RGB32);
    QRandomGenerator noise(42);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, noise.generate() | 0xff000000);
    content.Save(name, image);
}

QStringList EntriesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct Run {
    int status = -1;
    QString errors;
};

// pixaro-check with the fault shim loaded and the rules given.
Run CheckWithSheet(const QString& sheet, const QString& folder, const QString& rules) {
    QProcess check;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LD_PRELOAD", PIXARO_MEDIUM_FAULTS_LIBRARY);
    environment.insert("PIXARO_FAULTS", rules);
    // Under AddressSanitizer the shim comes before its runtime, which then has to be told so.
    environment.insert("ASAN_OPTIONS",
                       environment.value("ASAN_OPTIONS") + ":verify_asan_link_order=0");
    check.setProcessEnvironment(environment);
    check.start(PIXARO_CHECK_EXECUTABLE, {"--sheet", sheet, folder});
    if (!check.waitForFinished(120'000)) return {};
    return {check.exitStatus() == QProcess::NormalExit ? check.exitCode() : -1,
            QString::fromUtf8(check.readAllStandardError())};
}

}  // namespace

class SheetFaultsTest : public QObject {
    Q_OBJECT
  public:
    explicit SheetFaultsTest(bool mounts) : mounts_(mounts) {}

  private slots:
    void initTestCase() {
        for (int n = 1; n <= 4; ++n) NoisyPicture(content_, QStringLiteral("Bilder/%1.BMP").arg(n));
    }

    // %1 is the sheet's folder; an empty rule with a disk size: the folder is a tmpfs of that
    // size; neither: no fault.
    void sheetOntoFailingTarget_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("diskSize");
        QTest::addColumn<bool>("earlier");
        const std::pair<const char*, const char*> faults[] = {
            {"disk full after the first block", "write %1 ENOSPC at=16384"},
            {"disk full at once", "write %1 ENOSPC at=0"},
            {"write error at close", "close %1 EIO"},
            {"write error at sync", "fsync %1 EIO"},
            {"move into place fails", "rename %1 EIO"},
            {"folder removed while written", "write %1 vanish at=16384"}};
        for (const char* name : {"bogen.pdf", "bogen.png"})
            for (const bool earlier : {false, true}) {
                const char* before = earlier ? "over an earlier sheet" : "new";
                QTest::addRow("%s, %s, no fault", name, before) << name << ""
                                                                << "" << earlier;
                QTest::addRow("%s, %s, small disk full", name, before) << name << ""
                                                                       << "64k" << earlier;
                for (const auto& [fault, rule] : faults)
                    QTest::addRow("%s, %s, %s", name, before, fault)
                        << name << rule << "" << earlier;
            }
    }
    void sheetOntoFailingTarget() {
        QFETCH(QString, name);
        QFETCH(QString, rule);
        QFETCH(QString, diskSize);
        QFETCH(bool, earlier);
        if (!diskSize.isEmpty() && !mounts_)
            QSKIP("mounting is not allowed here; the rows with rules cover a full disk");
        const QTemporaryDir place;
        const QString folder = place.filePath("Ausgabe");
        Tmpfs disk(folder, diskSize);
        QVERIFY(diskSize.isEmpty() ? QDir().mkpath(folder) : disk.Plug());
        const QString sheet = folder + "/" + name;
        if (earlier) {
            QFile file(sheet);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("altes Blatt");
        }
        const QStringList before = EntriesIn(folder);

        const Run run =
            CheckWithSheet(sheet, content_.Path("."), QString(rule).replace("%1", folder));
        const bool fails = !rule.isEmpty() || !diskSize.isEmpty();
        if (!fails) {
            QCOMPARE(run.status, 0);
            QCOMPARE(EntriesIn(folder), QStringList{name});
            QVERIFY(Contents(sheet).size() > 64 * 1024);
            return;
        }
        QCOMPARE(run.status, 2);
        QVERIFY2(run.errors.contains("pixaro-check: cannot write " + sheet),
                 qPrintable(run.errors));
        if (rule.contains("vanish")) {
            QVERIFY(!QFileInfo::exists(folder));
            return;
        }
        QCOMPARE(EntriesIn(folder), before);
        if (earlier) QCOMPARE(Contents(sheet), QByteArray("altes Blatt"));
    }

    // The report itself written onto a full disk: said so, with status 2, never a cut report
    // taken for a whole one.
    void reportOntoFullDisk() {
        if (!mounts_) QSKIP("mounting is not allowed here, so no disk can be filled");
        const QTemporaryDir place;
        Tmpfs disk(place.filePath("voll"), "4k");
        QVERIFY(disk.Plug());
        QFile filler(disk.Folder() + "/filler");
        QVERIFY(filler.open(QIODevice::WriteOnly));
        while (filler.write(QByteArray(1024, 'x')) == 1024 && filler.flush()) {
        }
        filler.close();
        QProcess check;
        check.setStandardOutputFile(disk.Folder() + "/bericht.json");
        check.start(PIXARO_CHECK_EXECUTABLE, {"--json", content_.Path(".")});
        QVERIFY(check.waitForFinished(120'000));
        QCOMPARE(check.exitCode(), 2);
        QCOMPARE(QString::fromUtf8(check.readAllStandardError()).trimmed().split('\n').last(),
                 "pixaro-check: cannot write the report");
    }

  private:
    bool mounts_;
    ContentFolder content_;
};

int main(int argc, char** argv) {
    const bool mounts = EnterPrivateMountNamespace();
    QGuiApplication app(argc, argv);
    SheetFaultsTest test(mounts);
    return QTest::qExec(&test, argc, argv);
}

#include "test_sheet_faults.moc"
