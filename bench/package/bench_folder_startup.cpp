// Start-up of the packaged folder's program against the build-tree program on the same content,
// alternating on one X server: the time from starting the process to its main window being
// mapped, which an X client watching the screen sees. Target: folder <= 1.1 x build tree.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include "bench/ui/BenchFolder.h"

using namespace pixaro::bench;

namespace {

// A content folder of `count` numbered pictures.
bool MakeContent(const QString& folder, int count) {
    if (!QDir().mkpath(folder + "/Bilder")) return false;
    for (int number = 1; number <= count; ++number)
        if (!Scene(320, 240, number)
                 .save(QStringLiteral("%1/Bilder/%2.BMP").arg(folder).arg(number)))
            return false;
    return true;
}

class Screen {
  public:
    bool Start() {
        server_.start("Xvfb",
                      {"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
        if (!server_.waitForReadyRead(20000)) return false;
        display_ = ":" + QString::fromLatin1(server_.readLine()).trimmed();
        // Every window mapped on the screen is reported as it happens.
        watcher_.setProcessEnvironment(Environment());
        watcher_.start("xev", {"-root", "-event", "substructure"});
        return watcher_.waitForStarted() && Settle();
    }

    ~Screen() {
        for (QProcess* process : {&watcher_, &server_}) {
            process->kill();
            process->waitForFinished(5000);
        }
    }

    // Milliseconds from starting `program` to its window being mapped; negative when it fails.
    double StartUp(const QString& program) {
        QProcess started;
        started.setProcessEnvironment(Environment());
        started.setWorkingDirectory(QDir::tempPath());
        watcher_.readAll();
        QElapsedTimer clock;
        clock.start();
        started.start(program, {});
        double mapped = -1;
        while (mapped < 0 && clock.elapsed() < 20000 && watcher_.waitForReadyRead(20000)) {
            while (watcher_.canReadLine())
                if (watcher_.readLine().startsWith("MapNotify event"))
                    mapped = static_cast<double>(clock.nsecsElapsed());
        }
        started.kill();
        started.waitForFinished(5000);
        Settle();
        return mapped / 1e6;
    }

  private:
    QProcessEnvironment Environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display_);
        env.insert("QT_QPA_PLATFORM", "xcb");
        return env;
    }

    // Waits until the watcher has been quiet for a while, so that one round's events (the end
    // of the last program) never count for the next.
    bool Settle() {
        while (watcher_.waitForReadyRead(300)) watcher_.readAll();
        return watcher_.state() == QProcess::Running;
    }

    QProcess server_;
    QProcess watcher_;
    QString display_;
};

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    QTemporaryDir work;
    const QString content = work.filePath("content");
    const QString buildTree = work.filePath("build-tree");
    const QString folder = work.filePath("folder");
    if (!MakeContent(content, 40) || !MakeContent(buildTree, 40)) return 2;
    if (!QFile::copy(PIXARO_EXECUTABLE, buildTree + "/pixaro") ||
        !QFile::setPermissions(buildTree + "/pixaro", QFile::ReadOwner | QFile::ExeOwner))
        return 2;
    if (QProcess::execute("bash", {PIXARO_SOURCE_DIR "/package/make_folder.sh", PIXARO_EXECUTABLE,
                                   folder, content}) != 0)
        return 2;

    Screen screen;
    if (!screen.Start()) {
        std::printf("no X server (Xvfb) or xev\n");
        return 2;
    }
    std::vector<double> folderTimes;
    std::vector<double> buildTreeTimes;
    for (int round = 0; round < 12; ++round) {
        const double fromFolder = screen.StartUp(folder + "/pixaro");
        const double fromBuildTree = screen.StartUp(buildTree + "/pixaro");
        if (fromFolder < 0 || fromBuildTree < 0) {
            std::printf("a program did not show its window\n");
            return 2;
        }
        if (round < 2) continue;  // the first rounds fill the page cache
        folderTimes.push_back(fromFolder);
        buildTreeTimes.push_back(fromBuildTree);
    }
    const double fromFolder = Median(folderTimes);
    const double fromBuildTree = Median(buildTreeTimes);
    return Report("start-up of the packaged folder", fromFolder, "build-tree program",
                  fromBuildTree, 1.1 * fromBuildTree, "<= 1.1 x build-tree program");
}
