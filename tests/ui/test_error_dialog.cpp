/*
 * Checks how an error raised in an event handler ends up as a message box. The title is derived
 * from the program's path and the text from the error's message; both are tested as plain
 * functions first. Then handlers that throw are run through HandleEvent with the boxes recorded,
 * which also shows that the busy cursor is undone on the way out. The last test opens the real
 * toolkit box and closes it from a timer.
 */
#include <QMessageBox>
#include <QtTest>
#include <new>
#include <stdexcept>

#include "UiFixture.h"
#include "session/BusyCursor.h"
#include "ui/DefaultErrorDialog.h"

using namespace pixaro;
using namespace pixaro::test;

class ErrorDialogTest : public QObject {
    Q_OBJECT

  private slots:
    void title_data() {
        // The title is the file name after the last slash, cut at its first point, with what
        // follows the first letter put in lower case.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        QTest::newRow("plain") << "/opt/pixaro/pixaro"
                               << "pixaro";
        QTest::newRow("upper case with extension") << "C:/Programme/PIXARO.EXE"
                                                   << "Pixaro";
        // The point in the folder "a.b" does not count; the cut is at the first point of
        // "My.Prog.exe", not at the extension.
        QTest::newRow("cut at the first point") << "/a.b/My.Prog.exe"
                                                << "My";
        QTest::newRow("first letter kept") << "/x/kATALOG"
                                           << "katalog";
        QTest::newRow("umlaut lowered") << "/x/BÜCHER.EXE"
                                        << "Bücher";
        // The first point is the first character, so nothing is left and the title is empty.
        QTest::newRow("starts with a point") << "/x/.hidden"
                                             << "";
    }
    void title() {
        QFETCH(QString, path);
        QFETCH(QString, title);
        QCOMPARE(ApplicationTitle(path), title);
    }

    void text_data() {
        // A full stop is added when the last character sorts after '.', which is code 46. Letters
        // and digits do; '!' (33) and ')' (41) do not, and neither does the full stop itself.
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter") << "Bitmap ist ungültig"
                                << "Bitmap ist ungültig.";
        QTest::newRow("digit") << "JPEG-Fehlernr. 42"
                               << "JPEG-Fehlernr. 42.";
        QTest::newRow("full stop") << "Fertig."
                                   << "Fertig.";
        QTest::newRow("exclamation") << "Achtung!"
                                     << "Achtung!";
        QTest::newRow("closing parenthesis") << "Unbekannte Bilddateierweiterung (.)"
                                             << "Unbekannte Bilddateierweiterung (.)";
        // '/' is 47, just above the point, so it gets a full stop although it is neither letter
        // nor digit.
        QTest::newRow("slash sorts after the point") << "a/"
                                                     << "a/.";
        // '-' is 45, just below the point, so the text stays as it is.
        QTest::newRow("hyphen sorts before it") << "a-"
                                                << "a-";
        // With no last character to look at, the text stays empty.
        QTest::newRow("empty") << ""
                               << "";
    }
    void text() {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(DefaultErrorText(message), shown);
    }

    // A handler's error ends it where it stands and is shown once, with stop icon and title;
    // the busy cursor is taken back on the way out.
    void handlerErrorIsReported() {
        // Has to exist before the handler runs, since it catches the box that would otherwise open
        // and wait for a click.
        RecordedDialogs dialogs;
        bool after = false;
        HandleEvent([&] {
            const BusyCursor busy;
            QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
            throw Error("Datei x kann nicht geöffnet werden");
            after = true;
        });
        QVERIFY(!after);
        // The throw unwinds the handler, which destroys its BusyCursor; no override was set
        // before, so none may be left.
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        QCOMPARE(dialogs.Boxes.size(), std::size_t{1});
        QCOMPARE(dialogs.Boxes.front().Text, QStringLiteral("Datei x kann nicht geöffnet werden."));
        QCOMPARE(dialogs.Boxes.front().Icon, MessageIcon::Stop);
        // The caption comes from the name of the running program, so this text has to follow if
        // the test program is renamed.
        QCOMPARE(dialogs.Boxes.front().Caption, QStringLiteral("test_ui_error_dialog"));
    }

    void busyCursorRestoresThePreviousOne() {
        // Puts a cursor on Qt's stack of override cursors first, so that the end of the inner
        // scope has something to uncover.
        QGuiApplication::setOverrideCursor(Qt::CrossCursor);
        {
            const BusyCursor busy;
            QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        }
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::CrossCursor);
        // Takes back the test's own cursor, which would otherwise stay in force for the tests that
        // follow.
        QGuiApplication::restoreOverrideCursor();
    }

    // Standard exceptions raised in a handler reach the box as our own errors do, never
    // the end of the program.
    void standardExceptionsReachTheBox_data() {
        // The kind picks the exception thrown below: 0 the program's own, 1 bad_alloc, 2
        // out_of_range.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("our own") << 0 << QStringLiteral("Bitmap ist ungültig.");
        // Running out of memory is shown with a fixed text, not with the exception's own.
        QTest::newRow("out of memory") << 1 << QStringLiteral("Zu wenig Arbeitsspeicher.");
        // Other standard exceptions show their own message, here with the full stop added after
        // the "k".
        QTest::newRow("another standard one") << 2 << QStringLiteral("vector::_M_range_check.");
    }
    void standardExceptionsReachTheBox() {
        QFETCH(int, kind);
        QFETCH(QString, text);
        RecordedDialogs dialogs;
        HandleEvent([&] {
            if (kind == 0) throw Error("Bitmap ist ungültig");
            if (kind == 1) throw std::bad_alloc();
            throw std::out_of_range("vector::_M_range_check");
        });
        QCOMPARE(dialogs.Boxes.size(), std::size_t{1});
        QCOMPARE(dialogs.Boxes[0].Text, text);
        QCOMPARE(dialogs.Boxes[0].Icon, MessageIcon::Stop);
    }

    // The real box: a stop icon, one OK button, the title as caption.
    void toolkitBoxLooksRight() {
        // The timer must be set before the box opens, because the call below does not return until
        // the box is closed. It fires inside the box's own event loop.
        QTimer::singleShot(100, [] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            QCOMPARE(box->icon(), QMessageBox::Critical);
            QCOMPARE(box->standardButtons(), QMessageBox::Ok);
            QCOMPARE(box->windowTitle(), QStringLiteral("test_ui_error_dialog"));
            QCOMPARE(box->text(), QStringLiteral("Bitmap ist ungültig."));
            // Closes the box, which lets the waiting call below return and the test end.
            box->accept();
        });
        ShowDefaultErrorDialog(Error("Bitmap ist ungültig"));
    }
};

QTEST_MAIN(ErrorDialogTest)
#include "test_error_dialog.moc"
