#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

#include <QDirIterator>
#include <QPainter>
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "../e2e/ProgramOnX.h"
#include "Weston.h"
#include "harness/FolderListing.h"

using pixaro::test::FolderListing;
using pixaro::test::ProgramOnX;
using pixaro::test::Weston;

// The catalogue folder made by package/make_folder.sh, started in bare Debian roots as a
// recipient starts it: from "/", from a read-only medium under a path with a space and an
// umlaut, and through a symbolic link. The roots hold a minimal system, an X server and, in one
// of them, the system's own Qt 6; the screenshots are taken from here.
namespace {

const QString Bookworm = QStringLiteral("bookworm");
const QString Trixie = QStringLiteral("trixie");
// What every Wayland desktop has for its clients, and the folder leaves to the system: the
// Wayland client libraries (GTK 3 links them too) and Mesa's EGL driver, without which Qt's
// Wayland client draws no window frames.
const QStringList WaylandDesktop{"libwayland-client0", "libwayland-cursor0", "libwayland-egl1",
                                 "libegl-mesa0"};

QString RootPath(const QString& suite) { return QStringLiteral(PIXARO_ROOTS_DIR "/") + suite; }

// Runs a command to its end and gives its standard output; fails the test when it fails.
QByteArray Output(const QString& program, const QStringList& arguments, int seconds = 60) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(seconds * 1000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        qWarning("%s %s: %s", qPrintable(program), qPrintable(arguments.join(' ')),
                 process.readAllStandardError().constData());
        return "<failed>";
    }
    return process.readAllStandardOutput();
}

// Mounts that go when the test is done with them, last first. The whole test runs in a mount
// namespace of its own, so that nothing stays mounted even when it is killed.
class Mounts {
  public:
    ~Mounts() {
        for (auto point = points_.rbegin(); point != points_.rend(); ++point)
            umount2(point->constData(), MNT_DETACH);
    }

    bool Mount(const char* source, const QString& target, const char* type, unsigned long flags) {
        const QByteArray path = target.toUtf8();
        if (mount(source, path.constData(), type, flags, nullptr) != 0) {
            qWarning("mounting %s: %s", path.constData(), strerror(errno));
            return false;
        }
        points_.push_back(path);
        return true;
    }

    bool ReadOnlyBind(const QString& source, const QString& target) {
        return Mount(source.toUtf8().constData(), target, nullptr, MS_BIND) &&
               mount(nullptr, target.toUtf8().constData(), nullptr,
                     MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

  private:
    std::vector<QByteArray> points_;
};

// The pure white pixels of a picture, cut to their bounding box.
QImage WhiteText(const QImage& picture) {
    QImage mask(picture.size(), QImage::Format_Mono);
    mask.fill(0);
    QRect box;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixelColor(x, y) == QColor(Qt::white)) {
                mask.setPixel(x, y, 1);
                box |= QRect(x, y, 1, 1);
            }
    return mask.copy(box);
}

// How much two masks agree: the pixels set in both against those set in either.
double Likeness(const QImage& a, const QImage& b) {
    int both = 0;
    int either = 0;
    for (int y = 0; y < std::max(a.height(), b.height()); ++y)
        for (int x = 0; x < std::max(a.width(), b.width()); ++x) {
            const bool inA = a.valid(x, y) && a.pixelIndex(x, y) == 1;
            const bool inB = b.valid(x, y) && b.pixelIndex(x, y) == 1;
            both += inA && inB;
            either += inA || inB;
        }
    return either == 0 ? 0 : static_cast<double>(both) / either;
}

// The label-button "Info" (65 x 33, "Arial" bold 24 px, white) drawn here with the font the
// folder carries for it.
QImage ReferenceInfoLabel() {
    QImage label(65, 33, QImage::Format_RGB32);
    label.fill(Qt::black);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(24);
    font.setBold(true);
    QPainter painter(&label);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(label.rect(), Qt::AlignCenter, QStringLiteral("Info"));
    return label;
}

// The Qt libraries and plugins a running program has mapped.
QStringList QtFilesMapped(qint64 processId) {
    QFile maps(QStringLiteral("/proc/%1/maps").arg(processId));
    if (!maps.open(QIODevice::ReadOnly)) return {"<unreadable>"};
    QStringList mapped;
    for (const QString& line : QString::fromUtf8(maps.readAll()).split('\n')) {
        const qsizetype path = line.indexOf(" /");
        if (path < 0) continue;
        const QString file = line.mid(path + 1);
        if (file.contains("Qt6") || file.contains("qt6") || file.contains("/plugins/"))
            mapped << file;
    }
    mapped.removeDuplicates();
    return mapped;
}

// Picture 1 (200 x 100, red) as the preview shows it: 338 x 169 from y 143 of the preview's box.
const QRect PictureOneInClient(276, 11 + 143, 338, 169);

// The client area of the window that shows picture 1: found by the picture's pure red, which
// must fill its place whole; null while no such window is on screen.
QRect ClientAreaShowingPictureOne(const QImage& screen) {
    QRect red;
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x)
            if (screen.pixel(x, y) == qRgb(255, 0, 0)) red |= QRect(x, y, 1, 1);
    if (red.size() != PictureOneInClient.size()) return {};
    for (int y = red.top(); y <= red.bottom(); ++y)
        for (int x = red.left(); x <= red.right(); ++x)
            if (screen.pixel(x, y) != qRgb(255, 0, 0)) return {};
    return QRect(red.topLeft() - PictureOneInClient.topLeft(), QSize(640, 480));
}

// What is drawn around `client` on `screen`, as far as the desktop's background: measured
// from the middle of each side outwards, and null unless it is drawn all round (no background
// along its sides, less their rounded corners) with only the background just outside it.
QRect FrameAround(const QImage& screen, QRect client, QRgb background) {
    const auto isBackground = [&](int x, int y) {
        return !screen.valid(x, y) || screen.pixel(x, y) == background;
    };
    const QPoint middle = client.center();
    QRect frame = client;
    while (!isBackground(frame.left() - 1, middle.y())) frame.setLeft(frame.left() - 1);
    while (!isBackground(frame.right() + 1, middle.y())) frame.setRight(frame.right() + 1);
    while (!isBackground(middle.x(), frame.top() - 1)) frame.setTop(frame.top() - 1);
    while (!isBackground(middle.x(), frame.bottom() + 1)) frame.setBottom(frame.bottom() + 1);
    auto ring = [&](QRect box, bool backgroundAll) {
        for (int x = box.left(); x <= box.right(); ++x)
            if (isBackground(x, box.top()) != backgroundAll ||
                isBackground(x, box.bottom()) != backgroundAll)
                return false;
        for (int y = box.top(); y <= box.bottom(); ++y)
            if (isBackground(box.left(), y) != backgroundAll ||
                isBackground(box.right(), y) != backgroundAll)
                return false;
        return true;
    };
    const QRect outside = frame.adjusted(-1, -1, 1, 1);
    const QRect sides(frame.left(), client.top(), frame.width(), frame.bottom() - client.top() + 1);
    const QRect top(frame.left() + 8, frame.top(), frame.width() - 16, client.top() - frame.top());
    if (!screen.rect().contains(outside) || !ring(outside, true) || !ring(sides, false) ||
        (top.height() > 0 && !ring(top.adjusted(0, 0, 0, -1), false)))
        return {};
    return frame;
}

// The mean difference per channel, in levels, between the preview box (338 x 456 from 276, 11)
// of the window whose client area starts at `window` on `screen` and that of `drawing`, a
// drawing of the whole window.
double PreviewDifference(const QImage& screen, QPoint window, const QImage& drawing) {
    const QRect box(276, 11, 338, 456);
    if (!screen.rect().contains(box.translated(window)) || !drawing.rect().contains(box))
        return 255;
    qint64 sum = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QRgb a = screen.pixel(window + QPoint(x, y));
            const QRgb b = drawing.pixel(x, y);
            sum += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                   std::abs(qBlue(a) - qBlue(b));
        }
    return static_cast<double>(sum) / (3.0 * box.width() * box.height());
}

}  // namespace

class FolderInRootTest : public QObject {
    Q_OBJECT

  private:
    QTemporaryDir work_;
    QString folder_;  // the folder as made here, or the ready one given
    bool ready_ = false;

    // The program's own drawing of its window showing picture n of the folder's content.
    QImage Drawing(int n) {
        const QString file = work_.filePath(QStringLiteral("drawing-%1.png").arg(n));
        if (Output(PIXARO_PROGRAM_DRAWING, {folder_, QString::number(n), file}) == "<failed>")
            return {};
        return QImage(file).convertToFormat(QImage::Format_RGB32);
    }

    // The root as a session sees it: /proc, /dev, an empty /tmp with a home and a private
    // runtime folder, and the folder at `placeHere` (its path as seen from here) on /media.
    bool EnterRoot(Mounts& mounts, const QString& root, const QString& placeHere, bool readOnly) {
        return mounts.Mount("proc", root + "/proc", "proc", 0) &&
               mounts.Mount("/dev", root + "/dev", nullptr, MS_BIND | MS_REC) &&
               mounts.Mount("tmpfs", root + "/tmp", "tmpfs", 0) &&
               mounts.Mount("tmpfs", root + "/media", "tmpfs", 0) && QDir().mkpath(placeHere) &&
               QDir().mkpath(root + "/tmp/home") && QDir().mkpath(root + "/tmp/run") &&
               QFile::setPermissions(root + "/tmp/run",
                                     QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) &&
               (readOnly ? mounts.ReadOnlyBind(folder_, placeHere)
                         : mounts.Mount(folder_.toUtf8().constData(), placeHere, nullptr, MS_BIND));
    }

  private slots:
    void initTestCase() {
        if (geteuid() != 0) QSKIP("making a root file system and entering it need root");
        for (const char* tool : {"debootstrap", "patchelf", "chroot", "qtpaths6"})
            if (QStandardPaths::findExecutable(tool).isEmpty())
                QSKIP(qPrintable(QStringLiteral("%1 is not installed").arg(tool)));
        const QString missing = ProgramOnX::MissingTool();
        if (!missing.isEmpty()) QSKIP(qPrintable(missing + " is not installed"));
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr))
            QSKIP("no mount namespace of our own may be made here");

        QVERIFY(work_.isValid());
        // PIXARO_PACKAGE_FOLDER names a ready folder with content of its own (the medium's),
        // run instead of one made here.
        folder_ = qEnvironmentVariable("PIXARO_PACKAGE_FOLDER");
        ready_ = !folder_.isEmpty();
        if (!ready_) {
            // A content folder with picture 1, and a program of its own the folder must not take.
            const QString content = work_.filePath("content");
            QVERIFY(QDir().mkpath(content + "/Bilder"));
            QImage picture(200, 100, QImage::Format_RGB32);
            picture.fill(Qt::red);
            QVERIFY(picture.save(content + "/Bilder/1.BMP", "BMP"));
            QFile stray(content + "/pixaro");
            QVERIFY(stray.open(QIODevice::WriteOnly) && stray.write("not the program") > 0);
            stray.close();

            folder_ = work_.filePath("Katalog");
            QVERIFY(Output("bash",
                           {PIXARO_SOURCE_DIR "/package/make_folder.sh", PIXARO_EXECUTABLE, folder_,
                            content},
                           300) != "<failed>");
            QCOMPARE(
                QDir(folder_).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                QStringList({"Bilder", "pixaro", "pixaro-runtime"}));
        }
        QVERIFY2(QFileInfo(folder_ + "/pixaro").isExecutable(), qPrintable(folder_));
        QVERIFY(QFileInfo(folder_ + "/pixaro").size() > 100000);

        // Both roots at once: their making mostly waits for the archive and for dpkg.
        const std::pair<QString, QStringList> roots[] = {
            {Bookworm, QStringList{"xvfb", "fontconfig"} + WaylandDesktop},
            {Trixie, QStringList{"xvfb", "libqt6widgets6", "qt6-qpa-plugins"} + WaylandDesktop}};
        std::vector<std::unique_ptr<QProcess>> making;
        for (const auto& [suite, packages] : roots) {
            making.push_back(std::make_unique<QProcess>());
            making.back()->setProcessChannelMode(QProcess::ForwardedChannels);
            making.back()->start("bash",
                                 QStringList{PIXARO_SOURCE_DIR "/tests/package/make_root.sh",
                                             RootPath(suite), suite} +
                                     packages);
        }
        for (const auto& process : making)
            QVERIFY2(process->waitForFinished(1500 * 1000) &&
                         process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0,
                     "a bare root could not be made");
        // Without the system's Qt in the second root the test of it would prove nothing.
        QVERIFY(QFileInfo::exists(RootPath(Trixie) + "/usr/lib/x86_64-linux-gnu/libQt6Core.so.6"));
        QVERIFY(QFileInfo::exists(RootPath(Trixie) +
                                  "/usr/lib/x86_64-linux-gnu/qt6/plugins/platforms/libqxcb.so"));
    }

    // Each row: the root, where the folder appears in it, whether read-only, and the path the
    // program is started by (from "/", the working directory chroot gives).
    void startsInBareRoot_data() {
        QTest::addColumn<QString>("suite");
        QTest::addColumn<QString>("place");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QString>("start");
        QTest::newRow("Debian 12")
            << Bookworm << "/media/katalog" << false << "/media/katalog/pixaro";
        QTest::newRow("Debian 13 with its own Qt 6")
            << Trixie << "/media/katalog" << false << "/media/katalog/pixaro";
        QTest::newRow("read-only, a space and an umlaut")
            << Bookworm << "/media/USB Stick/Katalog für Kunden" << true
            << "/media/USB Stick/Katalog für Kunden/pixaro";
        QTest::newRow("through a symbolic link")
            << Bookworm << "/media/USB Stick/Katalog für Kunden" << true
            << "/tmp/Verknüpfung/katalog";
    }

    void startsInBareRoot() {
        QFETCH(QString, suite);
        QFETCH(QString, place);
        QFETCH(bool, readOnly);
        QFETCH(QString, start);
        const QString root = RootPath(suite);
        const QString placeHere = root + place;  // the folder's path as seen from here

        Mounts mounts;
        QVERIFY(EnterRoot(mounts, root, placeHere, readOnly));
        if (start != place + "/pixaro") {
            QVERIFY(QDir().mkpath(QFileInfo(root + start).path()));
            QVERIFY(QFile::link(place + "/pixaro", root + start));
        }

        // Every library of the program and of its runtime is found in the root, Qt's own in
        // the folder.
        QStringList binaries{place + "/pixaro"};
        QDirIterator it(placeHere + "/pixaro-runtime", {"*.so", "*.so.*"}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) binaries << it.next().mid(root.size());
        QVERIFY(binaries.size() > 20);
        const QString ldd =
            QString::fromUtf8(Output("chroot", QStringList{root, "ldd"} + binaries));
        QVERIFY2(!ldd.contains("not found") && !ldd.contains("<failed>"), qPrintable(ldd));
        for (const QString& line : ldd.split('\n')) {
            const QString found = QDir::cleanPath(line.section("=> ", 1).section(" (", 0, 0));
            if (line.contains("libQt6") && line.contains("=>"))
                QVERIFY2(found.startsWith(place + "/pixaro-runtime/lib/"), qPrintable(line));
        }

        const QStringList folderBefore = FolderListing(placeHere);
        const QStringList tmpBefore = FolderListing(root + "/tmp");
        QFile mark(work_.filePath("started"));
        QVERIFY(mark.open(QIODevice::WriteOnly));
        mark.close();

        ProgramOnX program;
        program.StartServer({"chroot", root});
        if (QTest::currentTestFailed()) return;
        QProcessEnvironment environment;  // what a session gives, no more
        environment.insert("PATH", "/usr/bin:/bin");
        environment.insert("HOME", "/tmp/home");
        environment.insert("XDG_RUNTIME_DIR", "/tmp/run");
        environment.insert("LANG", "C.UTF-8");
        environment.insert("DISPLAY", program.Display());
        if (suite == Trixie) {  // a session that even points at the system's Qt
            environment.insert("LD_LIBRARY_PATH", "/usr/lib/x86_64-linux-gnu");
            environment.insert("QT_PLUGIN_PATH", "/usr/lib/x86_64-linux-gnu/qt6/plugins");
        }
        program.StartProgram({"chroot", root, start}, environment, "/");
        if (QTest::currentTestFailed()) return;

        if (ready_) {
            // Picture 1 of its content and, after ">", picture 2, as the program draws them.
            for (int picture : {1, 2}) {
                if (picture == 2)
                    program.Run("xdotool", program.MoveTo({150, 264}) + QStringList{"click", "1"});
                const QImage drawing = Drawing(picture);
                QVERIFY(!drawing.isNull());
                double difference = 255;
                QTRY_VERIFY2_WITH_TIMEOUT(
                    (difference = PreviewDifference(program.Screen(), program.Window, drawing)) <=
                        3,
                    qPrintable(
                        QStringLiteral("picture %1: %2 levels off").arg(picture).arg(difference)),
                    20000);
            }
        } else {
            // Picture 1 (200 x 100) is drawn at the preview's width: 338 x 169 from y 143.
            QTRY_VERIFY_WITH_TIMEOUT(program.PreviewShows(QRect(0, 143, 338, 169), Qt::red), 10000);
        }

        // The window's texts are drawn, in the folder's fonts where the root has none: "Info"
        // looks as Liberation Sans Bold draws it here (0.45 and more, as hinting differs between
        // systems), not as empty boxes (0.04), another family (0.14) or the regular face (0.09).
        const double likeness = Likeness(
            WhiteText(program.Screen().copy(QRect(program.Window + QPoint(8, 296), QSize(65, 33)))),
            WhiteText(ReferenceInfoLabel()));
        QVERIFY2(likeness > 0.3, qPrintable(QString::number(likeness)));

        // No Qt library or plugin from outside the folder is mapped; the folder's are.
        const QStringList qtMapped = QtFilesMapped(program.ProgramId());
        for (const QString& file : qtMapped)
            QVERIFY2(file.startsWith(placeHere + "/pixaro-runtime/"), qPrintable(file));
        QVERIFY(qtMapped.contains(placeHere + "/pixaro-runtime/lib/libQt6Core.so.6"));
        QVERIFY(qtMapped.contains(placeHere + "/pixaro-runtime/plugins/platforms/libqxcb.so"));
        program.Stop();

        // Nothing was written: not into the folder, the home folder, /tmp, nor the root's own
        // files (the X server's compiled keymaps aside).
        QCOMPARE(FolderListing(placeHere), folderBefore);
        QStringList tmpAfter = FolderListing(root + "/tmp");
        tmpAfter.removeIf([&](const QString& entry) { return entry.contains("/tmp/.X"); });
        QVERIFY2(tmpAfter == tmpBefore, qPrintable(tmpAfter.join('\n')));
        const QString changed = QString::fromUtf8(Output(
            "find", {root, "-xdev", "-newer", mark.fileName(), "!", "-path", root + "/var/lib/xkb*",
                     "!", "-path", root + "/tmp", "!", "-path", root + "/media"}));
        QVERIFY2(changed.isEmpty(), qPrintable(changed));
    }

    // On a Wayland desktop whose compositor draws no frames (weston, as GNOME) the main window
    // is framed by Qt's own decorations, which need the folder's buffer integration: a title
    // bar 30 pixels high and borders of 3 around the 640 x 480 client area, 646 x 513 in all.
    void framedOnWayland() {
        const QString missing = Weston::MissingTool();
        if (!missing.isEmpty()) QSKIP(qPrintable(missing + " is not installed"));
        const QString root = RootPath(Bookworm);
        const QString place = QStringLiteral("/media/katalog");
        Mounts mounts;
        QVERIFY(EnterRoot(mounts, root, root + place, false));
        Weston weston(root + "/tmp/run");
        weston.Start();
        if (QTest::currentTestFailed()) return;

        QProcess program;
        QProcessEnvironment environment;  // what a Wayland session gives, no more
        environment.insert("PATH", "/usr/bin:/bin");
        environment.insert("HOME", "/tmp/home");
        environment.insert("XDG_RUNTIME_DIR", "/tmp/run");
        environment.insert("XDG_SESSION_TYPE", "wayland");
        environment.insert("WAYLAND_DISPLAY", weston.Socket);
        environment.insert("LANG", "C.UTF-8");
        program.setProcessEnvironment(environment);
        program.setWorkingDirectory("/");
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start("chroot", {root, place + "/pixaro"});
        QVERIFY(program.waitForStarted());

        QImage screen;
        QRect client;
        QTRY_VERIFY2_WITH_TIMEOUT(
            program.state() != QProcess::Running ||
                !(client = ClientAreaShowingPictureOne(screen = weston.Screen())).isNull(),
            qPrintable(weston.Output()), 20000);
        const QString output = QString::fromLocal8Bit(program.readAll());
        QVERIFY2(program.state() == QProcess::Running, qPrintable(output));
        struct ReportOnFailure {
            const QImage& screen;
            const QString& output;
            ~ReportOnFailure() {
                if (!QTest::currentTestFailed()) return;
                screen.save(QDir::current().filePath("wayland-last-screen.png"));
                qWarning("program output: %s", qPrintable(output));
            }
        } report{screen, output};
        // The desktop's background may come on screen after the window.
        QTRY_COMPARE_WITH_TIMEOUT(FrameAround(screen = weston.Screen(), client, Weston::Background),
                                  client.marginsAdded({3, 30, 3, 3}), 5000);

        const QStringList qtMapped = QtFilesMapped(program.processId());
        for (const QString& file : qtMapped)
            QVERIFY2(file.startsWith(root + place + "/pixaro-runtime/"), qPrintable(file));
        for (const char* plugin :
             {"platforms/libqwayland-generic.so",
              "wayland-graphics-integration-client/libqt-plugin-wayland-egl.so",
              "wayland-decoration-client/libbradient.so"})
            QVERIFY2(qtMapped.contains(root + place + "/pixaro-runtime/plugins/" + plugin), plugin);
        program.terminate();
        QVERIFY(program.waitForFinished(5000));
    }
};

QTEST_MAIN(FolderInRootTest)
#include "test_folder_in_root.moc"
