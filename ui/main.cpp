#include <QApplication>

#include "assets/Assets.h"
#include "package/PrivateRuntime.h"
#include "ui/Fonts.h"
#include "ui/Translations.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"

// Reads no arguments and no settings: the program's own folder is its whole configuration.
int main(int argc, char* argv[]) {
    const QString runtime = pixaro::UsePrivateRuntime();
    QApplication application(argc, argv);
    pixaro::AddPrivateFonts(runtime);
    pixaro::InstallFontSubstitutions();
    pixaro::InstallGermanTranslations(runtime.isEmpty() ? pixaro::ToolkitTranslationsFolder()
                                                        : runtime + "/translations");
    QApplication::setWindowIcon(pixaro::ProgramIcon());
    pixaro::TForm1 form1;
    pixaro::TForm2 form2;
    form1.ShowMainWindow();
    return QApplication::exec();
}
