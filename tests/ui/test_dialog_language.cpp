// The toolkit's own dialogs in German on an English desktop, and where the copy dialog opens.
#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "output/CopyPicture.h"
#include "ui/ToolkitDialogs.h"
#include "ui/Translations.h"

using namespace pixaro;

namespace {

// Every text a person reads on the dialog's labels and buttons, mnemonics taken out.
QStringList Texts(const QWidget& dialog) {
    // The search takes in children at every depth, hidden ones too, so a text counts even if its
    // widget is not on screen.
    QStringList texts;
    for (const QLabel* label : dialog.findChildren<QLabel*>()) texts << label->text();
    for (const QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
        texts << button->text();
    // A button text such as "&Save" becomes "Save", so the expected lists can hold plain words.
    texts.replaceInStrings(QStringLiteral("&"), QString());
    return texts;
}

const CopyDialogSetup Setup{"7.GIF", ".GIF", "GIF Bilddatei (*.gif)|*.gif"};

// Answers the copy dialog once it is up, as a person would: types `path` and saves, or
// cancels when it is empty.
void AnswerCopyDialog(const QString& path) {
    // The zero timer fires only when an event loop runs, which here is the dialog's own modal
    // loop. Call this before the blocking call that opens the dialog; afterwards would be too
    // late.
    QTimer::singleShot(0, [path] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        if (path.isEmpty()) return dialog->reject();
        dialog->selectFile(path);
        // QFileDialog::accept is protected, so the slot is invoked by name.
        QMetaObject::invokeMethod(dialog, "accept");
    });
}

}  // namespace

class DialogLanguageTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        // The system locale must not be German, or German texts would not prove that the installed
        // translations supplied them.
        QCOMPARE(QLocale::system().language(), QLocale::C);
        // Runs before the first dialog is made, since widgets usually fetch their translated texts
        // while they are built.
        QVERIFY(InstallGermanTranslations(ToolkitTranslationsFolder()));
    }

    void dialogsSpeakGerman_data() {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QStringList>("german");
        QTest::addColumn<QStringList>("english");
        QTest::newRow("copy") << "copy"
                              << QStringList{"Suchen in:", "Dateiname:", "Dateien des Typs:",
                                             "Speichern", "Abbrechen"}
                              << QStringList{"Look in:", "File name:", "Files of type:", "Save",
                                             "Cancel"};
        QTest::newRow("print") << "print"
                               << QStringList{"Standort:", "Typ:", "Eigenschaften", "Drucken",
                                              "Abbrechen"}
                               << QStringList{"Location:", "Type:", "Properties", "Print",
                                              "Cancel"};
    }

    // Runs once per data row. Entries are compared whole, so "Typ:" is not satisfied by "Dateien
    // des Typs:".
    void dialogsSpeakGerman() {
        QFETCH(QString, dialog);
        QFETCH(QStringList, german);
        QFETCH(QStringList, english);
        QPrinter printer;
        // Both branches are converted to the same pointer type, as the conditional operator needs.
        // The printer is declared first and so outlives the print dialog that uses it.
        const std::unique_ptr<QDialog> shown =
            dialog == "copy" ? std::unique_ptr<QDialog>(MakeCopyDialog(Setup, nullptr))
                             : std::unique_ptr<QDialog>(MakePrintDialog(printer, nullptr));
        // Shown without exec(), so the test goes on at once and needs no one to close the dialog.
        shown->show();
        const QStringList texts = Texts(*shown);
        for (const QString& text : german)
            QVERIFY2(texts.contains(text), qPrintable(texts.join('|')));
        for (const QString& text : english) QVERIFY2(!texts.contains(text), qPrintable(text));
    }

    // The pictures folder the first time (home while there is none), then the last chosen.
    void copyDialogFolders() {
        QTemporaryDir home;
        qputenv("HOME", home.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", home.filePath("config").toLocal8Bit());
        // The temporary home is still empty here, so the folder falls back to home itself.
        QCOMPARE(QString::fromStdString(ToolkitDialogs().CopyFolder()), home.path());
        QVERIFY(QDir(home.path()).mkpath("Pictures"));
        ToolkitDialogs dialogs;
        QCOMPARE(QString::fromStdString(dialogs.CopyFolder()), home.filePath("Pictures"));

        QVERIFY(QDir(home.path()).mkpath("Ablage"));
        const QString chosen = home.filePath("Ablage/7.GIF");
        // Queued first, because AskCopyTarget returns only after the dialog has been answered.
        AnswerCopyDialog(chosen);
        QCOMPARE(dialogs.AskCopyTarget(Setup), std::optional(chosen.toStdString()));
        // The folder is remembered, not the file: choosing Ablage/7.GIF leaves Ablage.
        QCOMPARE(QString::fromStdString(dialogs.CopyFolder()), home.filePath("Ablage"));
        // An empty path cancels: no target comes back and the remembered folder stays Ablage.
        AnswerCopyDialog({});
        QCOMPARE(dialogs.AskCopyTarget(Setup), std::nullopt);
        QCOMPARE(QString::fromStdString(dialogs.CopyFolder()), home.filePath("Ablage"));
    }

    // The real dialog opens where it is told, with the picture's name preset.
    void copyDialogOpensInItsFolder() {
        QTemporaryDir folder;
        const auto dialog = MakeCopyDialog(Setup, nullptr, folder.path().toStdString());
        QCOMPARE(dialog->directory().absolutePath(), folder.path());
        // The selected file comes back as a full path, the given folder joined with the preset
        // 7.GIF, though no such file exists there.
        QCOMPARE(dialog->selectedFiles(), QStringList{folder.filePath("7.GIF")});
    }
};

QTEST_MAIN(DialogLanguageTest)
#include "test_dialog_language.moc"
