// The fault shim on plain system calls: each rule strikes the calls it names on the paths it
// names, where it says, and nothing else.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>

#include "MediumFaults.h"

using pixaro::test::MediumFaults;

namespace {

// What a sequence of calls on one file met: the bytes each moved, or minus the errno.
QList<int> ReadInSteps(const QByteArray& path, int step, int steps) {
    // One entry per read, then one for close, so four steps give five entries. A failed read is
    // recorded and the loop goes on, which shows whether the fault persists.
    QList<int> results;
    const int fd = ::open(path.constData(), O_RDONLY);
    // A refused open yields a single entry and no close result, which is how the "open refused"
    // row is told from failing reads.
    if (fd < 0) return {-errno};
    // The step must not exceed these 64 bytes; the tests use 16.
    char buffer[64];
    for (int i = 0; i < steps; ++i) {
        const ssize_t got = ::read(fd, buffer, static_cast<size_t>(step));
        results.append(got < 0 ? -errno : static_cast<int>(got));
    }
    results.append(::close(fd) == 0 ? 0 : -errno);
    return results;
}

// Returns one entry per write, then one for fsync and one for close, so three steps also give five
// entries. O_TRUNC empties the file the test prepared, and offsets count from 0.
QList<int> WriteInSteps(const QByteArray& path, int step, int steps) {
    QList<int> results;
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return {-errno};
    const char buffer[64] = {};
    for (int i = 0; i < steps; ++i) {
        const ssize_t put = ::write(fd, buffer, static_cast<size_t>(step));
        results.append(put < 0 ? -errno : static_cast<int>(put));
    }
    // Sync and close are recorded apart, so a rule on one can be seen to leave the other alone.
    results.append(::fsync(fd) == 0 ? 0 : -errno);
    results.append(::close(fd) == 0 ? 0 : -errno);
    return results;
}

}  // namespace

class MediumFaultsTest : public QObject {
    Q_OBJECT

  private slots:
    // A 40-byte file read in four steps of 16 and written in three under each rule; %1 is the
    // folder.
    void transfers_data() {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<bool>("writing");
        QTest::addColumn<QList<int>>("results");
        // Counts the calls that were struck. A transfer merely shortened to end at the fault's
        // offset does not count.
        QTest::addColumn<int>("struck");
        QTest::newRow("no rule") << "" << false << QList<int>{16, 16, 8, 0, 0} << 0;
        // A failed read does not advance the offset, so all four reads start at 0 and fail.
        QTest::newRow("read error at the start")
            << "read %1/f EIO at=0" << false << QList<int>{-EIO, -EIO, -EIO, -EIO, 0} << 4;
        // The second read starts at 16 and is cut to the 4 bytes before offset 20; the two reads
        // that start at 20 fail.
        QTest::newRow("read error in the middle")
            << "read %1/f EIO at=20" << false << QList<int>{16, 4, -EIO, -EIO, 0} << 2;
        QTest::newRow("read error at the last byte")
            << "read %1/f EIO at=39" << false << QList<int>{16, 16, 7, -EIO, 0} << 1;
        // A rule that names a folder covers the files in it, and without "at" it strikes from the
        // first byte.
        QTest::newRow("read error on the whole folder")
            << "read %1 EIO" << false << QList<int>{-EIO, -EIO, -EIO, -EIO, 0} << 4;
        QTest::newRow("another file is not touched")
            << "read %1/g EIO" << false << QList<int>{16, 16, 8, 0, 0} << 0;
        QTest::newRow("a name that only begins like the rule's")
            << "read %1/f.x EIO" << false << QList<int>{16, 16, 8, 0, 0} << 0;
        QTest::newRow("open refused") << "open %1/f EACCES" << false << QList<int>{-EACCES} << 1;
        QTest::newRow("disk full after the first block")
            << "write %1/f ENOSPC at=16" << true << QList<int>{16, -ENOSPC, -ENOSPC, 0, 0} << 2;
        // The second write would cover bytes 16 to 31, so 8 bytes go through up to 24 and the
        // third write fails.
        QTest::newRow("write cut at the fault")
            << "write %1/f ENOSPC at=24" << true << QList<int>{16, 8, -ENOSPC, 0, 0} << 1;
        // The writes and the sync succeed, so close is the only call that reports the error.
        QTest::newRow("write error at close")
            << "close %1/f EIO" << true << QList<int>{16, 16, 16, 0, -EIO} << 1;
        QTest::newRow("sync fails")
            << "fsync %1/f EIO" << true << QList<int>{16, 16, 16, -EIO, 0} << 1;
    }
    void transfers() {
        QFETCH(QString, rule);
        QFETCH(bool, writing);
        QFETCH(QList<int>, results);
        QFETCH(int, struck);
        QTemporaryDir dir;
        const QByteArray path = QFile::encodeName(dir.filePath("f"));
        QFile file(dir.filePath("f"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file is filled and closed before the rules are set, so that preparing it cannot be
        // struck.
        file.write(QByteArray(40, 'x'));
        file.close();

        // The empty rule bypasses arg(), which warns when there is no placeholder to replace.
        const MediumFaults faults(rule.isEmpty() ? "" : rule.arg(dir.path()).toUtf8().constData());
        QCOMPARE(writing ? WriteInSteps(path, 16, 3) : ReadInSteps(path, 16, 4), results);
        QCOMPARE(faults.Struck(), struck);
    }

    // A closed descriptor is released even when its close reports an error.
    void failedCloseReleasesTheDescriptor() {
        QTemporaryDir dir;
        const QByteArray path = QFile::encodeName(dir.filePath("f"));
        const MediumFaults faults(("close " + path + " EIO").constData());
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT, 0644);
        QVERIFY(fd >= 0);
        QCOMPARE(::close(fd), -1);
        // The descriptor number must now be unknown to the kernel: fcntl fails with EBADF, where a
        // leaked descriptor would still answer.
        QCOMPARE(::fcntl(fd, F_GETFD), -1);
        QCOMPARE(errno, EBADF);
    }

    // Lookups, renames and files opened inside a folder by its descriptor.
    void namesAndFolders() {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("Ziel"));
        const QByteArray folder = QFile::encodeName(dir.filePath("Ziel"));
        // Several rules share one string, separated by semicolons, and each has its own call, path
        // and error.
        const MediumFaults faults(("lookup " + folder + "/weg ENOENT; rename " + folder +
                                   "/neu EIO; write " + folder + "/teil ENOSPC")
                                      .constData());
        struct stat status {};
        QCOMPARE(::stat((folder + "/weg").constData(), &status), -1);
        QCOMPARE(errno, ENOENT);
        // The lookup rule names only "weg", so the folder that holds it is still found.
        QCOMPARE(::stat(folder.constData(), &status), 0);

        const int folderFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY);
        QVERIFY(folderFd >= 0);
        // The name is relative, so the write rule can match only if the path is worked out from
        // the folder's descriptor.
        const int fd = ::openat(folderFd, "teil", O_WRONLY | O_CREAT, 0644);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, "x", 1), -1);
        QCOMPARE(errno, ENOSPC);
        ::close(fd);
        QCOMPARE(::renameat(folderFd, "teil", folderFd, "neu"), -1);
        QCOMPARE(errno, EIO);
        // The same source moves to another name, which shows that the rule matched the target
        // "neu" and that the refused rename left "teil" in place.
        QCOMPARE(::renameat(folderFd, "teil", folderFd, "gut"), 0);
        ::close(folderFd);
        // The stat, the write and the first rename were struck; the calls that succeeded add
        // nothing.
        QCOMPARE(faults.Struck(), 3);
    }

    // Vector transfers on anything but a file a rule is for pass whole: a program's pipes and
    // sockets (Wine's requests to its server) must not see a short write.
    void vectorsElsewherePassWhole() {
        QTemporaryDir dir;
        const MediumFaults faults(
            ("write " + QFile::encodeName(dir.path()) + " ENOSPC").constData());
        int pipe[2];
        QCOMPARE(::pipe(pipe), 0);
        char first[3] = "ab", second[4] = "cde";
        const iovec vectors[] = {{first, 2}, {second, 3}};
        // Both parts must arrive in one call, 2 + 3 = 5 bytes, although a write rule is active for
        // the folder.
        QCOMPARE(::writev(pipe[1], vectors, 2), ssize_t{5});
        char got[5];
        QCOMPARE(::read(pipe[0], got, 5), ssize_t{5});
        ::close(pipe[0]);
        ::close(pipe[1]);

        const int fd =
            ::open(QFile::encodeName(dir.filePath("f")).constData(), O_WRONLY | O_CREAT, 0644);
        // The same vectors on a file under the folder fail outright, since the rule applies from
        // offset 0 and no byte precedes it.
        QCOMPARE(::writev(fd, vectors, 2), ssize_t{-1});
        QCOMPARE(errno, ENOSPC);
        ::close(fd);
    }

    // A vanish rule removes its folder where a write reaches the offset, once; the write goes on.
    void folderVanishesDuringWrite() {
        QTemporaryDir dir;
        // The nested folder makes the removal recursive: a plain rmdir would fail on a folder that
        // is not empty.
        QVERIFY(QDir(dir.path()).mkpath("Ziel/innen"));
        const QString folder = dir.filePath("Ziel");
        const QByteArray name = QFile::encodeName(folder + "/f");
        const MediumFaults faults(
            ("write " + QFile::encodeName(folder) + " vanish at=16").constData());
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT, 0644);
        QVERIFY(fd >= 0);
        const char buffer[16] = {};
        // This write fills bytes 0 to 15 and stops just short of offset 16, so the folder must
        // still be there.
        QCOMPARE(::write(fd, buffer, 16), 16);
        QVERIFY(QFileInfo::exists(folder));
        // This one starts at 16 and sets off the removal, yet reports all its bytes: an open
        // descriptor keeps an unlinked file usable.
        QCOMPARE(::write(fd, buffer, 16), 16);
        QVERIFY(!QFileInfo::exists(folder));
        QCOMPARE(::write(fd, buffer, 16), 16);
        QCOMPARE(::close(fd), 0);
        // The third write also lies past the offset but is not counted, because the rule is spent
        // after one strike.
        QCOMPARE(faults.Struck(), 1);
    }
};

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(MediumFaultsTest)
#include "test_medium_faults.moc"
