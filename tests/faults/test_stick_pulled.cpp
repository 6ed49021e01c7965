// The catalogue on a stick (a tmpfs of the test's own) that is pulled while the window is open,
// and plugged back at the same path: each command reports a missing or unreadable picture as
// the window does, nothing hangs, and paging shows the pictures again without a restart.
#include <QElapsedTimer>
#include <QtTest>

#include "MediumFaults.h"
#include "Mounts.h"
#include "OutputFixture.h"
#include "picture/Messages.h"
#include "ui/DefaultErrorDialog.h"

using namespace pixaro;
using namespace pixaro::test;

namespace {

// How the stick goes: unmounted at once, or still mounted with every call on it failing, as
// in the moments before the desktop notices.
enum class Removal { Unmounted, Failing };

// What the user does right after the stick is pulled.
enum class Action { Last, PreparedNeighbour, ListChoice, Zoom, Copy };

// The content, the same each time the stick is plugged in.
void WriteContent(const QString& stick, bool splash) {
    QVERIFY(QDir(stick).mkpath("Bilder"));
    const std::pair<const char*, QColor> pictures[] = {{"Bilder/1.BMP", Qt::red},
                                                       {"Bilder/2.JPG", Qt::green},
                                                       {"Bilder/3.BMP", Qt::blue},
                                                       {"Bilder/4.JPG", Qt::cyan}};
    for (const auto& [name, colour] : pictures) {
        QImage image(200, 150, QImage::Format_RGB32);
        image.fill(colour);
        QVERIFY(image.save(stick + "/" + name));
    }
    if (splash) {
        QImage image(320, 240, QImage::Format_RGB32);
        image.fill(Qt::yellow);
        QVERIFY(image.save(stick + "/Splash.BMP"));
    }
}

// A stick with the content on it at a path that stays the same.
class Stick {
  public:
    explicit Stick(Removal pull = Removal::Unmounted)
        : pull_(pull), disk_(place_.filePath("STICK"), "8m") {}
    bool PlugIn(bool splash = false) {
        if (failing_) {
            failing_.reset();
            return true;
        }
        if (pull_ == Removal::Unmounted ? !disk_.Plug() : !QDir().mkpath(disk_.Folder()))
            return false;
        WriteContent(disk_.Folder(), splash);
        return !QTest::currentTestFailed();
    }
    void Pull() {
        if (pull_ == Removal::Unmounted)
            disk_.Pull();
        else
            failing_.emplace(("all " + disk_.Folder() + " EIO").toUtf8().constData());
    }
    std::string Folder() const { return disk_.Folder().toStdString() + "/"; }
    QString Path(const QString& relative) const { return disk_.Folder() + "/" + relative; }

  private:
    const Removal pull_;
    QTemporaryDir place_;
    Tmpfs disk_;
    std::optional<MediumFaults> failing_;
};

// A started main window over the stick.
struct WindowOnStick {
    explicit WindowOnStick(const std::string& folder) : startUp(folder), main(folder, &startUp) {
        main.UseSplashWindow(splash);
    }
    RecordedDialogs dialogs;
    StartUpPictures startUp;
    MainWindow main;
    SplashWindow splash;
};

void ClickListRow(PictureList& list, int row) {
    const QRect entry = list.visualRect(list.Items.index(row));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, entry.center());
}

AnsweringDialogs::Box CannotOpenBox(const QString& path) {
    return {ApplicationTitle(QCoreApplication::applicationFilePath()),
            QString::fromStdString(messages::CannotOpenFile(path.toStdString())) + ".",
            MessageIcon::Stop};
}

// The picture on show, as the caption names it and the preview draws it.
void ExpectShown(MainWindow& form, const QString& path) {
    QCOMPARE(form.Session().View().Caption, path.toStdString());
    QVERIFY(!form.Session().View().NotFound);
    QVERIFY(!form.Session().View().Surface.isNull());
}

void ExpectNotFound(MainWindow& form, const char* counter) {
    QCOMPARE(form.Session().View().Caption, design::NotFoundText);
    QVERIFY(form.Session().View().NotFound);
    QVERIFY(form.Session().View().Surface.isNull());
    QCOMPARE(form.Session().View().Counter, counter);
}

// A command that waited on the gone medium would hang until some system timeout; none waits
// at all, so each stays far below this.
constexpr qint64 LongestStepMs = 5000;

}  // namespace

Q_DECLARE_METATYPE(Removal)
Q_DECLARE_METATYPE(Action)

class StickPulledTest : public QObject {
    Q_OBJECT
  public:
    explicit StickPulledTest(bool mounts) : mounts_(mounts) {}

  private slots:
    void commandAfterPull_data() {
        QTest::addColumn<Removal>("pull");
        QTest::addColumn<Action>("action");
        const std::pair<const char*, Action> actions[] = {
            {"step to a picture not drawn ahead", Action::Last},
            {"step to the neighbour drawn ahead", Action::PreparedNeighbour},
            {"list choice of a neighbour drawn ahead", Action::ListChoice},
            {"zoom", Action::Zoom},
            {"copy", Action::Copy}};
        for (const auto& [name, action] : actions) {
            QTest::addRow("unmounted, %s", name) << Removal::Unmounted << action;
            QTest::addRow("failing, %s", name) << Removal::Failing << action;
        }
    }
    void commandAfterPull() {
        QFETCH(Removal, pull);
        QFETCH(Action, action);
        if (pull == Removal::Unmounted && !mounts_)
            QSKIP("mounting is not allowed here; the failing rows pull the stick by rules");
        Stick stick(pull);
        QVERIFY(stick.PlugIn());
        WindowOnStick window(stick.Folder());
        MainWindow& form = window.main;
        form.ShowMainWindow();
        ExpectShown(form, stick.Path("Bilder/1.BMP"));
        PreparedPictures& prepared = form.Session().Prepared();
        // Two ahead are drawn: 2 and 3, not 4.
        const std::vector<std::string> ahead{stick.Path("Bilder/2.JPG").toStdString(),
                                             stick.Path("Bilder/3.BMP").toStdString()};
        QTRY_VERIFY(prepared.Settled() && prepared.ReadyPaths() == ahead);
        const QTemporaryDir target;
        window.dialogs.CopyTarget = [&](const CopyDialogSetup&) {
            return target.filePath("Kopie.BMP").toStdString();
        };

        stick.Pull();
        QElapsedTimer clock;
        clock.start();
        switch (action) {
            case Action::Last:
                Press(form, ">>");
                ExpectNotFound(form, "4 / 4");
                QVERIFY(window.dialogs.Boxes.empty());
                break;
            case Action::PreparedNeighbour:
                Press(form, ">");
                ExpectNotFound(form, "2 / 4");
                QVERIFY(window.dialogs.Boxes.empty());
                break;
            case Action::ListChoice:
                ClickListRow(*form.Parts().pictureList, 2);
                ExpectNotFound(form, "3 / 4");
                QVERIFY(window.dialogs.Boxes.empty());
                break;
            case Action::Zoom:
                HandleEvent([&] { form.Run(Command::Zoom); });
                QCOMPARE(window.dialogs.Boxes,
                         std::vector{CannotOpenBox(stick.Path("Bilder/1.BMP"))});
                QVERIFY(form.Session().View().Surface.isNull());
                QVERIFY(!form.Session().AtNaturalSize());
                break;
            case Action::Copy: {
                ClickCopy(form);
                const AnsweringDialogs::Box failed{"Info",
                                                   QString::fromStdString(CopyFailedText(
                                                       stick.Path("Bilder/1.BMP").toStdString(),
                                                       target.filePath("Kopie.BMP").toStdString())),
                                                   MessageIcon::None};
                QCOMPARE(window.dialogs.Boxes, std::vector{failed});
                QVERIFY(!QFileInfo::exists(target.filePath("Kopie.BMP")));
                break;
            }
        }
        QVERIFY(clock.elapsed() < LongestStepMs);
        QVERIFY(form.isVisible());

        // The stick is back at the same path: paging shows its pictures, drawn afresh.
        QVERIFY(stick.PlugIn());
        window.dialogs.Boxes.clear();
        Press(form, "<<");
        ExpectShown(form, stick.Path("Bilder/1.BMP"));
        Press(form, ">");
        ExpectShown(form, stick.Path("Bilder/2.JPG"));
        QCOMPARE(form.Session().View().Counter, "2 / 4");
        QVERIFY(window.dialogs.Boxes.empty());
    }

    // Pulled while the splash shows, after the pictures were listed and before picture 1: the
    // window opens with its not-found state and the full list, and goes on once it is back.
    void pulledBetweenListingAndFirstPicture() {
        if (!mounts_) QSKIP("mounting is not allowed here, so no stick can be unmounted");
        Stick stick;
        QVERIFY(stick.PlugIn(true));
        WindowOnStick window(stick.Folder());
        bool pulled = false;
        QTimer::singleShot(100, [&] {
            QVERIFY(window.splash.isVisible());
            stick.Pull();
            pulled = true;
            Click(&window.splash, {10, 10});
        });
        window.main.ShowMainWindow();
        QVERIFY(pulled);
        MainWindow& form = window.main;
        QVERIFY(form.isVisible());
        ExpectNotFound(form, "1 / 4");
        QCOMPARE(form.Parts().pictureList->Items.rowCount(), 4);
        QVERIFY(window.dialogs.Boxes.empty());

        QVERIFY(stick.PlugIn(true));
        Press(form, ">");
        ExpectShown(form, stick.Path("Bilder/2.JPG"));
        Press(form, "<");
        ExpectShown(form, stick.Path("Bilder/1.BMP"));
        QVERIFY(window.dialogs.Boxes.empty());
    }

  private:
    bool mounts_;
};

int main(int argc, char** argv) {
    const bool mounts = EnterPrivateMountNamespace();
    QApplication app(argc, argv);
    StickPulledTest test(mounts);
    return QTest::qExec(&test, argc, argv);
}

#include "test_stick_pulled.moc"
