/*
 * Checks what the accessibility tree tells about the running program and that pressing its entries
 * by name works. Each question or press runs a helper script as a process of its own, whose
 * printed lines become nodes to search. The bus, the program and its pictures live through the
 * whole run, so the tests share one state and their order matters: the checks that expect "1 / 3"
 * come before the one that pages on. Since effects can show up later than the press, the tests
 * poll the tree and the screen with time limits.
 */
#include "ProgramOnX.h"

using pixaro::test::PrivateSessionBus;
using pixaro::test::ProgramOnX;

// The real program on a private X server with its own session bus and the accessibility bus
// it starts, read and driven through AT-SPI as a screen reader does.
class AccessibilityTest : public QObject {
    Q_OBJECT

  private:
    ProgramOnX program_;
    PrivateSessionBus sessionBus_;
    // An empty home folder for the program, so settings in the user's own home neither steer the
    // test nor get changed by it.
    QTemporaryDir home_;

    struct Node {
        QString role, name, description;
        bool showing;
    };

    // Run gives the script the program's environment, so both use the same session bus. A call
    // that does not end in time yields empty output.
    QByteArray Tool(const QStringList& arguments) {
        return program_.Run(PIXARO_SOURCE_DIR "/tests/e2e/atspi_tree.py", arguments);
    }

    // The output must match to the line end, so empty output from a timed-out call counts as not
    // pressed.
    bool Press(const QString& name) { return Tool({"pixaro", "press", name}) == "pressed\n"; }

    // A line "image, Bildvorschau, Bild 1 / 3: 1.BMP, showing", with tabs for the commas, gives
    // one node. Split keeps empty fields, so a node without a description still has four; the
    // empty piece after the last line end has one and is dropped.
    QList<Node> Tree() {
        QList<Node> nodes;
        for (const QByteArray& line : Tool({"pixaro"}).split('\n')) {
            const QStringList fields = QString::fromUtf8(line).split('\t');
            if (fields.size() == 4)
                nodes.append({fields[0], fields[1], fields[2], fields[3] == "showing"});
        }
        return nodes;
    }

    // The default asks for a node on show: one that is in the tree but hidden does not match.
    static bool Has(const QList<Node>& tree, const QString& role, const QString& name,
                    bool showing = true) {
        return std::any_of(tree.begin(), tree.end(), [&](const Node& node) {
            return node.role == role && node.name == name && node.showing == showing;
        });
    }

    // Empty when no preview is found, which lets a polling caller simply try again.
    QString PreviewDescription() {
        for (const Node& node : Tree())
            if (node.role == "image" && node.name == "Bildvorschau") return node.description;
        return {};
    }

  private slots:
    void initTestCase() {
        QString missing = ProgramOnX::MissingTool();
        if (QStandardPaths::findExecutable("dbus-daemon").isEmpty()) missing = "dbus-daemon";
        if (!missing.isEmpty()) QSKIP(qPrintable(missing + " is not installed"));
        // Different plain colours let a single pixel at the preview's centre tell which picture is
        // shown.
        for (const auto& [name, colour] : {std::pair{"1.BMP", Qt::red},
                                           {"2.BMP", Qt::blue},
                                           {"3.BMP", Qt::green},
                                           {"Gewinn.BMP", Qt::yellow}})
            program_.Picture(name, {60, 80}, colour);
        QFile orderForm(program_.Content.filePath("BESTLLG.TXT"));
        QVERIFY(orderForm.open(QIODevice::WriteOnly));
        orderForm.close();

        // The bus must come first: its address goes into the environment the program gets at its
        // start.
        sessionBus_.Start(program_);
        // A failed QVERIFY leaves only the function it stands in, so the failure inside Start has
        // to be asked for here.
        if (QTest::currentTestFailed()) return;
        program_.ExtraEnvironment.insert("HOME", home_.path());
        program_.ExtraEnvironment.insert("XDG_CONFIG_HOME", home_.filePath("config"));
        program_.Start();
        // What a screen reader does at its start; the program follows the switch.
        Tool({"--enable"});
        QTRY_VERIFY_WITH_TIMEOUT(Has(Tree(), "application", "pixaro"), 20000);
    }

    void cleanupTestCase() {
        program_.Stop();
        sessionBus_.Stop();
    }

    void namesAndRoles_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("name");
        for (const char* button :
             {"Erstes Bild", "Vorheriges Bild", "Nächstes Bild", "Letztes Bild", "Info", "Drucken",
              "Kopieren", "Beenden", "Gewinnspiel"})
            QTest::newRow(button) << "push button" << QString::fromUtf8(button);
        QTest::newRow("preview") << "image"
                                 << "Bildvorschau";
        QTest::newRow("list") << "list"
                              << "Bildauswahl";
        QTest::newRow("list entry") << "list item"
                                    << "Bild 3";
        // The total is 3 although four bitmaps were written: Gewinn.BMP is not counted.
        QTest::newRow("counter") << "label"
                                 << "1 / 3";
        QTest::newRow("order form") << "link"
                                    << "BESTLLG.TXT";
        QTest::newRow("prize invitation")
            << "label" << QString::fromUtf8("Für Gewinnspiel hier klicken...");
    }

    void namesAndRoles() {
        QFETCH(QString, role);
        QFETCH(QString, name);
        QVERIFY2(Has(Tree(), role, name), qPrintable(role + " " + name));
    }

    void previewDescribesCounterAndFile() {
        QCOMPARE(PreviewDescription(), QString("Bild 1 / 3: 1.BMP"));
    }

    // The press action runs the label-button's own handler: the counter, the preview's
    // description and the picture on screen all move on.
    void pressingNextShowsTheNextPicture() {
        QVERIFY(Press(QString::fromUtf8("Nächstes Bild")));
        QTRY_COMPARE_WITH_TIMEOUT(PreviewDescription(), QString("Bild 2 / 3: 2.BMP"), 10000);
        QVERIFY(Has(Tree(), "label", "2 / 3"));
        QVERIFY(!Has(Tree(), "label", "1 / 3"));
        // Polled separately, as the picture on screen may lag behind the description.
        QTRY_COMPARE_WITH_TIMEOUT(program_.PreviewCentre(), QColor(Qt::blue), 10000);
    }

    // Qt's own dialogs speak German too, though the locale is English.
    void copyDialogInGerman() {
        // The program inherits this variable from the test process, so the check proves the German
        // texts do not come from the locale.
        QCOMPARE(qgetenv("LC_ALL"), QByteArray("C.UTF-8"));
        QVERIFY(Press("Kopieren"));
        QTRY_VERIFY_WITH_TIMEOUT(Has(Tree(), "dialog", "Kopieren nach"), 10000);
        // One snapshot serves the checks below; finding the German texts in it also shows that the
        // missing English ones are not due to an empty tree.
        const QList<Node> tree = Tree();
        for (const char* label : {"Suchen in:", "Dateiname:", "Dateien des Typs:"})
            QVERIFY2(Has(tree, "label", label), label);
        for (const char* button : {"Speichern", "Abbrechen"})
            QVERIFY2(Has(tree, "push button", button), button);
        for (const char* english : {"Look in:", "File name:", "Save", "Cancel"})
            QVERIFY2(!Has(tree, "label", english) && !Has(tree, "push button", english), english);
        QVERIFY(Press("Abbrechen"));
        // The dialog must be gone before the next test presses something in the main window.
        QTRY_VERIFY_WITH_TIMEOUT(!Has(Tree(), "dialog", "Kopieren nach"), 10000);
    }

    void pressingThePrizeAreaShowsThePrize() {
        QVERIFY(Press("Gewinnspiel"));
        // The prize picture stands outside the count, hence number 0.
        QTRY_COMPARE_WITH_TIMEOUT(PreviewDescription(), QString("Bild 0 / 3: Gewinn.BMP"), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(program_.PreviewCentre(), QColor(Qt::yellow), 10000);
    }
};

// A core application is enough, since the test opens no window itself and QImage and QColor need
// no GUI application.
QTEST_GUILESS_MAIN(AccessibilityTest)
#include "test_accessibility.moc"
