#include <QBuffer>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <functional>

#include "Encode.h"
#include "ProgramOnX.h"
#include "metafile/MetafileWriters.h"

using pixaro::Bytes;
using pixaro::test::PrivateSessionBus;
using pixaro::test::ProgramOnX;

namespace {

// What showing a catalogue picture must end in.
enum class Outcome { Shown, NotFound, Refused };

// One kind of catalogue file: how it is written and what showing it gives. `message` is the
// error dialog's text for a refused file, as a pattern.
struct Kind {
    const char* name;
    const char* extension;
    std::function<Bytes()> make;
    Outcome outcome;
    const char* message = "";
};

Bytes FromImage(const QImage& image, const char* format) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return Bytes(data.begin(), data.end());
}

QImage Filled(QSize size, QColor colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

Bytes Bitmap(QSize size, QColor colour) { return FromImage(Filled(size, colour), "BMP"); }

Bytes Jpeg(QSize size, bool progressive) {
    return pixaro::test::EncodeJpeg(Filled(size, Qt::darkCyan), progressive);
}

Bytes Gif() {
    pixaro::test::GifFrame frame{0, 0, 40, 30, false, std::vector<std::uint8_t>(40 * 30, 90)};
    return pixaro::test::EncodeGif(40, 30, {frame});
}

Bytes Wmf() {
    using namespace pixaro::test;
    return WmfWriter().Brush(BsSolid, Blue, 0).Select(0).Rect(100, 100, 900, 700).Build();
}

Bytes Emf() {
    // A rectangle in the default brush.
    return pixaro::test::EmfWriter().Add(pixaro::test::EmrRectangle, {10, 10, 80, 60}).Build();
}

// A bitmap whose header declares far more pixels than a picture may have.
Bytes HugeBitmap() {
    Bytes file = Bitmap({8, 8}, Qt::red);
    for (int i = 0; i < 4; ++i) {
        file[18 + i] = static_cast<std::uint8_t>(40000 >> (8 * i));
        file[22 + i] = static_cast<std::uint8_t>(40000 >> (8 * i));
    }
    return file;
}

// A JPEG whose frame header declares far more pixels than a picture may have.
Bytes HugeJpeg() {
    Bytes file = Jpeg({16, 16}, false);
    pixaro::test::SetJpegFrameSize(file, 60000, 60000);
    return file;
}

Bytes Cut(Bytes file, std::size_t size) {
    file.resize(std::min(size, file.size()));
    return file;
}

Bytes Text() {
    const std::string text = "Dies ist kein Bild.\n";
    return Bytes(text.begin(), text.end());
}

// Damaged within its table: every byte after the first few flipped.
Bytes Scrambled(Bytes file, std::size_t keep) {
    for (std::size_t i = keep; i < file.size(); ++i) file[i] ^= 0x5A;
    return file;
}

const std::vector<Kind>& Kinds() {
    static const std::vector<Kind> kinds = {
        {"bitmap", ".BMP",
         [] {
             return Bitmap({60, 80}, Qt::red);
         },
         Outcome::Shown},
        {"jpeg", ".JPG",
         [] {
             return Jpeg({120, 90}, false);
         },
         Outcome::Shown},
        {"damaged bitmap", ".BMP",
         [] {
             return Scrambled(Bitmap({60, 80}, Qt::red), 2);
         },
         Outcome::Refused, "Bitmap ist ungültig\\."},
        {"gif", ".GIF", Gif, Outcome::Shown},
        {"truncated jpeg", ".JPG",
         [] {
             return Cut(Jpeg({120, 90}, false), 40);
         },
         Outcome::Refused, "JPEG-Fehlernr\\. \\d+\\."},
        {"placeable metafile", ".WMF", Wmf, Outcome::Shown},
        // Its header declares more pixels than its file holds.
        {"huge bitmap", ".BMP", HugeBitmap, Outcome::Refused, "Bitmap ist ungültig\\."},
        {"huge jpeg", ".JPG", HugeJpeg, Outcome::Refused, "Bild ist zu groß \\(60000 × 60000\\)"},
        {"progressive jpeg", ".JPG",
         [] {
             return Jpeg({900, 700}, true);
         },
         Outcome::Shown},
        {"text as gif", ".GIF", Text, Outcome::Refused, "Data is not in GIF format\\."},
        {"enhanced metafile", ".WMF", Emf, Outcome::Shown},
        {"bitmap as jpeg", ".JPG",
         [] {
             return Bitmap({30, 30}, Qt::green);
         },
         Outcome::Refused, "JPEG-Fehlernr\\. \\d+\\."},
        {"empty bitmap", ".BMP", [] { return Bytes(); }, Outcome::Refused,
         "Bitmap ist ungültig\\."},
        {"jpeg as metafile", ".WMF",
         [] {
             return Jpeg({40, 40}, false);
         },
         Outcome::Refused, "Metadatei ist ungültig\\."},
        {"truncated gif", ".GIF", [] { return Cut(Gif(), 12); }, Outcome::Refused,
         "[A-Z][^\\n]*\\."},
        // Removed after the program has counted it: shown as not found.
        {"removed", ".BMP",
         [] {
             return Bitmap({20, 20}, Qt::blue);
         },
         Outcome::NotFound},
    };
    return kinds;
}

// What the program's windows show, read through the accessibility bus.
struct State {
    QString counter;
    bool counterShowing = false;
    QString preview;
    QJsonArray windows;
    QString Describe() const {
        return QStringLiteral("counter %1 (%2), preview \"%3\", windows %4")
            .arg(counter, counterShowing ? "shown" : "hidden", preview,
                 QString::fromUtf8(QJsonDocument(windows).toJson(QJsonDocument::Compact)));
    }
};

}  // namespace

// Hundreds of good and bad pictures paged forwards and backwards through the real program for
// thousands of steps, with zoom, copy and print in between: every step ends as the user must
// see it, every error dialog is answered and closes, and the program's memory and open files
// stay flat from round to round.
class SoakTest : public QObject {
    Q_OBJECT

  private:
    static constexpr int PictureCount = 300;
    static constexpr int Rounds = 4;
    static constexpr int ZoomEvery = 9;     // shown pictures
    static constexpr int CopyEvery = 97;    // steps
    static constexpr int PrintEvery = 251;  // steps

    ProgramOnX program_;
    PrivateSessionBus sessionBus_;
    QProcess watcher_;
    QTemporaryDir home_;
    QString mainWindow_;
    QString shownFile_;    // the file name on show, empty when none
    QString captionFile_;  // the file name the caption names, empty for the not-found text
    int steps_ = 0;
    // Zoom, copy and print come at the same steps of every round, so that the first round does
    // all a later one does and what it sets up once counts in its memory.
    int roundSteps_ = 0;
    int roundShownSteps_ = 0;
    int prints_ = 0;

    static const Kind& KindOf(int number) {
        return Kinds()[static_cast<std::size_t>(number - 1) % Kinds().size()];
    }
    static QString FileName(int number) {
        return QString::number(number) + KindOf(number).extension;
    }
    QString CataloguePath(int number) {
        return program_.Content.filePath("Bilder/" + FileName(number));
    }

    void Key(const QString& keys) { program_.Run("xdotool", {"key", keys}); }

    State Read() {
        watcher_.write("\n");
        QDeadlineTimer deadline(20000);
        while (!watcher_.canReadLine() && watcher_.state() == QProcess::Running &&
               !deadline.hasExpired())
            watcher_.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
        const QJsonObject object = QJsonDocument::fromJson(watcher_.readLine()).object();
        return {object["counter"].toString(), object["counterShowing"].toBool(),
                object["preview"].toString(), object["windows"].toArray()};
    }

    // Reads until `done` holds; the last state read when it never does within 10 s.
    State Await(const std::function<bool(const State&)>& done) {
        QDeadlineTimer deadline(10000);
        State state = Read();
        while (!done(state) && !deadline.hasExpired()) {
            QTest::qWait(5);
            state = Read();
        }
        return state;
    }

    static bool Calm(const State& state) { return state.windows.isEmpty(); }

    // The one window besides the main window that is on screen, focused, as its title; there is
    // no window manager to give it the focus.
    QString FocusDialog() {
        const QStringList windows =
            QString::fromLatin1(program_.Run("xdotool", {"search", "--onlyvisible", "--pid",
                                                         QString::number(program_.ProgramId())}))
                .split(u'\n', Qt::SkipEmptyParts);
        QString title;
        for (const QString& window : windows) {
            if (window == mainWindow_) continue;
            program_.Run("xdotool", {"windowfocus", "--sync", window});
            title = QString::fromUtf8(program_.Run("xdotool", {"getwindowname", window})).trimmed();
        }
        return title;
    }
    void FocusMainWindow() { program_.Run("xdotool", {"windowfocus", "--sync", mainWindow_}); }

    // Answers the message box on show, which must carry `caption` and a text `text` matches.
    void AnswerMessage(const QString& caption, const QRegularExpression& text) {
        const State shown = Await([](const State& s) {
            return s.windows.size() == 1 && s.windows[0].toObject()["role"] == "alert";
        });
        QVERIFY2(shown.windows.size() == 1, qPrintable(shown.Describe()));
        const QJsonArray texts = shown.windows[0].toObject()["texts"].toArray();
        QVERIFY2(
            std::any_of(texts.begin(), texts.end(),
                        [&](const QJsonValue& t) { return text.match(t.toString()).hasMatch(); }),
            qPrintable(shown.Describe() + " expected " + text.pattern()));
        QCOMPARE(FocusDialog(), caption);
        Key("Return");
        const State after = Await(Calm);
        QVERIFY2(Calm(after), qPrintable(after.Describe()));
        FocusMainWindow();
    }

    // One step of paging: `key` leads to picture `number`, whose outcome is checked.
    void Step(const QString& key, int number) {
        ++steps_;
        ++roundSteps_;
        Key(key);
        const Kind& kind = KindOf(number);
        const QString counter = QStringLiteral("%1 / %2").arg(number).arg(PictureCount);
        if (kind.outcome == Outcome::Refused) {
            // Captioned with the executable's name, which keeps the case of its first letter.
            AnswerMessage("pixaro",
                          QRegularExpression("^" + QString::fromUtf8(kind.message) + "$"));
            if (QTest::currentTestFailed()) return;
            // Nothing is on show, though the caption still names the picture shown before.
            shownFile_.clear();
        } else {
            shownFile_ = kind.outcome == Outcome::Shown ? FileName(number) : QString();
            captionFile_ = shownFile_;
        }
        const QString shown =
            captionFile_.isEmpty() ? QString::fromUtf8("Bild nicht gefunden!") : captionFile_;
        const QString preview = QStringLiteral("Bild %1: %2").arg(counter, shown);
        const State state = Await([&](const State& s) {
            return s.counter == counter &&
                   (kind.outcome == Outcome::Refused ? s.preview.endsWith(": " + shown)
                                                     : s.preview == preview);
        });
        QVERIFY2(state.counter == counter && Calm(state),
                 qPrintable(QStringLiteral("picture %1 (%2): %3")
                                .arg(number)
                                .arg(kind.name, state.Describe())));
        if (kind.outcome == Outcome::Shown) {
            QVERIFY2(state.preview == preview,
                     qPrintable(state.Describe() + " expected " + preview));
            if (++roundShownSteps_ % ZoomEvery == 0) Zoom();
        }
        if (roundSteps_ % CopyEvery == 1) Copy();
        if (roundSteps_ % PrintEvery == 2) Print();
    }

    // Enter shows the picture at natural size with every control hidden, Enter again returns.
    void Zoom() {
        Key("Return");
        State state = Await([](const State& s) { return !s.counterShowing; });
        QVERIFY2(!state.counterShowing && Calm(state), qPrintable("zoom in: " + state.Describe()));
        Key("Return");
        state = Await([](const State& s) { return s.counterShowing; });
        QVERIFY2(state.counterShowing && Calm(state), qPrintable("zoom out: " + state.Describe()));
    }

    // Copy into the pictures folder under the file's own name, which is then removed again;
    // with nothing on show only the report that there is no picture comes.
    void Copy() {
        Key("ctrl+s");
        if (shownFile_.isEmpty()) {
            AnswerMessage("Fehler", QRegularExpression("^Bild konnte nicht gefunden werden!$"));
            return;
        }
        const State dialog = Await([](const State& s) {
            return s.windows.size() == 1 && s.windows[0].toObject()["name"] == "Kopieren nach";
        });
        QVERIFY2(dialog.windows.size() == 1, qPrintable(dialog.Describe()));
        FocusDialog();
        Key("Return");
        const QString source = program_.Content.filePath("Bilder/" + shownFile_);
        const QString target = home_.filePath("Pictures/" + shownFile_);
        AnswerMessage(
            "Info",
            QRegularExpression(
                "^" + QRegularExpression::escape(source + " wurde nach " + target + " kopiert.") +
                "$"));
        QVERIFY(QFile::remove(target));
    }

    // Print to the test queue's default printer; a PDF page comes out for a picture on show.
    void Print() {
        Key("ctrl+p");
        if (shownFile_.isEmpty()) return;
        const State dialog = Await([](const State& s) { return s.windows.size() == 1; });
        QVERIFY2(dialog.windows.size() == 1, qPrintable(dialog.Describe()));
        FocusDialog();
        Key("Return");
        const State after = Await(Calm);
        QVERIFY2(Calm(after), qPrintable("print: " + after.Describe()));
        FocusMainWindow();
        ++prints_;
        const QDir out(qEnvironmentVariable("PIXARO_PDF_OUT") + "/PixaroPDF");
        QTRY_COMPARE_WITH_TIMEOUT(out.entryList({"*.pdf"}, QDir::Files).size(), prints_, 60000);
    }

    struct Usage {
        qint64 residentKb = 0;
        qsizetype openFiles = 0;
        QStringList fileTargets;  // what the open descriptors name, to tell a leak by
    };

    // The processor time the program has used so far, in clock ticks.
    qint64 ProcessorTicks() {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(program_.ProgramId()));
        if (!stat.open(QIODevice::ReadOnly)) return -1;
        // The fields after the command's closing parenthesis; utime and stime are 12th and 13th.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        return fields.size() > 12 ? fields[11].toLongLong() + fields[12].toLongLong() : -1;
    }

    // Waits until the program has used no processor time for 300 ms: the pictures around the
    // one on show are drawn and nothing else is under way, the same state every round. A
    // measure taken while the worker is still drawing counts its transient buffers.
    void WaitUntilIdle() {
        QElapsedTimer clock;
        clock.start();
        qint64 last = ProcessorTicks();
        int stillFor = 0;
        while (stillFor < 300 && clock.elapsed() < 30000) {
            QTest::qWait(50);
            const qint64 now = ProcessorTicks();
            stillFor = now == last ? stillFor + 50 : 0;
            last = now;
        }
    }

    Usage Measure() {
        WaitUntilIdle();
        const QString process = QStringLiteral("/proc/%1/").arg(program_.ProgramId());
        QFile status(process + "status");
        Usage usage;
        if (status.open(QIODevice::ReadOnly))
            for (const QByteArray& line : status.readAll().split('\n'))
                if (line.startsWith("VmRSS:"))
                    usage.residentKb = line.mid(6).trimmed().split(' ')[0].toLongLong();
        // Every thread of the toolkit's own worker pools (smooth scaling) holds an event
        // descriptor; the pools grow with the load and shed threads idle for 30 s, so their
        // number says nothing of paging. What a leak would leave is files, pipes and sockets.
        const QDir descriptors(process + "fd");
        for (const QFileInfo& descriptor :
             descriptors.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
            if (const QString target = descriptor.symLinkTarget();
                !target.endsWith("anon_inode:[eventfd]"))
                usage.fileTargets << target;
        usage.openFiles = usage.fileTargets.size();
        return usage;
    }

    void StartWatcher() {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(program_.ExtraEnvironment);
        environment.insert("DISPLAY", program_.Display());
        watcher_.setProcessEnvironment(environment);
        watcher_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The program is on the bus a moment after the screen reader switch.
        QDeadlineTimer deadline(60000);
        do {
            watcher_.start(PIXARO_SOURCE_DIR "/tests/e2e/atspi_tree.py", {"pixaro", "watch"});
            QVERIFY(watcher_.waitForStarted());
            if (!Read().counter.isEmpty()) return;
            watcher_.kill();
            watcher_.waitForFinished();
            QTest::qWait(200);
        } while (!deadline.hasExpired());
        QFAIL("the program's counter never showed on the accessibility bus");
    }

  private slots:
    void initTestCase() {
        QString missing = ProgramOnX::MissingTool();
        if (QStandardPaths::findExecutable("dbus-daemon").isEmpty()) missing = "dbus-daemon";
        if (!missing.isEmpty()) QSKIP(qPrintable(missing + " is not installed"));
        QVERIFY(QDir(program_.Content.path()).mkpath("Bilder"));
        for (int number = 1; number <= PictureCount; ++number) {
            QFile file(CataloguePath(number));
            const Bytes bytes = KindOf(number).make();
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())),
                     qint64(bytes.size()));
        }
        QVERIFY(QDir(home_.path()).mkpath("Pictures"));

        sessionBus_.Start(program_);
        if (QTest::currentTestFailed()) return;
        program_.ExtraEnvironment.insert("HOME", home_.path());
        program_.ExtraEnvironment.insert("XDG_CONFIG_HOME", home_.filePath("config"));
        program_.Start();
        if (QTest::currentTestFailed()) return;
        mainWindow_ = QString::fromLatin1(
            program_.Run("xdotool", {"search", "--onlyvisible", "--name", "^Pixaro$"}).trimmed());
        for (int number = 1; number <= PictureCount; ++number)
            if (KindOf(number).outcome == Outcome::NotFound)
                QVERIFY(QFile::remove(CataloguePath(number)));
        program_.Run(PIXARO_SOURCE_DIR "/tests/e2e/atspi_tree.py", {"--enable"});
        StartWatcher();
    }

    void cleanupTestCase() {
        watcher_.kill();
        watcher_.waitForFinished();
        program_.Stop();
        sessionBus_.Stop();
    }

    void pagingKeepsMemoryAndFilesFlat() {
        // Picture 1 is shown at start: a bitmap.
        QVERIFY(KindOf(1).outcome == Outcome::Shown);
        shownFile_ = captionFile_ = FileName(1);
        Usage first;
        for (int round = 1; round <= Rounds; ++round) {
            roundSteps_ = roundShownSteps_ = 0;
            for (int number = 2; number <= PictureCount; ++number) {
                Step("Right", number);
                if (QTest::currentTestFailed()) return;
            }
            for (int number = PictureCount - 1; number >= 1; --number) {
                Step("Left", number);
                if (QTest::currentTestFailed()) return;
            }
            const Usage usage = Measure();
            qInfo("round %d: %d steps, %lld kB resident, %lld open files", round, steps_,
                  usage.residentKb, qint64(usage.openFiles));
            if (round == 1) {
                first = usage;
                continue;
            }

            QVERIFY2(usage.residentKb <= first.residentKb * 105 / 100,
                     qPrintable(QStringLiteral("%1 kB after round 1, %2 kB after round %3")
                                    .arg(first.residentKb)
                                    .arg(usage.residentKb)
                                    .arg(round)));
            QStringList added = usage.fileTargets;
            for (const QString& target : first.fileTargets) added.removeOne(target);
            QVERIFY2(usage.openFiles <= first.openFiles + 1,
                     qPrintable(QStringLiteral("%1 open files after round 1, %2 after round %3, "
                                               "new: %4")
                                    .arg(first.openFiles)
                                    .arg(usage.openFiles)
                                    .arg(round)
                                    .arg(added.join(", "))));
        }
    }
};

QTEST_GUILESS_MAIN(SoakTest)
#include "test_soak.moc"
