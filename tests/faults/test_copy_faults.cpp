// Copy from the window onto a target that fails while the copy is written: the failure
// message, nothing under the chosen name, no temporary left, an existing file untouched, and
// the next copy works once the fault is gone.
#include <QtTest>

#include "MediumFaults.h"
#include "Mounts.h"
#include "OutputFixture.h"

using namespace pixaro;
using namespace pixaro::test;

namespace {

// Larger than the copy's first block of 64 KiB.
constexpr QSize PictureSize(200, 200);

// Whether the chosen name is unused before the copy, or held by a file that the failed copy must
// leave as it was.
enum class Target { Free, Taken };

// Hidden and system entries are listed too, so that a leftover temporary shows up even if its name
// starts with a dot.
QStringList EntriesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

// Empty also when the file is missing or cannot be opened, so compare it with contents known not
// to be empty.
QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

// Lets QtTest carry the enum as a column value. It must stand outside any namespace.
Q_DECLARE_METATYPE(Target)

class CopyFaultsTest : public QObject {
    Q_OBJECT
  public:
    // `mounts` tells whether the rows that need a real small disk can run.
    explicit CopyFaultsTest(bool mounts) : mounts_(mounts) {}

  private slots:
    // %1 is the target folder, %2 the shown picture; an empty rule with a disk size: the
    // target folder is a tmpfs of that size.
    void failedCopyLeavesNothing_data() {
        // The names must match those fetched in the test below, since QFETCH finds the values by
        // them.
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("diskSize");
        QTest::addColumn<Target>("target");
        // A first block of 65536 bytes ends right at the offset and passes; the next write starts
        // there and fails. The rule names the folder, so it hits whatever file name the copy
        // writes under.
        QTest::newRow("disk full after the first block") << "write %1 ENOSPC at=65536"
                                                         << "" << Target::Free;
        QTest::newRow("quota exceeded at the start") << "write %1 EDQUOT at=0"
                                                     << "" << Target::Free;
        // No rule here: the picture is larger than the whole file system, so the real system runs
        // out of room.
        QTest::newRow("small disk full") << ""
                                         << "64k" << Target::Free;
        // The write that goes past byte 65536 removes the folder and is then carried out on the
        // file still open, so the failure has to show in a later step.
        QTest::newRow("target folder removed during the copy") << "write %1 vanish at=65536"
                                                               << "" << Target::Free;
        QTest::newRow("write error at close") << "close %1 EIO"
                                              << "" << Target::Free;
        QTest::newRow("write error at sync") << "fsync %1 EIO"
                                             << "" << Target::Free;
        QTest::newRow("move into place fails") << "rename %1 EIO"
                                               << "" << Target::Free;
        // The rule is for the picture itself, so here reading fails while the target stays sound.
        QTest::newRow("source read error in the middle") << "read %2 EIO at=65536"
                                                         << "" << Target::Free;
        QTest::newRow("disk full, the name taken") << "write %1 ENOSPC at=65536"
                                                   << "" << Target::Taken;
        QTest::newRow("small disk full, the name taken") << ""
                                                         << "64k" << Target::Taken;
    }
    void failedCopyLeavesNothing() {
        QFETCH(QString, rule);
        QFETCH(QString, diskSize);
        QFETCH(Target, target);
        if (!diskSize.isEmpty() && !mounts_)
            QSKIP("mounting is not allowed here; the rows with rules cover a full disk");
        ContentFolder content;
        content.Picture("Bilder/1.BMP", PictureSize, Qt::darkCyan);
        const QString picture = content.Path("Bilder/1.BMP");
        const QString folder = content.Path("Ziel");
        // Mounts nothing until Plug is called. Declared after `content`, it is destroyed first, so
        // the mount is gone before the folder that holds it.
        Tmpfs disk(folder, diskSize);
        QVERIFY(diskSize.isEmpty() ? QDir().mkpath(folder) : disk.Plug());
        const QString chosen = folder + "/Kopie.BMP";
        // Written after the mount, which would otherwise hide it, and before the listing below,
        // which has to include it.
        if (target == Target::Taken) content.Bytes("Ziel/Kopie.BMP", "schon da");
        const QStringList before = EntriesIn(folder);
        StartedWindow started(content);
        started.dialogs.CopyTarget = [&](const CopyDialogSetup&) { return chosen.toStdString(); };

        {
            // Lives only for this block, so the checks after it and the second copy run without
            // faults. An empty rule sets none.
            const MediumFaults faults(
                QString(rule).replace("%1", folder).replace("%2", picture).toUtf8().constData());
            ClickCopy(started.form);
            // Without this a row could pass for the wrong reason, its rule having matched no call.
            QVERIFY(rule.isEmpty() || faults.Struck() > 0);
        }
        const AnsweringDialogs::Box failed{
            "Info",
            QString::fromStdString(CopyFailedText(picture.toStdString(), chosen.toStdString())),
            MessageIcon::None};
        // Compares the whole list, so a second message fails the test as well.
        QCOMPARE(started.dialogs.Boxes, std::vector{failed});
        if (QFileInfo::exists(folder)) {
            QCOMPARE(EntriesIn(folder), before);
            if (target == Target::Taken) QCOMPARE(Contents(chosen), QByteArray("schon da"));
        } else {
            // No other row may lose the folder.
            QVERIFY(rule.contains("vanish"));
        }

        // Once the fault is gone the same window copies.
        QFile::remove(chosen);
        // Takes the small disk away with its mount point, and does nothing in rows without one.
        // The folder made next is then an ordinary one with room for the copy.
        disk.Pull();
        QVERIFY(QDir().mkpath(folder));
        // The failure message is still in the list and would spoil the comparison below.
        started.dialogs.Boxes.clear();
        ClickCopy(started.form);
        const AnsweringDialogs::Box copied{
            "Info",
            QString::fromStdString(CopySucceededText(picture.toStdString(), chosen.toStdString())),
            MessageIcon::None};
        QCOMPARE(started.dialogs.Boxes, std::vector{copied});
        QCOMPARE(Contents(chosen), Contents(picture));
        // The copy must be the one entry, so a temporary left by either attempt would show here.
        QCOMPARE(EntriesIn(folder), QStringList{"Kopie.BMP"});
    }

  private:
    bool mounts_;
};

// Written out instead of using QTEST_MAIN because the test object takes an argument and the
// namespace must be entered before QApplication, which may start threads.
int main(int argc, char** argv) {
    const bool mounts = EnterPrivateMountNamespace();
    QApplication app(argc, argv);
    CopyFaultsTest test(mounts);
    return QTest::qExec(&test, argc, argv);
}

#include "test_copy_faults.moc"
