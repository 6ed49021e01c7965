// pixaro-check FOLDER: reads a content folder as the viewer started from it would and
// reports what its recipient would meet. Writes nothing into the folder.
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "check/CatalogueCheck.h"
#include "check/ContactSheet.h"
#include "check/Report.h"
#include "check/platform/Console.h"
#include "package/PrivateRuntime.h"

namespace {

constexpr int Clean = 0;
constexpr int Errors = 1;
constexpr int CannotCheck = 2;
// Smaller catalogues are checked before a bar would be worth looking at.
constexpr std::size_t PicturesForProgressBar = 100;

const char* const Usage =
    "usage: pixaro-check [--json] [--sheet FILE.png|FILE.pdf] [--slow SECONDS] FOLDER\n"
    "       pixaro-check --help\n"
    "Checks a catalogue folder (the folder the viewer is started from) and reports what\n"
    "its recipient would meet. A picture counts as slow when loading and drawing it takes\n"
    "more than SECONDS (1 unless given). Exit status: 0 no errors, 1 errors, 2 not checked.\n";

struct Arguments {
    bool help = false;
    bool json = false;
    QString sheet;
    double slowSeconds = 1.0;
    std::string folder;
};

using pixaro::check::Write;

bool Parse(const std::vector<std::string>& line, Arguments& arguments) {
    for (std::size_t i = 1; i < line.size(); ++i) {
        const std::string& argument = line[i];
        if (argument == "--help" || argument == "-h") {
            arguments.help = true;
            return true;
        } else if (argument == "--json") {
            arguments.json = true;
        } else if (argument == "--sheet" && i + 1 < line.size()) {
            arguments.sheet = QString::fromStdString(line[++i]);
            if (!pixaro::check::IsSheetName(arguments.sheet)) {
                Write(stderr,
                      "pixaro-check: the sheet's name must end in .png or .pdf: " + line[i] + "\n");
                return false;
            }
        } else if (argument == "--slow" && i + 1 < line.size()) {
            char* end = nullptr;
            arguments.slowSeconds = std::strtod(line[++i].c_str(), &end);
            if (*end != '\0' || !(arguments.slowSeconds >= 0)) return false;
        } else if (argument.rfind("--", 0) == 0 || !arguments.folder.empty()) {
            return false;
        } else {
            arguments.folder = argument;
        }
    }
    return !arguments.folder.empty();
}

void ShowProgress(std::size_t done, std::size_t total) {
    constexpr int Width = 40;
    static int shown = -1;
    const int filled = static_cast<int>(done * Width / std::max<std::size_t>(total, 1));
    if (filled == shown && done != total) return;
    shown = filled;
    std::fprintf(stderr, "\r[%s%s] %zu / %zu", std::string(filled, '#').c_str(),
                 std::string(Width - filled, ' ').c_str(), done, total);
    if (done == total) std::fputs("\n", stderr);
    std::fflush(stderr);
}

}  // namespace

int main(int argc, char* argv[]) {
    // Pictures are drawn off screen: no display is needed, none is opened.
    qputenv("QT_QPA_PLATFORM", pixaro::check::DrawingPlatform);
    const QString runtime = pixaro::UsePrivateRuntime();
    QGuiApplication application(argc, argv);
    // The same fonts as the viewer's, for the text in metafiles.
    pixaro::AddPrivateFonts(runtime);
    Arguments arguments;
    if (!Parse(pixaro::check::CommandLine(argc, argv), arguments)) {
        Write(stderr, Usage);
        return CannotCheck;
    }
    if (arguments.help) {
        Write(stdout, Usage);
        return Clean;
    }
    pixaro::check::Options options;
    options.slowSeconds = arguments.slowSeconds;
    if (!arguments.sheet.isEmpty()) options.cells = true;
    if (pixaro::check::ErrorsGoToTerminal())
        options.progress = [](std::size_t done, std::size_t total) {
            if (total >= PicturesForProgressBar) ShowProgress(done, total);
        };
    pixaro::check::Report report;
    try {
        report = pixaro::check::CheckFolder(arguments.folder, options);
    } catch (const std::exception& error) {
        Write(stderr, "pixaro-check: " + std::string(error.what()) + "\n");
        return CannotCheck;
    }
    if (!arguments.sheet.isEmpty()) {
        if (const QString failure = pixaro::check::WriteSheet(report, arguments.sheet);
            !failure.isEmpty()) {
            Write(stderr, "pixaro-check: " + failure.toStdString() + "\n");
            return CannotCheck;
        }
    }
    const std::string output = arguments.json ? pixaro::check::ReportJson(report).toStdString()
                                              : pixaro::check::ReportText(report);
    // A report cut short by a full disk is no report: said so, and not checked.
    if (!Write(stdout, output)) {
        Write(stderr, "pixaro-check: cannot write the report\n");
        return CannotCheck;
    }
    return report.HasError() ? Errors : Clean;
}
