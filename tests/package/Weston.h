#pragma once

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace pixaro::test {

// A Wayland desktop whose compositor draws no window frames: weston with its desktop shell on a
// headless output of 1024 x 768, drawn in software on a plain background and seen through
// screenshots. It lives as long as the object.
class Weston {
  public:
    static constexpr QRgb Background = 0xff204060;

    static QString MissingTool() {
        for (const char* tool : {"weston", "weston-screenshooter"})
            if (QStandardPaths::findExecutable(tool).isEmpty()) return QString::fromLatin1(tool);
        return {};
    }

    // `runtimeFolder` is the session's private XDG_RUNTIME_DIR, where the socket is made.
    explicit Weston(QString runtimeFolder) : runtime_(std::move(runtimeFolder)) {}
    ~Weston() { Stop(); }

    void Start() {
        QVERIFY(work_.isValid());
        QFile config(work_.filePath("weston.ini"));
        QVERIFY(config.open(QIODevice::WriteOnly));
        // No panel, no picture and no animations: nothing on screen moves but the clients.
        config.write(QStringLiteral("[shell]\n"
                                    "background-color=0x%1\n"
                                    "background-image=\n"
                                    "panel-position=none\n"
                                    "locking=false\n"
                                    "animation=none\n"
                                    "startup-animation=none\n"
                                    "focus-animation=none\n")
                         .arg(Background, 8, 16, QLatin1Char('0'))
                         .toUtf8());
        config.close();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_RUNTIME_DIR", runtime_);
        environment.remove("WAYLAND_DISPLAY");
        environment.remove("DISPLAY");
        compositor_.setProcessEnvironment(environment);
        compositor_.setProcessChannelMode(QProcess::MergedChannels);
        // --debug lets the screenshot tool in.
        compositor_.start(
            "weston",
            {"--backend=headless-backend.so", "--use-pixman", "--width=1024", "--height=768",
             "--idle-time=0", "--socket=" + Socket, "--config=" + config.fileName(), "--debug"});
        QVERIFY(compositor_.waitForStarted());
        QTRY_VERIFY2_WITH_TIMEOUT(
            compositor_.state() != QProcess::Running || QFileInfo::exists(SocketPath()),
            qPrintable(Output()), 20000);
        QVERIFY2(compositor_.state() == QProcess::Running, qPrintable(Output()));
    }

    void Stop() {
        if (compositor_.state() == QProcess::NotRunning) return;
        compositor_.terminate();
        if (!compositor_.waitForFinished(5000)) compositor_.kill();
        compositor_.waitForFinished(5000);
    }

    QString Output() { return QString::fromLocal8Bit(compositor_.readAll()); }

    // The whole output as the compositor shows it; null when the tool failed.
    QImage Screen() {
        QTemporaryDir shots;
        QProcess tool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_RUNTIME_DIR", runtime_);
        environment.insert("WAYLAND_DISPLAY", Socket);
        tool.setProcessEnvironment(environment);
        tool.setWorkingDirectory(shots.path());
        tool.start("weston-screenshooter", {});
        if (!tool.waitForFinished(20000) || tool.exitCode() != 0) return {};
        const QStringList taken = QDir(shots.path()).entryList({"*.png"}, QDir::Files);
        if (taken.size() != 1) return {};
        return QImage(shots.filePath(taken.front())).convertToFormat(QImage::Format_RGB32);
    }

    const QString Socket = QStringLiteral("wayland-pixaro");

  private:
    QString SocketPath() const { return runtime_ + "/" + Socket; }

    QString runtime_;
    QTemporaryDir work_;
    QProcess compositor_;
};

}  // namespace pixaro::test
