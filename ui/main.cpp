#include <QApplication>

#include "assets/Assets.h"
#include "package/PrivateRuntime.h"
#include "session/StartUpPictures.h"
#include "ui/Fonts.h"
#include "ui/MainWindow.h"
#include "ui/ProcessHeap.h"
#include "ui/SharedIconsStyle.h"
#include "ui/SplashWindow.h"
#include "ui/Translations.h"

// Reads no arguments and no settings: the program's own folder is its whole configuration.
int main(int argc, char* argv[]) {
    pixaro::ShareOneHeapAmongThreads();
    const QString runtime = pixaro::UsePrivateRuntime();
    QApplication application(argc, argv);
    // The first pictures are drawn while the window is built.
    pixaro::StartUpPictures startUpPictures(pixaro::ProgramFolder());
    pixaro::UseSharedIcons();
    pixaro::AddPrivateFonts(runtime);
    pixaro::InstallFontSubstitutions();
    pixaro::InstallGermanTranslations(runtime.isEmpty() ? pixaro::ToolkitTranslationsFolder()
                                                        : runtime + "/translations");
    QApplication::setWindowIcon(pixaro::ProgramIcon());
    // The main window first, so that it is the application's first window.
    pixaro::MainWindow mainWindow(pixaro::ProgramFolder(), &startUpPictures);
    pixaro::SplashWindow splashWindow;
    mainWindow.UseSplashWindow(splashWindow);
    mainWindow.ShowMainWindow();
    return QApplication::exec();
}
