// Start-up of the packaged folder's program against the build-tree program on the same content,
// alternating on one X server: the time from starting the process to its main window being
// mapped, which an X client watching the screen sees. Target: folder <= 1.1 x build tree.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include "bench/ui/BenchFolder.h"
#include "bench/ui/MappedWindowClock.h"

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

    MappedWindowClock screen;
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
