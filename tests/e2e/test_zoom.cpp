#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// Starts pixaro on a private X server (no window manager) with one picture larger than the
// window, then double-clicks the preview, drags the picture and double-clicks again, checking
// screenshots after each step.
class ZoomEndToEndTest : public QObject {
    Q_OBJECT

  private:
    QTemporaryDir content_;
    QTemporaryDir runtime_;
    QProcess xserver_;
    QProcess program_;
    QString display_;
    QPoint window_;  // the client area's top-left corner on the screen

    // 1000 x 800 grey with a red square at its top-left and a blue one at its bottom-right.
    static QImage Picture() {
        QImage image(1000, 800, QImage::Format_RGB32);
        image.fill(Qt::gray);
        QPainter painter(&image);
        painter.fillRect(0, 0, 100, 100, Qt::red);
        painter.fillRect(900, 700, 100, 100, Qt::blue);
        return image;
    }

    QProcessEnvironment Environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display_);
        env.insert("XDG_RUNTIME_DIR", runtime_.path());
        env.insert("QT_QPA_PLATFORM", "xcb");
        return env;
    }

    QByteArray Run(const QString& tool, const QStringList& arguments) {
        QProcess process;
        process.setProcessEnvironment(Environment());
        process.start(tool, arguments);
        if (!process.waitForFinished(20000)) return {};
        return process.readAllStandardOutput();
    }

    QImage Screen() {
        return QImage::fromData(Run("import", {"-window", "root", "png:-"}), "PNG")
            .convertToFormat(QImage::Format_RGB32);
    }

    // xdotool arguments that put the pointer on a client-area point.
    QStringList MoveTo(QPoint client) const {
        const QPoint screen = window_ + client;
        return {"mousemove", QString::number(screen.x()), QString::number(screen.y())};
    }

    // Each expected colour is found at its client-area point.
    bool Shows(const std::vector<std::pair<QPoint, QColor>>& expected) {
        const QImage screen = Screen();
        if (screen.isNull()) return false;
        for (const auto& [point, colour] : expected)
            if (screen.pixelColor(window_ + point) != colour) return false;
        return true;
    }

    void DoubleClickAt(QPoint client) {
        Run("xdotool",
            MoveTo(client) + QStringList{"click", "--repeat", "2", "--delay", "80", "1"});
    }

  private slots:
    void initTestCase() {
        for (const char* tool : {"Xvfb", "xdotool", "import"})
            if (QStandardPaths::findExecutable(tool).isEmpty())
                QSKIP(qPrintable(QStringLiteral("%1 is not installed").arg(tool)));
        QVERIFY(content_.isValid() && runtime_.isValid());
        QVERIFY(QFile::setPermissions(runtime_.path(),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QVERIFY(QDir(content_.path()).mkpath("Bilder"));
        QVERIFY(Picture().save(content_.filePath("Bilder/1.BMP"), "BMP"));
        QVERIFY(QFile::copy(PIXARO_EXECUTABLE, content_.filePath("pixaro")));
        QFile::setPermissions(content_.filePath("pixaro"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        xserver_.start("Xvfb",
                       {"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
        QVERIFY(xserver_.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(xserver_.canReadLine(), 20000);
        display_ = ":" + QString::fromLatin1(xserver_.readLine()).trimmed();

        program_.setProcessEnvironment(Environment());
        program_.setWorkingDirectory(QDir::tempPath());
        program_.start(content_.filePath("pixaro"), {});
        QVERIFY(program_.waitForStarted());
        QByteArray id;
        QTRY_VERIFY_WITH_TIMEOUT(
            !(id = Run("xdotool", {"search", "--onlyvisible", "--name", "^Pixaro$"}).trimmed())
                 .isEmpty(),
            20000);
        const QByteArray geometry = Run(
            "xdotool", {"getwindowgeometry", "--shell", QString::fromLatin1(id.split('\n')[0])});
        for (const QByteArray& line : geometry.split('\n')) {
            if (line.startsWith("X=")) window_.setX(line.mid(2).toInt());
            if (line.startsWith("Y=")) window_.setY(line.mid(2).toInt());
        }
        QVERIFY(!window_.isNull());
    }

    void cleanupTestCase() {
        for (QProcess* process : {&program_, &xserver_}) {
            if (process->state() == QProcess::NotRunning) continue;
            process->terminate();
            if (!process->waitForFinished(5000)) process->kill();
            process->waitForFinished(5000);
        }
    }

    // Fitted into the preview: 338 x 270 from y 93, the red square in its top-left corner.
    void fittedOnStart() {
        QTRY_VERIFY_WITH_TIMEOUT(Shows({{{276 + 169, 11 + 228}, Qt::gray},
                                        {{276 + 5, 11 + 96}, Qt::red},
                                        {{276 + 169, 11 + 50}, Qt::white}}),
                                 10000);
    }

    // The picture 1:1 from the window's corner; the list and label-buttons are gone.
    void doubleClickZooms() {
        DoubleClickAt({400, 200});
        QTRY_VERIFY_WITH_TIMEOUT(Shows({{{0, 0}, Qt::red},
                                        {{99, 99}, Qt::red},
                                        {{100, 100}, Qt::gray},
                                        {{150, 350}, Qt::gray},
                                        {{40, 312}, Qt::gray},
                                        {{639, 479}, Qt::gray}}),
                                 10000);
    }

    // A drag far up and left stops where the picture's bottom-right corner meets the
    // window's: the blue square fills the window's last 100 x 100 pixels.
    void dragPansWithinTheClamp() {
        QTest::qWait(700);  // past the double-click interval
        Run("xdotool", MoveTo({600, 440}) + QStringList{"mousedown", "1", "sleep", "0.1"} +
                           MoveTo({400, 300}) + QStringList{"sleep", "0.1"} + MoveTo({100, 50}) +
                           QStringList{"sleep", "0.1", "mouseup", "1"});
        QTRY_VERIFY_WITH_TIMEOUT(Shows({{{540, 380}, Qt::blue},
                                        {{639, 479}, Qt::blue},
                                        {{539, 379}, Qt::gray},
                                        {{0, 0}, Qt::gray}}),
                                 10000);
    }

    // A second double-click brings the normal view back with the picture fitted.
    void secondDoubleClickRestores() {
        QTest::qWait(700);
        DoubleClickAt({320, 240});
        QTRY_VERIFY_WITH_TIMEOUT(Shows({{{276 + 169, 11 + 228}, Qt::gray},
                                        {{276 + 5, 11 + 96}, Qt::red},
                                        {{276 + 169, 11 + 50}, Qt::white}}),
                                 10000);
        const QImage screen = Screen();
        QVERIFY(screen.pixelColor(window_ + QPoint(2, 2)) != QColor(Qt::gray));  // background
    }
};

QTEST_GUILESS_MAIN(ZoomEndToEndTest)
#include "test_zoom.moc"
