/*
 * Tests copying the shown picture to a path chosen by the user, from the dialog's setup through
 * the file copy to the closing message. Data-driven tests check the setup, filter and message
 * texts. The copy itself runs in temporary folders where small guard objects (a mount, reduced
 * capabilities, a file-size limit) provoke real system failures and undo them on destruction. The
 * command test scripts the user's answers through AnsweringDialogs, while the dialog, preview and
 * message box tests drive real widgets. main must enter a private mount namespace before it
 * creates the application, and its result decides whether the rows that need a mount run or are
 * skipped.
 */
#include <linux/capability.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <optional>

#include "Encode.h"
#include "harness/AnsweringDialogs.h"
#include "harness/Corpus.h"
#include "output/CopyPicture.h"
#include "output/NoReplaceCopy.h"
#include "ui/PicturePreview.h"
#include "ui/ToolkitDialogs.h"

using namespace pixaro;
using namespace pixaro::test;

namespace {

// Only the path is built here, so an absent corpus does no harm at start-up; tests that read the
// file skip themselves first.
const QString LargePicture = pixaro::test::CorpusPath("bmp/image-rs/good/V5_24_Bit.bmp");
const QString SmallPicture = pixaro::test::CorpusPath("bmp/bmpsuite/g/rgb24.bmp");

// System calls and the copy take the path in the file system's encoding, hence encodeName.
std::string Std(const QString& path) { return QFile::encodeName(path).toStdString(); }

// A file that cannot be opened gives the same empty array as an empty file, so a caller that must
// tell them apart has to check existence as well.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed check records the test as failed but returns from this helper alone; the calling test
// carries on. The file is closed, and so flushed, when the function ends.
void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The copy's temporary files are hidden; none may stay behind.
QStringList TemporaryFilesIn(const QString& folder) {
    // The leading point makes these names hidden, so without QDir::Hidden the list would stay
    // empty whatever was left behind. A missing folder also gives an empty list.
    return QDir(folder).entryList({".pixaro-*"}, QDir::Files | QDir::Hidden | QDir::System);
}

// What lies at a path, without following a link.
struct Entry {
    bool present = false;
    bool link = false;
    QByteArray bytes;
    bool operator==(const Entry&) const = default;
};

// exists() follows a link and is false for a dangling one, so isSymLink() is asked too: a dangling
// link gives {true, true, empty}, a folder {true, false, empty} and a free name {false, false,
// empty}.
Entry EntryAt(const QString& path) {
    const QFileInfo info(path);
    return {info.exists() || info.isSymLink(), info.isSymLink(), ReadAll(path)};
}

// Mounts made by this test stay inside its own mount namespace and vanish with it.
bool EnterPrivateMountNamespace() {
    // The second call runs only inside the new namespace. It marks the whole mount tree private;
    // where the root mount is shared, later mounts would otherwise propagate back to the system.
    // Without the right to unshare, the result is false.
    return ::unshare(CLONE_NEWNS) == 0 &&
           ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// Holds at most one mount over an existing folder and removes it on destruction. Copying is
// forbidden because two owners would both unmount the folder.
class Mount {
  public:
    explicit Mount(QString folder) : folder_(std::move(folder)) {}
    ~Mount() {
        // MNT_DETACH takes the mount out of the tree even while something still uses it, so the
        // temporary folder beneath can then be deleted.
        if (mounted_) ::umount2(Std(folder_).c_str(), MNT_DETACH);
    }
    Mount(const Mount&) = delete;
    Mount& operator=(const Mount&) = delete;

    // Lays an empty tmpfs over the folder, hiding what was there. The size uses tmpfs notation, as
    // in "64k".
    bool SizeLimited(const char* size) {
        const std::string options = std::string("size=") + size;
        mounted_ = ::mount("tmpfs", Std(folder_).c_str(), "tmpfs", 0, options.c_str()) == 0;
        return mounted_;
    }
    bool ReadOnly() {
        // A read-only bind takes two steps, because the kernel ignores MS_RDONLY on the first
        // bind: the folder is bound onto itself, then that mount is remounted read-only. If the
        // second step fails, mounted_ stays true and the destructor still removes the bind.
        const std::string path = Std(folder_);
        mounted_ = ::mount(path.c_str(), path.c_str(), nullptr, MS_BIND, nullptr) == 0;
        return mounted_ && ::mount(nullptr, path.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY,
                                   nullptr) == 0;
    }

  private:
    QString folder_;
    bool mounted_ = false;
};

// Root passes permission bits; without the override capabilities in the effective set, the
// bits count for this thread as they do for any user.
class WithoutPermissionOverride {
  public:
    WithoutPermissionOverride() {
        ::syscall(SYS_capget, &header_, saved_);
        // Version 3 of the interface spreads 64 capability bits over two structures. The three
        // dropped here have the numbers 1, 2 and 3, so they all lie in the first one, as bits 2 +
        // 4 + 8 = 14.
        __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
        // Only the effective set shrinks. The permitted set keeps the bits, which is what allows
        // the destructor to raise them again.
        reduced[0].effective &=
            ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
        ::syscall(SYS_capset, &header_, reduced);
    }
    // Capabilities belong to a thread, so the object has to be destroyed on the thread that made
    // it.
    ~WithoutPermissionOverride() { ::syscall(SYS_capset, &header_, saved_); }
    WithoutPermissionOverride(const WithoutPermissionOverride&) = delete;
    WithoutPermissionOverride& operator=(const WithoutPermissionOverride&) = delete;

  private:
    // Process id 0 means the calling thread.
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
};

// A file-size limit makes writes fail like a full disk, without a mount.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        // By default SIGXFSZ ends the process. Ignored, it lets the write past the limit fail with
        // EFBIG instead, so it must be ignored before the limit drops; the destructor undoes both
        // in reverse order.
        previous_ = ::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit is lowered. A process without privileges could not raise the hard
        // limit again.
        const rlimit limit{bytes, saved_.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        ::signal(SIGXFSZ, previous_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit saved_{};
    sighandler_t previous_;
};

// Clicks the entry of `name` in the dialog's file list, once the list has read its folder.
void ClickFile(QListView& files, const QString& name) {
    // The dialog's model reads folders in the background, so the row may not exist yet when the
    // dialog appears. On timeout the check leaves this helper without a click, and the calling
    // test goes on.
    QModelIndex entry;
    const auto find = [&] {
        const QAbstractItemModel* model = files.model();
        // Rows are counted below the list's root index, which is the folder on show; the model's
        // own root is the top of the file system.
        for (int row = 0; row < model->rowCount(files.rootIndex()); ++row) {
            const QModelIndex index = model->index(row, 0, files.rootIndex());
            if (index.data().toString() == name) entry = index;
        }
        return entry.isValid();
    };
    QTRY_VERIFY(find());
    QTest::mouseClick(files.viewport(), Qt::LeftButton, {}, files.visualRect(entry).center());
}

// Counts pixels that differ from pure white, each comparison adding 0 or 1. This relies on the
// widget having a white background. RGB32 pixels read back with full alpha, as qRgb makes them, so
// the values compare directly.
int PaintedPixels(QWidget& widget) {
    const QImage image = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    int painted = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) painted += image.pixel(x, y) != qRgb(255, 255, 255);
    return painted;
}

// The state of source, target and folder before the copy. The switch in noReplaceCopy prepares
// each one, so a new value needs a case there and a row in its data function.
enum class Situation {
    NewName,
    EmptySource,
    TargetExists,
    DanglingLinkAtTarget,
    TargetIsFolder,
    FolderMissing,
    FolderWithoutWritePermission,
    FolderOnReadOnlyMount,
    SourceRemoved,
    SourceIsTarget,
    DiskFull,
    FileSizeLimitReached,
};

// What the scripted user does in the copy dialog: give no path, name a free file, or name one that
// exists.
enum class Answer { Cancel, NewName, ExistingFile };

}  // namespace

// QtTest passes column values through the meta type system, which has to know these types.
Q_DECLARE_METATYPE(Situation)
Q_DECLARE_METATYPE(Answer)
Q_DECLARE_METATYPE(std::optional<CopyDialogSetup>)

class TestCopy : public QObject {
    Q_OBJECT
  public:
    explicit TestCopy(bool mountsAvailable) : mountsAvailable_(mountsAvailable) {}

  private slots:
    void dialogSetupFromShownFile_data();
    void dialogSetupFromShownFile();
    void dialogNameFilter_data();
    void dialogNameFilter();
    void messageTexts();
    void noReplaceCopy_data();
    void noReplaceCopy();
    void copyCommand_data();
    void copyCommand();
    void copyDialogIsSetUp();
    void copyDialogAcceptsTypedPath_data();
    void copyDialogAcceptsTypedPath();
    void previewShowsSelectedPicture();
    void previewShowsTurnedPhotoUpright();
    void messageBoxBreaksLines();

  private:
    bool mountsAvailable_;
};

void TestCopy::dialogSetupFromShownFile_data() {
    QTest::addColumn<QString>("currentFile");
    QTest::addColumn<std::optional<CopyDialogSetup>>("setup");

    // Wraps the setup in an optional because a value streamed into a row must have exactly its
    // column's type.
    const auto setup = [](const char* name, const char* ext, const char* filter) {
        return std::optional<CopyDialogSetup>(CopyDialogSetup{name, ext, filter});
    };
    QTest::newRow("jpeg") << "/p/Bilder/12.JPG"
                          << setup("12.JPG", ".JPG", "JPG Bilddatei (*.jpg)|*.jpg");
    QTest::newRow("gif") << "/p/Bilder/7.GIF"
                         << setup("7.GIF", ".GIF", "GIF Bilddatei (*.gif)|*.gif");
    QTest::newRow("bitmap") << "/p/Bilder/3.BMP"
                            << setup("3.BMP", ".BMP", "Bitmap Bild (*.bmp)|*.bmp");
    QTest::newRow("metafile") << "/p/Bilder/Gewinn.WMF"
                              << setup("Gewinn.WMF", ".WMF", "Metadatei (*.wmf)|*.wmf");
    // The dialog keeps the extension's case from the file name, while the filter text is the same
    // as for "3.BMP".
    QTest::newRow("extension kept as written")
        << "/p/Bilder/3.bmp" << setup("3.bmp", ".bmp", "Bitmap Bild (*.bmp)|*.bmp");
    QTest::newRow("last point counts")
        << "/p/a.b/x.tar.Gif" << setup("x.tar.Gif", ".Gif", "GIF Bilddatei (*.gif)|*.gif");
    QTest::newRow("no picture on show") << "" << std::optional<CopyDialogSetup>();
    // The point in "a.jpg" belongs to the folder; the file "x" has no extension and so gets no
    // setup.
    QTest::newRow("point only in a folder name")
        << "/p/a.jpg/x" << std::optional<CopyDialogSetup>();
    QTest::newRow("unknown type") << "/p/Bilder/1.PNG" << std::optional<CopyDialogSetup>();
    QTest::newRow("longer extension") << "/p/Bilder/1.JPEG" << std::optional<CopyDialogSetup>();
}

void TestCopy::dialogSetupFromShownFile() {
    QFETCH(QString, currentFile);
    QFETCH(std::optional<CopyDialogSetup>, setup);
    QCOMPARE(CopySetupFor(PictureFileAt(currentFile.toStdString())), setup);
}

void TestCopy::dialogNameFilter_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("nameFilter");
    QTest::newRow("jpeg") << "JPG Bilddatei (*.jpg)|*.jpg"
                          << "JPG Bilddatei (*.jpg)";
    QTest::newRow("gif") << "GIF Bilddatei (*.gif)|*.gif"
                         << "GIF Bilddatei (*.gif)";
    QTest::newRow("bitmap") << "Bitmap Bild (*.bmp)|*.bmp"
                            << "Bitmap Bild (*.bmp)";
    QTest::newRow("metafile") << "Metadatei (*.wmf)|*.wmf"
                              << "Metadatei (*.wmf)";
    // Qt reads the patterns from the parentheses, so a description without them gets the pattern
    // appended: "Bilder" and "*.x" become "Bilder (*.x)".
    QTest::newRow("pattern not in the description") << "Bilder|*.x"
                                                    << "Bilder (*.x)";
}

void TestCopy::dialogNameFilter() {
    QFETCH(QString, filter);
    QFETCH(QString, nameFilter);
    QCOMPARE(QString::fromStdString(DialogNameFilter(filter.toStdString())), nameFilter);
}

void TestCopy::messageTexts() {
    QCOMPARE(CopySucceededText("/p/Bilder/7.GIF", "/home/u/x.GIF"),
             "/p/Bilder/7.GIF wurde nach /home/u/x.GIF kopiert.");
    QCOMPARE(CopyFailedText("/p/Bilder/7.GIF", "/home/u/x.GIF"),
             "/p/Bilder/7.GIF konnte nicht nach /home/u/x.GIF kopiert werden!");
    QCOMPARE(std::string(NoPictureText), "Bild konnte nicht gefunden werden!");
}

void TestCopy::noReplaceCopy_data() {
    // Skipping here, in the data function, skips all rows at once.
    PIXARO_SKIP_WITHOUT_CORPUS();
    QTest::addColumn<Situation>("situation");
    QTest::addColumn<bool>("copied");
    QTest::newRow("new name") << Situation::NewName << true;
    QTest::newRow("empty source") << Situation::EmptySource << true;
    QTest::newRow("target exists") << Situation::TargetExists << false;
    QTest::newRow("dangling link at target") << Situation::DanglingLinkAtTarget << false;
    QTest::newRow("target is a folder") << Situation::TargetIsFolder << false;
    QTest::newRow("folder missing") << Situation::FolderMissing << false;
    QTest::newRow("folder without write permission")
        << Situation::FolderWithoutWritePermission << false;
    QTest::newRow("folder on read-only mount") << Situation::FolderOnReadOnlyMount << false;
    QTest::newRow("source removed after shown") << Situation::SourceRemoved << false;
    QTest::newRow("source is its own target") << Situation::SourceIsTarget << false;
    QTest::newRow("disk full") << Situation::DiskFull << false;
    QTest::newRow("file size limit reached") << Situation::FileSizeLimitReached << false;
}

// Prepares one situation, copies, and checks four things: the result, the entry at the target,
// leftovers in the target folder, and the source. Whatever stops the copy, the target must be as
// it was before.
void TestCopy::noReplaceCopy() {
    QFETCH(Situation, situation);
    QFETCH(bool, copied);
    const bool needsMount =
        situation == Situation::FolderOnReadOnlyMount || situation == Situation::DiskFull;
    if (needsMount && !mountsAvailable_)
        QSKIP(
            "mounting is not allowed here; the permission and file-size-limit rows cover these "
            "failures");

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkpath("Bilder"));
    const QString source = dir.filePath("Bilder/7.BMP");
    const QByteArray sourceBytes =
        situation == Situation::EmptySource ? QByteArray() : ReadAll(LargePicture);
    // The source must exceed 64 KiB, or the 64k mount and the 16 KiB limit would not be sure to
    // stop the copy partway. The check also catches a corpus picture that could not be read.
    QVERIFY(situation == Situation::EmptySource || sourceBytes.size() > 64 * 1024);
    WriteAll(source, sourceBytes);
    QString folder = dir.filePath("Ziel");
    QVERIFY(QDir(dir.path()).mkpath("Ziel"));
    QString target = folder + "/Kopie.BMP";

    // The order of these declarations matters, as a failed check returns early: destruction runs
    // backwards, so limits and capabilities are restored first, then the mount goes, and the
    // temporary directory is deleted last.
    Mount mount(folder);
    std::optional<WithoutPermissionOverride> withoutOverride;
    std::optional<FileSizeLimit> sizeLimit;
    switch (situation) {
        case Situation::NewName:
        case Situation::EmptySource:
            break;
        case Situation::TargetExists:
            WriteAll(target, "schon da");
            break;
        case Situation::DanglingLinkAtTarget:
            // The link's destination does not exist, so a plain existence test would call the name
            // free although it is taken.
            QVERIFY(QFile::link(dir.filePath("nirgends"), target));
            break;
        case Situation::TargetIsFolder:
            QVERIFY(QDir(folder).mkdir("Kopie.BMP"));
            break;
        case Situation::FolderMissing:
            // folder changes along with target, so that the later search for temporary files looks
            // where the copy was meant to go.
            folder = dir.filePath("fehlt");
            target = folder + "/Kopie.BMP";
            break;
        case Situation::FolderWithoutWritePermission:
            // Read and execute stay, so the folder can still be listed and entered; only creating
            // a file in it is refused. For root the bits count only once the override is dropped
            // on the next line.
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
            withoutOverride.emplace();
            break;
        case Situation::FolderOnReadOnlyMount:
            QVERIFY(mount.ReadOnly());
            break;
        case Situation::SourceRemoved:
            QVERIFY(QFile::remove(source));
            break;
        case Situation::SourceIsTarget:
            // The temporary-file check has to look in the source's folder here, since that is also
            // the target's.
            folder = dir.filePath("Bilder");
            target = source;
            break;
        case Situation::DiskFull:
            QVERIFY(mount.SizeLimited("64k"));
            break;
        case Situation::FileSizeLimitReached:
            sizeLimit.emplace(16 * 1024);
            break;
    }
    // Taken after the situation is set up, so a refused copy is compared with the prepared file,
    // link or folder, or with nothing.
    const Entry before = EntryAt(target);

    const bool result = CopyFileNoReplace(Std(source), Std(target));
    // Both end before the checks. The size limit holds for the whole process and would also hit a
    // test log written to a file.
    withoutOverride.reset();
    sizeLimit.reset();

    QCOMPARE(result, copied);
    if (copied)
        QCOMPARE(EntryAt(target), (Entry{true, false, sourceBytes}));
    else
        QCOMPARE(EntryAt(target), before);
    QCOMPARE(TemporaryFilesIn(folder), QStringList());
    // For a source that is its own target, this shows that the file was not emptied or cut short.
    if (situation != Situation::SourceRemoved) QCOMPARE(ReadAll(source), sourceBytes);
    // Gives the folder back its write permission so that the temporary directory can remove its
    // contents. The result is not checked, as the folder may be missing or read-only in some rows.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestCopy::copyCommand_data() {
    PIXARO_SKIP_WITHOUT_CORPUS();
    QTest::addColumn<QString>("nameOnDisk");  // empty: the file is gone
    QTest::addColumn<QString>("shownName");   // empty: no picture on show
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QString>("caption");  // empty: no message
    QTest::addColumn<bool>("succeeded");

    QTest::newRow("no picture on show") << "7.BMP"
                                        << "" << Answer::NewName << "Fehler" << false;
    QTest::newRow("dialog cancelled") << "7.BMP"
                                      << "7.BMP" << Answer::Cancel << "" << false;
    QTest::newRow("copied") << "7.BMP"
                            << "7.BMP" << Answer::NewName << "Info" << true;
    // The file is stored as "7.bmp" but shown as "7.BMP"; the copy must still find it, and the
    // message names the path as shown.
    QTest::newRow("copied from a name cased otherwise on disk")
        << "7.bmp"
        << "7.BMP" << Answer::NewName << "Info" << true;
    // A refused copy is captioned "Info" like a successful one; only the text differs.
    QTest::newRow("existing file not replaced")
        << "7.BMP"
        << "7.BMP" << Answer::ExistingFile << "Info" << false;
    QTest::newRow("source gone since shown") << ""
                                             << "7.BMP" << Answer::NewName << "Info" << false;
}

// Runs the whole command with scripted answers, then compares the questions asked, the boxes shown
// and the files left in the target folder.
void TestCopy::copyCommand() {
    QFETCH(QString, nameOnDisk);
    QFETCH(QString, shownName);
    QFETCH(Answer, answer);
    QFETCH(QString, caption);
    QFETCH(bool, succeeded);

    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath("Bilder") && QDir(dir.path()).mkpath("Ziel"));
    const QByteArray pictureBytes = ReadAll(SmallPicture);
    if (!nameOnDisk.isEmpty()) WriteAll(dir.filePath("Bilder/" + nameOnDisk), pictureBytes);
    const std::string currentFile =
        shownName.isEmpty() ? "" : Std(dir.filePath("Bilder/" + shownName));
    const QString target =
        dir.filePath(answer == Answer::ExistingFile ? "Ziel/da.BMP" : "Ziel/neu.BMP");
    // Written for every row, not just the one that picks it, so the check at the end shows that no
    // answer changes an existing file.
    WriteAll(dir.filePath("Ziel/da.BMP"), "schon da");

    AnsweringDialogs dialogs;
    // An empty optional stands for a cancelled dialog. With this function set, the real dialog
    // does not open.
    dialogs.CopyTarget = [&](const CopyDialogSetup&) {
        return answer == Answer::Cancel ? std::nullopt : std::optional(Std(target));
    };
    CopyShownPicture(PictureFileAt(currentFile), dialogs);

    // Without a shown picture the command must report the error and never ask for a target.
    if (shownName.isEmpty()) {
        QCOMPARE(dialogs.CopySetups.size(), 0u);
    } else {
        QCOMPARE(dialogs.CopySetups.size(), 1u);
        QCOMPARE(dialogs.CopySetups.front(), *CopySetupFor(PictureFileAt(currentFile)));
    }
    // The expected boxes are built as a full list, so an extra message fails as much as a missing
    // one. A cancelled dialog expects none.
    std::vector<AnsweringDialogs::Box> expected;
    if (shownName.isEmpty())
        expected.push_back({"Fehler", NoPictureText, MessageIcon::None});
    else if (!caption.isEmpty())
        expected.push_back(
            {caption,
             QString::fromStdString(succeeded ? CopySucceededText(currentFile, Std(target))
                                              : CopyFailedText(currentFile, Std(target))),
             MessageIcon::None});
    QCOMPARE(dialogs.Boxes, expected);
    QCOMPARE(ReadAll(dir.filePath("Ziel/da.BMP")), QByteArray("schon da"));
    // In the row that picks the existing file, this also shows that the copy did not turn to
    // another name.
    QCOMPARE(QFileInfo::exists(dir.filePath("Ziel/neu.BMP")), succeeded);
    if (succeeded) QCOMPARE(ReadAll(target), pictureBytes);
    QCOMPARE(TemporaryFilesIn(dir.filePath("Ziel")), QStringList());
}

void TestCopy::copyDialogIsSetUp() {
    const auto dialog = MakeCopyDialog({"7.GIF", ".GIF", "GIF Bilddatei (*.gif)|*.gif"}, nullptr);
    QCOMPARE(dialog->windowTitle(), "Kopieren nach");
    QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
    // No overwrite question is wanted from the dialog, because the copy itself refuses an existing
    // target and reports it.
    QVERIFY(dialog->testOption(QFileDialog::DontConfirmOverwrite));
    // The widget lookups by name in these tests need Qt's own dialog; a native one has no such
    // child widgets.
    QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
    QCOMPARE(dialog->nameFilters(), QStringList{"GIF Bilddatei (*.gif)"});
    QCOMPARE(dialog->defaultSuffix(), "GIF");
    const auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    QVERIFY(name);
    QCOMPARE(name->text(), "7.GIF");
    QVERIFY(dialog->findChild<PicturePreview*>("CopyPreview"));
}

void TestCopy::copyDialogAcceptsTypedPath_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("existing file, no question") << "da.GIF"
                                                << "da.GIF";
    QTest::newRow("folder not checked") << "fehlt/neu.GIF"
                                        << "fehlt/neu.GIF";
    // "neu" has no extension, so the default suffix GIF makes it "neu.GIF".
    QTest::newRow("default extension added") << "neu"
                                             << "neu.GIF";
}

void TestCopy::copyDialogAcceptsTypedPath() {
    QFETCH(QString, typed);
    QFETCH(QString, chosen);
    QTemporaryDir dir;
    WriteAll(dir.filePath("da.GIF"), "schon da");
    const auto dialog = MakeCopyDialog({"7.GIF", ".GIF", "GIF Bilddatei (*.gif)|*.gif"}, nullptr);
    dialog->setDirectory(dir.path());
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    // A full path is typed, so the outcome does not depend on the dialog's current folder.
    name->setText(dir.filePath(typed));
    QTest::keyClick(name, Qt::Key_Return);
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QCOMPARE(dialog->selectedFiles(), QStringList{dir.filePath(chosen)});
    // Accepting the dialog only picks a path; the existing file must not be touched by it.
    QCOMPARE(ReadAll(dir.filePath("da.GIF")), QByteArray("schon da"));
}

void TestCopy::previewShowsSelectedPicture() {
    PIXARO_SKIP_WITHOUT_CORPUS();
    QTemporaryDir dir;
    QVERIFY(QFile::copy(SmallPicture, dir.filePath("7.BMP")));
    WriteAll(dir.filePath("kaputt.BMP"), "kein Bild");
    // Loads the picture directly first, so a decoding failure is reported with its own message and
    // not as a preview that never appears.
    try {
        Picture().LoadFromFile(PictureFileAt(Std(dir.filePath("7.BMP"))));
    } catch (const std::exception& error) {
        QFAIL(error.what());
    }
    const auto dialog = MakeCopyDialog({"7.BMP", ".BMP", "Bitmap Bild (*.bmp)|*.bmp"}, nullptr);
    auto* preview = dialog->findChild<PicturePreview*>("CopyPreview");
    dialog->setDirectory(dir.path());
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));

    auto* files = dialog->findChild<QListView*>("listView");
    QVERIFY(files);
    ClickFile(*files, "7.BMP");
    QTRY_VERIFY(preview->HasPicture());
    // The picture (127 x 64) fitted across the pane's width; its colours cover most of it.
    const int fittedArea = preview->width() * (preview->width() * 64 / 127);
    // For a pane 200 pixels wide the fitted height is 200 * 64 / 127 = 100, the area 20000, and
    // more than 10000 pixels must be painted. Half leaves room for white parts of the picture.
    QVERIFY(PaintedPixels(*preview) > fittedArea / 2);

    // Selected after a good picture on purpose: the pane must drop the old picture, not merely
    // fail to load the new one.
    ClickFile(*files, "kaputt.BMP");
    QTRY_VERIFY(!preview->HasPicture());
    QCOMPARE(PaintedPixels(*preview), 0);
}

// A camera picture stored on its side shows upright in the copy dialog's pane.
void TestCopy::previewShowsTurnedPhotoUpright() {
    QTemporaryDir dir;
    // Orientation 6 needs a quarter turn to stand upright, so the 128 x 64 stored pixels are shown
    // as 64 x 128.
    const Bytes jpeg = OrientedJpeg(QSize(128, 64), 6);
    WriteAll(dir.filePath("6.JPG"), QByteArray(reinterpret_cast<const char*>(jpeg.data()),
                                               static_cast<qsizetype>(jpeg.size())));
    const auto dialog = MakeCopyDialog({"6.JPG", ".JPG", "JPG Bilddatei (*.jpg)|*.jpg"}, nullptr);
    auto* preview = dialog->findChild<PicturePreview*>("CopyPreview");
    dialog->setDirectory(dir.path());
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    auto* files = dialog->findChild<QListView*>("listView");
    QVERIFY(files);
    ClickFile(*files, "6.JPG");
    QTRY_VERIFY(preview->HasPicture());

    const QImage pane = preview->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Grows from an empty rectangle to the bounding box of everything not white, which gives the
    // picture's place in the pane without knowing how it is centred.
    QRect picture;
    for (int y = 0; y < pane.height(); ++y)
        for (int x = 0; x < pane.width(); ++x)
            if (pane.pixel(x, y) != qRgb(255, 255, 255)) picture |= QRect(x, y, 1, 1);
    // Shown 64 x 128: twice as high as wide, give or take the fit's rounding.
    QVERIFY2(std::abs(picture.height() - 2 * picture.width()) <= 2,
             qPrintable(QStringLiteral("%1 x %2").arg(picture.width()).arg(picture.height())));
    // The size alone would also fit a turn the wrong way; the four corner colours tell the
    // directions apart. They are compared with a tolerance, since JPEG and scaling shift colours
    // slightly.
    const std::array<QRgb, 4> corners = ShownCorners(6);
    for (int corner = 0; corner < 4; ++corner)
        QVERIFY2(NearColour(CornerColour(pane, picture, corner), corners[corner], 40),
                 qPrintable(QStringLiteral("corner %1").arg(corner)));
}

// The real message box as the copy's messages reach it: a lone carriage return breaks the line.
void TestCopy::messageBoxBreaksLines() {
    QString shown;
    // Starts with a value the box must not have, so NoIcon at the end shows that the box was
    // really read.
    QMessageBox::Icon icon = QMessageBox::Critical;
    QTimer answer;
    // ShowMessage blocks in the box's own event loop until it is closed, so a timer started
    // beforehand has to read and close it. Ticks that come before the box is up do nothing, and
    // the next one tries again.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        answer.stop();
        shown = box->text();
        icon = box->icon();
        box->accept();
    });
    answer.start(10);
    ToolkitDialogs().ShowMessage("Info", "eins\rzwei\r\ndrei", MessageIcon::None);
    // The pair "\r\n" must give one line break, not two.
    QCOMPARE(shown, "eins\nzwei\ndrei");
    QCOMPARE(icon, QMessageBox::NoIcon);
}

int main(int argc, char** argv) {
    // Before any thread exists: a mount namespace can only be entered single-threaded.
    const bool mountsAvailable = EnterPrivateMountNamespace();
    // Threads started from here on inherit the namespace entered above, so they see the same
    // mounts as the tests.
    QApplication app(argc, argv);
    TestCopy test(mountsAvailable);
    return QTest::qExec(&test, argc, argv);
}

#include "test_copy.moc"
