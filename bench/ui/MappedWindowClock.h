#pragma once

// A private X server and a watcher of it: the time from starting a program to its first
// window being mapped, as an X client watching the screen sees it.
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>

namespace pixaro::bench {

class MappedWindowClock {
  public:
    bool Start() {
        server_.start("Xvfb",
                      {"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
        if (!server_.waitForReadyRead(20000)) return false;
        display_ = ":" + QString::fromLatin1(server_.readLine()).trimmed();
        // Every window mapped on the screen is reported as it happens.
        watcher_.setProcessEnvironment(Environment());
        watcher_.start("xev", {"-root", "-event", "substructure"});
        return watcher_.waitForStarted() && Settle();
    }

    ~MappedWindowClock() {
        for (QProcess* process : {&watcher_, &server_}) {
            process->kill();
            process->waitForFinished(5000);
        }
    }

    // Milliseconds from starting `program` to its window being mapped; negative when it fails.
    double StartUp(const QString& program, const QStringList& arguments = {}) {
        QProcess started;
        started.setProcessEnvironment(Environment());
        started.setWorkingDirectory(QDir::tempPath());
        watcher_.readAll();
        QElapsedTimer clock;
        clock.start();
        started.start(program, arguments);
        double mapped = -1;
        while (mapped < 0 && clock.elapsed() < 20000 && watcher_.waitForReadyRead(20000)) {
            while (watcher_.canReadLine())
                if (watcher_.readLine().startsWith("MapNotify event"))
                    mapped = static_cast<double>(clock.nsecsElapsed());
        }
        started.kill();
        started.waitForFinished(5000);
        Settle();
        return mapped / 1e6;
    }

  private:
    QProcessEnvironment Environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display_);
        env.insert("QT_QPA_PLATFORM", "xcb");
        return env;
    }

    // Waits until the watcher has been quiet for a while, so that one round's events (the end
    // of the last program) never count for the next.
    bool Settle() {
        while (watcher_.waitForReadyRead(300)) watcher_.readAll();
        return watcher_.state() == QProcess::Running;
    }

    QProcess server_;
    QProcess watcher_;
    QString display_;
};

}  // namespace pixaro::bench
