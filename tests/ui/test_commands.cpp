// The command table as the user meets it: the README's key table, the window's shortcuts and
// the names screen readers read on each command's control.
#include <QFile>
#include <QShortcut>
#include <QtTest>
#include <set>

#include "UiFixture.h"
#include "catalogue/Commands.h"
#include "ui/Fonts.h"

using namespace pixaro;
using namespace pixaro::test;

namespace {

QString Latin1(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

QString WhereKeysWork(KeysWork when) {
    switch (when) {
        case KeysWork::WhileEnlarged:
            return QStringLiteral(", while enlarged");
        case KeysWork::InFullScreen:
            return QStringLiteral(", in full screen");
        default:
            return {};
    }
}

// The key table's rows as the README writes them: consecutive commands that do the same are
// one row, their keys joined.
QStringList KeyTableFromCommands() {
    QStringList rows;
    const CommandDesign* previous = nullptr;
    QStringList keys;
    const auto flush = [&] {
        if (!previous) return;
        rows << "| " + keys.join(", ") + WhereKeysWork(previous->When) + " | " +
                    Utf8Text(previous->KeyHelp) + " |";
        keys.clear();
    };
    for (const CommandDesign& row : Commands) {
        if (row.Keys[0].empty()) continue;
        if (previous && (row.KeyHelp != previous->KeyHelp || row.When != previous->When)) flush();
        for (std::string_view key : row.Keys)
            if (!key.empty()) keys << Latin1(key);
        previous = &row;
    }
    flush();
    return rows;
}

QStringList KeyTableInReadme() {
    QFile readme(QStringLiteral(PIXARO_SOURCE_DIR "/README.md"));
    if (!readme.open(QIODevice::ReadOnly)) return {};
    const QStringList lines = QString::fromUtf8(readme.readAll()).split(u'\n');
    const qsizetype header = lines.indexOf(QStringLiteral("| Key | Action |"));
    QStringList rows;
    for (qsizetype line = header + 2; header >= 0 && line < lines.size(); ++line) {
        if (!lines[line].startsWith(u'|')) break;
        rows << lines[line];
    }
    return rows;
}

}  // namespace

class CommandsTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { InstallFontSubstitutions(); }

    void readmeKeyTableIsTheCommandTable() {
        const QStringList readme = KeyTableInReadme();
        QVERIFY(!readme.isEmpty());
        QCOMPARE(readme, KeyTableFromCommands());
    }

    // One shortcut per key of the table, and none besides: the window has all but the full-screen
    // view's own, the full-screen view its own and those that work everywhere.
    void eachViewHasTheTablesKeys() {
        ContentFolder content;
        MainWindow form(content.Folder());
        const auto notInFullScreen = [](KeysWork when) { return when != KeysWork::InFullScreen; };
        const auto inFullScreen = [](KeysWork when) {
            return when == KeysWork::InFullScreen || when == KeysWork::Everywhere;
        };
        for (const auto& [view, worksThere] :
             {std::pair<QWidget*, bool (*)(KeysWork)>{&form, notInFullScreen},
              {&form.FullScreen(), inFullScreen}}) {
            QStringList bound;
            for (const QShortcut* shortcut : view->findChildren<QShortcut*>())
                bound << shortcut->key().toString(QKeySequence::PortableText);
            std::set<QString> listed;
            for (const CommandDesign& row : Commands)
                for (std::string_view key : row.Keys)
                    if (!key.empty() && worksThere(row.When))
                        listed.insert(
                            QKeySequence::fromString(Latin1(key), QKeySequence::PortableText)
                                .toString(QKeySequence::PortableText));
            QCOMPARE(std::set<QString>(bound.begin(), bound.end()), listed);
            QCOMPARE(bound.size(), static_cast<qsizetype>(listed.size()));
        }
    }

    // Each command's control carries the table's screen-reader name at the table's place.
    void controlsCarryTheirNames() {
        ContentFolder content;
        MainWindow form(content.Folder());
        for (const CommandDesign& row : Commands) {
            if (!row.Control || row.Control->AccessibleName.empty()) continue;
            const QString name = Utf8Text(row.Control->AccessibleName);
            QWidget* named = nullptr;
            for (QWidget* child : form.findChildren<QWidget*>())
                if (child->accessibleName() == name) named = child;
            QVERIFY2(named, qPrintable(name));
            QCOMPARE(named->geometry(), QRect(row.Control->Left, row.Control->Top,
                                              row.Control->Width, row.Control->Height));
        }
    }
};

QTEST_MAIN(CommandsTest)
#include "test_commands.moc"
