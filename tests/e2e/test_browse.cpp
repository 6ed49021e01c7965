#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// Starts pixaro from a content folder on a private X server (no window manager), clicks ">",
// chooses list entries, and checks the preview in screenshots.
class BrowseTest : public QObject {
    Q_OBJECT

  private:
    QTemporaryDir content_;
    QTemporaryDir runtime_;
    QProcess xserver_;
    QProcess program_;
    QString display_;
    QPoint window_;  // the client area's top-left corner on the screen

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

    // The preview's pixel at (x, y) of its own area.
    static QColor PreviewPixel(const QImage& screen, QPoint window, int x, int y) {
        return screen.pixelColor(window + QPoint(276 + x, 11 + y));
    }

    // The preview shows `picture` in `drawn` (preview coordinates) with white around it.
    bool PreviewShows(QRect drawn, QColor colour) {
        const QImage screen = Screen();
        if (screen.isNull()) return false;
        auto at = [&](int x, int y) { return PreviewPixel(screen, window_, x, y); };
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

    void ClickAt(QPoint client) {
        const QPoint screen = window_ + client;
        Run("xdotool",
            {"mousemove", QString::number(screen.x()), QString::number(screen.y()), "click", "1"});
    }

    void Picture(const QString& name, QSize size, QColor colour) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        QVERIFY(image.save(content_.filePath("Bilder/" + name), "BMP"));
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
        Picture("1.BMP", {200, 100}, Qt::red);
        Picture("2.BMP", {100, 300}, Qt::blue);
        QVERIFY(QFile::copy(PIXARO_EXECUTABLE, content_.filePath("pixaro")));
        QFile::setPermissions(content_.filePath("pixaro"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        xserver_.start("Xvfb",
                       {"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
        QVERIFY(xserver_.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(xserver_.canReadLine(), 20000);
        display_ = ":" + QString::fromLatin1(xserver_.readLine()).trimmed();

        program_.setProcessEnvironment(Environment());
        program_.setWorkingDirectory(QDir::tempPath());  // never the content folder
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
            if (line.startsWith("WIDTH=")) QCOMPARE(line.mid(6).toInt(), 640);
            if (line.startsWith("HEIGHT=")) QCOMPARE(line.mid(7).toInt(), 480);
        }
        QCOMPARE(window_, QPoint((1024 - 640) / 2, (768 - 480) / 2));
    }

    void cleanupTestCase() {
        for (QProcess* process : {&program_, &xserver_}) {
            if (process->state() == QProcess::NotRunning) continue;
            process->terminate();
            if (!process->waitForFinished(5000)) process->kill();
            process->waitForFinished(5000);
        }
    }

    // Picture 1 (200 x 100) is enlarged to the preview's width: 338 x 169 from y 143.
    void firstPictureOnStart() {
        QTRY_VERIFY_WITH_TIMEOUT(PreviewShows(QRect(0, 143, 338, 169), Qt::red), 10000);
    }

    // ">" shows picture 2 (100 x 300): 152 x 456 from x 93, white bands beside it.
    void nextLabelButton() {
        ClickAt({160, 275});
        QTRY_VERIFY_WITH_TIMEOUT(PreviewShows(QRect(93, 0, 152, 456), Qt::blue), 10000);
    }

    // The list's first entry "Bild 1" brings picture 1 back; the arrow key then shows 2.
    void listEntryAndArrowKey() {
        ClickAt({120, 296 + 8});
        QTRY_VERIFY_WITH_TIMEOUT(PreviewShows(QRect(0, 143, 338, 169), Qt::red), 10000);
        Run("xdotool", {"key", "Down"});
        QTRY_VERIFY_WITH_TIMEOUT(PreviewShows(QRect(93, 0, 152, 456), Qt::blue), 10000);
    }
};

QTEST_GUILESS_MAIN(BrowseTest)
#include "test_browse.moc"
