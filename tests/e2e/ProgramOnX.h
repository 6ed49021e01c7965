#pragma once

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>

namespace pixaro::test {

// The real program started from a content folder on a private X server (no window manager),
// driven by xdotool and seen through screenshots.
class ProgramOnX {
  public:
    QTemporaryDir Content;
    QPoint Window;  // the client area's top-left corner on the screen
    // Set before Start: more variables for the program and the tools.
    QProcessEnvironment ExtraEnvironment;
    // Set before Start: the screen's device pixels per window pixel (QT_SCALE_FACTOR).
    double Scale = 1;
    // Set before Start: whether the window lies centred on the screen. Under Wine the
    // program centres its Windows frame, whose caption X does not show.
    bool Centred = true;

    // Whether the tools are installed; the test is skipped when not.
    static QString MissingTool() {
        for (const char* tool : {"Xvfb", "xdotool", "import"})
            if (QStandardPaths::findExecutable(tool).isEmpty()) return QString::fromLatin1(tool);
        return {};
    }

    // The content folder holds "Bilder" from the start; the program is copied in last.
    void Start() {
        QVERIFY(Content.isValid() && runtime_.isValid());
        QVERIFY(QFile::setPermissions(runtime_.path(),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QVERIFY(QFile::copy(PIXARO_EXECUTABLE, Content.filePath("pixaro")));
        QFile::setPermissions(Content.filePath("pixaro"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        StartServer();
        if (QTest::currentTestFailed()) return;
        StartProgram({Content.filePath("pixaro")}, Environment(),
                     QDir::tempPath());  // never the content folder
    }

    // Xvfb, started through `launcher` when given (a command that runs it elsewhere, such as
    // in another root file system; its clients here still reach it by the display's number).
    void StartServer(const QStringList& launcher = {}) {
        const FailureReport reportOnFailure{*this};
        if (Scale != 1) ExtraEnvironment.insert("QT_SCALE_FACTOR", QString::number(Scale));
        const QString screen = Scale == 1 ? "1024x768x24" : "2048x1536x24";
        // -noreset: the server lives as long as the test and never regenerates itself when the
        // last client (an xdotool call before the program has connected) leaves.
        const QStringList command = launcher + QStringList{"Xvfb"};
        xserver_.start(command.first(),
                       command.mid(1) + QStringList{"-displayfd", "1", "-screen", "0", screen,
                                                    "-nolisten", "tcp", "-noreset"});
        QVERIFY(xserver_.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(xserver_.canReadLine(), 20000);
        display_ = ":" + QString::fromLatin1(xserver_.readLine()).trimmed();
    }

    // The program started by `command`; its main window is awaited and measured.
    void StartProgram(const QStringList& command, const QProcessEnvironment& environment,
                      const QString& workingDirectory) {
        const FailureReport reportOnFailure{*this};
        program_.setProcessEnvironment(environment);
        program_.setWorkingDirectory(workingDirectory);
        program_.setProcessChannelMode(QProcess::MergedChannels);
        program_.start(command.first(), command.mid(1));
        QVERIFY(program_.waitForStarted());
        QByteArray id;
        QTRY_VERIFY_WITH_TIMEOUT(
            program_.state() != QProcess::Running ||
                !(id = Run("xdotool", {"search", "--onlyvisible", "--name", "^Pixaro$"}).trimmed())
                     .isEmpty(),
            20000);
        QVERIFY2(program_.state() == QProcess::Running, "the program ended before its window");
        const QByteArray geometry = Run(
            "xdotool", {"getwindowgeometry", "--shell", QString::fromLatin1(id.split('\n')[0])});
        for (const QByteArray& line : geometry.split('\n')) {
            if (line.startsWith("X=")) Window.setX(line.mid(2).toInt());
            if (line.startsWith("Y=")) Window.setY(line.mid(2).toInt());
            if (line.startsWith("WIDTH=")) QCOMPARE(line.mid(6).toInt(), qRound(640 * Scale));
            if (line.startsWith("HEIGHT=")) QCOMPARE(line.mid(7).toInt(), qRound(480 * Scale));
        }
        if (Scale == 1 && Centred) QCOMPARE(Window, QPoint((1024 - 640) / 2, (768 - 480) / 2));
    }

    QString Display() const { return display_; }

    // Waits for the program to end by itself: its exit status, or -1 when it did not end
    // normally within `milliseconds`.
    int AwaitEnd(int milliseconds) {
        if (!program_.waitForFinished(milliseconds)) return -1;
        return program_.exitStatus() == QProcess::NormalExit ? program_.exitCode() : -1;
    }
    qint64 ProgramId() const { return program_.processId(); }

    void Stop() {
        for (QProcess* process : {&program_, &xserver_}) {
            if (process->state() == QProcess::NotRunning) continue;
            process->terminate();
            if (!process->waitForFinished(5000)) process->kill();
            process->waitForFinished(5000);
        }
    }

    QByteArray Run(const QString& tool, const QStringList& arguments) {
        QProcess process;
        process.setProcessEnvironment(Environment());
        process.start(tool, arguments);
        const bool finished = process.waitForFinished(20000);
        if (!finished || process.exitCode() != 0)
            toolFailures_ += QStringLiteral("%1 %2: %3 %4")
                                 .arg(tool, arguments.join(u' '),
                                      finished ? QStringLiteral("exit %1").arg(process.exitCode())
                                               : QStringLiteral("no end within 20 s"),
                                      QString::fromLocal8Bit(process.readAllStandardError()));
        if (!finished) return {};
        return process.readAllStandardOutput();
    }

    // A plain bitmap in "Bilder", written before the program starts.
    void Picture(const QString& name, QSize size, QColor colour) {
        QVERIFY(QDir(Content.path()).mkpath("Bilder"));
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        QVERIFY(image.save(Content.filePath("Bilder/" + name), "BMP"));
    }

    // The middle of the preview on the screen.
    QColor PreviewCentre() { return Screen().pixelColor(Window + QPoint(276 + 169, 11 + 228)); }

    QImage Screen() {
        lastScreen_ = QImage::fromData(Run("import", {"-window", "root", "png:-"}), "PNG")
                          .convertToFormat(QImage::Format_RGB32);
        return lastScreen_;
    }

    // What a failed test needs to explain itself: the program's own output, the X server's,
    // the tool calls that failed, and the last screenshot, saved in the build folder.
    void ReportFailure() {
        if (program_.state() != QProcess::NotRunning) program_.waitForReadyRead(200);
        qWarning().noquote()
            << "program output:\n"
            << QString::fromLocal8Bit(program_.readAll()) << "\nprogram state:" << program_.state()
            << "exit code:" << program_.exitCode() << "\nX server output:\n"
            << QString::fromLocal8Bit(xserver_.readAllStandardError())
            << "\nlast failed tool calls:\n"
            << toolFailures_.mid(std::max<qsizetype>(0, toolFailures_.size() - 10)).join(u'\n');
        if (lastScreen_.isNull() && xserver_.state() == QProcess::Running) Screen();
        const QString name = QStringLiteral("%1/%2-last-screen.png")
                                 .arg(QDir::currentPath(), QCoreApplication::applicationName());
        if (!lastScreen_.isNull() && lastScreen_.save(name))
            qWarning().noquote() << "last screenshot:" << name;
    }

    // The preview shows `picture` in `drawn` (preview coordinates) with white around it.
    bool PreviewShows(QRect drawn, QColor colour) {
        const QImage screen = Screen();
        if (screen.isNull()) return false;
        auto at = [&](int x, int y) { return PreviewPixel(screen, Window, x, y); };
        const QColor white(Qt::white);
        for (int y = 0; y < 456; y += 7)
            for (int x = 0; x < 338; x += 5)
                if (at(x, y) != (drawn.contains(x, y) ? colour : white)) return false;
        return at(drawn.left(), drawn.top()) == colour &&
               at(drawn.right(), drawn.bottom()) == colour &&
               (drawn.left() == 0 || at(drawn.left() - 1, drawn.top()) == white) &&
               (drawn.top() == 0 || at(drawn.left(), drawn.top() - 1) == white) &&
               (drawn.right() == 337 || at(drawn.right() + 1, drawn.bottom()) == white) &&
               (drawn.bottom() == 455 || at(drawn.right(), drawn.bottom() + 1) == white);
    }

    // xdotool arguments that put the pointer on a client-area point.
    QStringList MoveTo(QPoint client) const {
        const QPoint screen = Window + client;
        return {"mousemove", QString::number(screen.x()), QString::number(screen.y())};
    }

  private:
    // The preview's pixel at (x, y) of its own area.
    static QColor PreviewPixel(const QImage& screen, QPoint window, int x, int y) {
        return screen.pixelColor(window + QPoint(276 + x, 11 + y));
    }

    struct FailureReport {
        ProgramOnX& program;
        ~FailureReport() {
            if (QTest::currentTestFailed()) program.ReportFailure();
        }
    };

    QProcessEnvironment Environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display_);
        env.insert("XDG_RUNTIME_DIR", runtime_.path());
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert(ExtraEnvironment);
        return env;
    }

    QTemporaryDir runtime_;
    QProcess xserver_;
    QProcess program_;
    QString display_;
    QStringList toolFailures_;
    QImage lastScreen_;
};

// A session bus of the test's own, through which the program finds the accessibility bus.
class PrivateSessionBus {
  public:
    ~PrivateSessionBus() { Stop(); }
    // Starts the bus and hands its address to `program`; a failure fails the running test.
    void Start(ProgramOnX& program) {
        bus_.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        QVERIFY(bus_.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(bus_.canReadLine(), 20000);
        program.ExtraEnvironment.insert("DBUS_SESSION_BUS_ADDRESS",
                                        QString::fromUtf8(bus_.readLine()).trimmed());
    }
    void Stop() {
        if (bus_.state() == QProcess::NotRunning) return;
        bus_.terminate();
        if (!bus_.waitForFinished(5000)) bus_.kill();
    }

  private:
    QProcess bus_;
};

}  // namespace pixaro::test
