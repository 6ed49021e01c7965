// pixaro-web-export CONTENT OUT: writes the web page of a content folder as the new folder OUT.
#include <QGuiApplication>
#include <cstdio>
#include <exception>
#include <string>

#include "web/export/WebFolder.h"

namespace {

constexpr int Done = 0;
constexpr int Failed = 1;
constexpr int Usage = 2;

const char* const UsageText =
    "usage: pixaro-web-export CONTENT OUT\n"
    "Writes the catalogue in the folder CONTENT as a web page in the new folder OUT: open\n"
    "OUT/index.html in a browser, or put OUT on a web host. OUT must not exist yet.\n";

}  // namespace

int main(int argc, char* argv[]) {
    // Pictures are drawn off screen: no display is needed, none is opened.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    if (argc == 2 && std::string(argv[1]) == "--help") {
        std::fputs(UsageText, stdout);
        return Done;
    }
    if (argc != 3) {
        std::fputs(UsageText, stderr);
        return Usage;
    }
    try {
        pixaro::web::ExportWebFolder(argv[1], argv[2], {});
    } catch (const std::exception& error) {
        std::fprintf(stderr, "pixaro-web-export: %s\n", error.what());
        return Failed;
    }
    return Done;
}
