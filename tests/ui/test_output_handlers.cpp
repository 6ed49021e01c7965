// Copy and Print from the main window without a print service: the copy against the real file
// system, the real copy dialog worked as a user would, and Print with no picture on show.
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QtTest>
#include <optional>

#include "OutputFixture.h"
#include "harness/Corpus.h"
#include "ui/PicturePreview.h"

using namespace pixaro;
using namespace pixaro::test;

namespace {

// The one file from the corpus used here; tests that show it are skipped where the corpus is
// absent.
const QString CorpusGif = CorpusPath(QStringLiteral("gif/giflib/pic/porsche.gif"));

QByteArray ReadAll(const QString& path) {
    // A file that cannot be opened gives the same empty result as an empty one. copyOutcomes()
    // relies on this to compare a missing target before and after the copy.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every entry of a folder, hidden ones included: a copy must leave nothing else behind.
QStringList Entries(const QString& folder) {
    // The list comes back sorted by name, so two listings can be compared directly. A folder that
    // does not exist gives an empty list.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

// A content folder whose picture 1 is a real GIF file.
struct GifOnShow {
    // The picture has to be in the folder before a window is started on it, so tests create this
    // object ahead of StartedWindow. That order also keeps the folder alive until the window is
    // gone.
    GifOnShow() {
        const QByteArray gif = ReadAll(CorpusGif);
        QVERIFY2(!gif.isEmpty(), qPrintable(CorpusGif));
        content.Bytes("Bilder/1.GIF", gif);
        source = content.Path("Bilder/1.GIF");
    }
    ContentFolder content;
    QString source;
};

// The exact wording of the message, with both full paths. The failure text below differs in its
// verb and ends in an exclamation mark.
QString Copied(const QString& source, const QString& target) {
    return source + " wurde nach " + target + " kopiert.";
}

QString NotCopied(const QString& source, const QString& target) {
    return source + " konnte nicht nach " + target + " kopiert werden!";
}

}  // namespace

class OutputHandlersTest : public QObject {
    Q_OBJECT

  private slots:

    // No picture on show: the error, and the dialog does not open.
    void copyWithoutPicture() {
        ContentFolder content;
        StartedWindow started(content);
        MainWindow& form = started.form;
        QVERIFY(form.Session().PathOnShow().empty());
        int asked = 0;
        // Takes the place of the dialog: the counter shows whether the handler asked at all, and
        // an empty result means the user cancelled.
        started.dialogs.CopyTarget = [&](const CopyDialogSetup&) -> std::optional<std::string> {
            ++asked;
            return std::nullopt;
        };
        ClickCopy(form);
        QCOMPARE(asked, 0);
        QCOMPARE(started.dialogs.Boxes.size(), 1u);
        const RecordedDialogs::Box& box = started.dialogs.Boxes.front();
        QCOMPARE(box.Caption, QStringLiteral("Fehler"));
        QCOMPARE(box.Text, QStringLiteral("Bild konnte nicht gefunden werden!"));
        QCOMPARE(box.Icon, MessageIcon::None);
    }

    // The real dialog as the handler opens it, then confirmed with a full path typed in: it
    // never asks before naming an existing file, and never replaces one.
    void copyThroughTheDialog_data() {
        // Placed in the data function, the skip covers the whole test instead of being repeated
        // for each row.
        PIXARO_SKIP_WITHOUT_CORPUS();
        QTest::addColumn<QByteArray>("existing");  // null: no file at the target
        QTest::newRow("new name") << QByteArray();
        QTest::newRow("existing file, no question") << QByteArray("kept as it was");
    }
    void copyThroughTheDialog() {
        QFETCH(QByteArray, existing);
        GifOnShow gif;
        QTemporaryDir out;
        const QString target = out.filePath("Porsche.gif");
        // Tests for null, not for empty, since null alone means that there is no file. The file
        // closes at the end of the block, so its bytes are on disk before the copy is tried.
        if (!existing.isNull()) {
            QFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(existing);
        }
        StartedWindow started(gif.content);
        // Makes sure the picture is on show before the click; otherwise the handler would only
        // report an error.
        QCOMPARE(started.form.Parts().captionLabel->Caption(), gif.source);

        // Filled in while the dialog is open and compared after it has closed. A failed check
        // inside the callback would leave only the callback, with the dialog still waiting.
        QString title, name, suffix;
        QStringList filters;
        bool previewPane = false;
        // Has to exist before the click, because the handler does not come back until the dialog
        // has been answered.
        DialogUser user([&](QWidget* dialog) {
            auto* save = qobject_cast<QFileDialog*>(dialog);
            // These are the object names inside Qt's own file dialog; a native system dialog has
            // no such children.
            auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
            auto* buttons = dialog->findChild<QDialogButtonBox*>("buttonBox");
            QPushButton* confirm = buttons ? buttons->button(QDialogButtonBox::Save) : nullptr;
            // Closing the dialog lets the handler return. The collected values stay empty, so the
            // comparisons below fail instead of the test hanging.
            if (!save || !edit || !confirm) {
                dialog->close();
                return;
            }
            title = save->windowTitle();
            // The proposed name must be read before the target path is typed over it.
            name = edit->text();
            suffix = save->defaultSuffix();
            filters = save->nameFilters();
            previewPane = save->findChild<PicturePreview*>("CopyPreview") != nullptr;
            edit->setText(target);
            confirm->click();
        });
        ClickCopy(started.form);

        QVERIFY(user.DialogCame());
        QCOMPARE(title, QStringLiteral("Kopieren nach"));
        QCOMPARE(name, QStringLiteral("1.GIF"));
        // The dialog has the suffix without a dot and only the readable part of the filter. The
        // setup in copyOutcomes() holds ".GIF" and "GIF Bilddatei (*.gif)|*.gif" for the same
        // picture.
        QCOMPARE(suffix, QStringLiteral("GIF"));
        QCOMPARE(filters, QStringList{QStringLiteral("GIF Bilddatei (*.gif)")});
        QVERIFY(previewPane);
        QCOMPARE(started.dialogs.Boxes.size(), 1u);
        const RecordedDialogs::Box& box = started.dialogs.Boxes.front();
        QCOMPARE(box.Caption, QStringLiteral("Info"));
        QCOMPARE(box.Icon, MessageIcon::None);
        if (existing.isNull()) {
            QCOMPARE(box.Text, Copied(gif.source, target));
            QCOMPARE(ReadAll(target), ReadAll(gif.source));
        } else {
            QCOMPARE(box.Text, NotCopied(gif.source, target));
            QCOMPARE(ReadAll(target), existing);
        }
        // In both rows the target must be the only entry, so neither a refused nor a finished copy
        // may leave a temporary file.
        QCOMPARE(Entries(out.path()), QStringList{QStringLiteral("Porsche.gif")});
    }

    // The outcomes of a confirmed dialog against the real file system.
    void copyOutcomes_data() {
        PIXARO_SKIP_WITHOUT_CORPUS();
        QTest::addColumn<QString>("target");  // "OUT/" the target folder, "SOURCE" the shown file
        QTest::addColumn<QByteArray>("existing");
        QTest::addColumn<bool>("sourceRemoved");
        QTest::addColumn<bool>("copied");
        const QByteArray none;
        QTest::newRow("copied") << "OUT/copy.gif" << none << false << true;
        QTest::newRow("existing file unchanged")
            << "OUT/copy.gif" << QByteArray("an older file") << false << false;
        QTest::newRow("missing folder") << "OUT/missing/copy.gif" << none << false << false;
        // The target exists here without any prepared bytes, because it is the picture itself; the
        // copy must be refused and the picture stay whole.
        QTest::newRow("source as its own target") << "SOURCE" << none << false << false;
        QTest::newRow("source removed after it was shown")
            << "OUT/copy.gif" << none << true << false;
    }
    void copyOutcomes() {
        QFETCH(QString, target);
        QFETCH(QByteArray, existing);
        QFETCH(bool, sourceRemoved);
        QFETCH(bool, copied);
        GifOnShow gif;
        // Read before the window starts, since one row removes the source later on.
        const QByteArray sourceBytes = ReadAll(gif.source);
        QTemporaryDir out;
        // With a temporary folder /tmp/x, "OUT/copy.gif" becomes "/tmp/x/copy.gif".
        target = target == "SOURCE" ? gif.source : target.replace("OUT", out.path());
        if (!existing.isNull()) {
            QFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(existing);
        }
        StartedWindow started(gif.content);
        MainWindow& form = started.form;
        // Removed only after the window has loaded it, so the picture is still on show while its
        // file is gone.
        if (sourceRemoved) gif.content.Remove("Bilder/1.GIF");
        const QString folder = QFileInfo(target).absolutePath();
        // Taken after the removal and just before the click, so any difference found later comes
        // from the copy. For "SOURCE" this is the picture folder itself.
        const QStringList entriesBefore = Entries(folder);
        const QByteArray targetBefore = ReadAll(target);

        std::vector<CopyDialogSetup> asked;
        started.dialogs.CopyTarget = [&](const CopyDialogSetup& setup) {
            asked.push_back(setup);
            // Answers as a confirmed dialog would, with the path in the encoding Qt uses for file
            // names.
            return std::optional<std::string>(QFile::encodeName(target).toStdString());
        };
        ClickCopy(form);

        const CopyDialogSetup expectedSetup{"1.GIF", ".GIF", "GIF Bilddatei (*.gif)|*.gif"};
        QCOMPARE(asked.size(), 1u);
        QVERIFY(asked.front() == expectedSetup);
        QCOMPARE(started.dialogs.Boxes.size(), 1u);
        const RecordedDialogs::Box& box = started.dialogs.Boxes.front();
        QCOMPARE(box.Caption, QStringLiteral("Info"));
        QCOMPARE(box.Icon, MessageIcon::None);
        QCOMPARE(box.Text, copied ? Copied(gif.source, target) : NotCopied(gif.source, target));
        // A refused copy must leave the listing as it was. A successful one adds just the target's
        // name, sorted in because Entries() is sorted.
        QStringList entriesAfter = entriesBefore;
        if (copied) {
            QCOMPARE(ReadAll(target), sourceBytes);
            entriesAfter << QFileInfo(target).fileName();
            entriesAfter.sort();
        } else {
            QCOMPARE(ReadAll(target), targetBefore);
        }
        QCOMPARE(Entries(folder), entriesAfter);
        // The source must keep its bytes whether or not the copy succeeded.
        if (!sourceRemoved) QCOMPARE(ReadAll(gif.source), sourceBytes);
    }

    void copyCancelled() {
        PIXARO_SKIP_WITHOUT_CORPUS();
        GifOnShow gif;
        StartedWindow started(gif.content);
        MainWindow& form = started.form;
        const QStringList pictures = Entries(gif.content.Path("Bilder"));
        int asked = 0;
        started.dialogs.CopyTarget = [&](const CopyDialogSetup&) -> std::optional<std::string> {
            ++asked;
            return std::nullopt;
        };
        ClickCopy(form);
        // The dialog must have been asked once, so that the missing message below comes from
        // cancelling and not from a click that never arrived.
        QCOMPARE(asked, 1);
        QVERIFY(started.dialogs.Boxes.empty());
        QCOMPARE(Entries(gif.content.Path("Bilder")), pictures);
    }

    // After a picture fails to load nothing is on show, whatever was shown before: Copy answers
    // as with no picture and Print does nothing.
    void afterFailedLoad_data() {
        QTest::addColumn<bool>("copy");  // false: Print
        QTest::newRow("copy") << true;
        QTest::newRow("print") << false;
    }
    void afterFailedLoad() {
        QFETCH(bool, copy);
        ContentFolder content;
        content.Picture("Bilder/1.BMP", {40, 30}, Qt::red);
        QImage png(40, 30, QImage::Format_RGB32);
        png.fill(Qt::blue);
        content.Save("Bilder/2.PNG", png);
        // PNG data under a JPG name: the picture is found and counted, but reading it as JPEG
        // fails.
        QVERIFY(QFile::rename(content.Path("Bilder/2.PNG"), content.Path("Bilder/2.JPG")));
        StartedWindow started(content);
        MainWindow& form = started.form;
        Click(&form, form.Parts().nextButton->geometry().center());
        // One box in total shows that picture 1 loaded without a message and only picture 2 raised
        // one.
        QCOMPARE(started.dialogs.Boxes.size(), 1u);
        QVERIFY(started.dialogs.Boxes.front().Text.startsWith(QStringLiteral("JPEG-Fehlernr. ")));
        // The counter moves on to the failed picture, so the position alone does not tell whether
        // something is on show.
        QCOMPARE(form.Parts().counterLabel->Caption(), QStringLiteral("2 / 2"));

        int asked = 0;
        started.dialogs.CopyTarget = [&](const CopyDialogSetup&) -> std::optional<std::string> {
            ++asked;
            return std::nullopt;
        };
        // Shares the counter with the copy dialog, so a single check covers either command.
        started.dialogs.PrinterChoice = [&](QPrinter&) {
            ++asked;
            return false;
        };
        if (copy)
            ClickCopy(form);
        else
            ClickPrint(form);
        QCOMPARE(asked, 0);
        // The load error is already recorded. Copy adds its own message, making two, while Print
        // adds none and leaves one.
        QCOMPARE(started.dialogs.Boxes.size(), copy ? 2u : 1u);
        if (copy) {
            const RecordedDialogs::Box& box = started.dialogs.Boxes.back();
            QCOMPARE(box.Caption, QStringLiteral("Fehler"));
            QCOMPARE(box.Text, QStringLiteral("Bild konnte nicht gefunden werden!"));
        }
    }

    // No picture on show: no dialog, no message, not even the printer is looked for.
    void printWithoutPicture() {
        ContentFolder content;
        StartedWindow started(content);
        MainWindow& form = started.form;
        QVERIFY(form.Session().PathOnShow().empty());
        int asked = 0;
        // Accepts the printer, so nothing but the handler's own check for a picture can stop the
        // printing.
        started.dialogs.PrinterChoice = [&](QPrinter&) {
            ++asked;
            return true;
        };
        ClickPrint(form);
        QCOMPARE(asked, 0);
        QVERIFY(started.dialogs.Boxes.empty());
    }
};

QTEST_MAIN(OutputHandlersTest)
#include "test_output_handlers.moc"
