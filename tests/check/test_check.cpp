#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QDataStream>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "Encode.h"
#include "catalogue/WindowDesign.h"
#include "check/CatalogueCheck.h"
#include "check/ContactSheet.h"
#include "harness/FolderListing.h"
#include "metafile/MetafileWriters.h"
#include "ui/UiFixture.h"

using namespace pixaro;
using namespace pixaro::test;

using Plant = std::function<void(const ContentFolder&)>;
Q_DECLARE_METATYPE(Plant)

namespace {

struct Run {
    int status = -1;
    QJsonObject json;
    QByteArray output;
};

// The program as a publisher runs it. Unreadable files stay readable to root, so root
// runs it without the right to override file permissions.
Run RunCheck(const QStringList& arguments) {
    QString program = QStringLiteral(PIXARO_CHECK_EXECUTABLE);
    QStringList all = arguments;
    if (geteuid() == 0) {
        all.prepend(program);
        all.prepend(QStringLiteral("-dac_override,-dac_read_search"));
        all.prepend(QStringLiteral("--bounding-set"));
        program = QStringLiteral("setpriv");
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(program, all);
    Run run;
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.status = process.exitCode();
    run.output = process.readAllStandardOutput();
    run.json = QJsonDocument::fromJson(run.output).object();
    return run;
}

// "severity kind number path" for each finding, the path below the folder, sorted.
QStringList Findings(const QJsonObject& report) {
    const QString folder = report.value("folder").toString();
    QStringList lines;
    for (const QJsonValue& value : report.value("findings").toArray()) {
        const QJsonObject finding = value.toObject();
        const QJsonValue number = finding.value("number");
        lines << QStringLiteral("%1 %2 %3 %4")
                     .arg(finding.value("severity").toString(), finding.value("kind").toString(),
                          number.isNull() ? QStringLiteral("-") : QString::number(number.toInt()),
                          finding.value("path").toString().mid(folder.size()));
    }
    lines.sort();
    return lines;
}

QByteArray AsBytes(const Bytes& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<qsizetype>(bytes.size()));
}

QByteArray Jpeg(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(30, 120, 200));
    return AsBytes(EncodeJpeg(image, false));
}

QByteArray Png(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The first `fraction` of a file's bytes.
QByteArray CutTo(const QByteArray& file, double fraction) {
    return file.left(static_cast<qsizetype>(static_cast<double>(file.size()) * fraction));
}

// A photo cut short, baseline or progressive. Wide enough that the preview needs one pixel
// per block, which a progressive file's first scans give: the cut leaves them whole.
QByteArray CutPhoto(bool progressive) {
    return CutTo(AsBytes(EncodeJpeg(PhotoLikeImage(4200, 600), progressive)), 0.7);
}

// A photo with a stray restart marker halfway through its data, as where two pieces of
// different files were joined: libjpeg decodes the rest as grey.
QByteArray JpegWithStrayMarker() {
    QByteArray file = AsBytes(EncodeJpeg(PhotoLikeImage(400, 300), false));
    const qsizetype scan = file.indexOf("\xFF\xDA");
    const qsizetype data = scan + 2 +
                           (static_cast<std::uint8_t>(file[scan + 2]) << 8 |
                            static_cast<std::uint8_t>(file[scan + 3]));
    qsizetype at = data + (file.size() - data) / 2;
    while (file[at - 1] == '\xFF' || file[at] == '\xFF' || file[at + 1] == '\xFF') ++at;
    file[at] = '\xFF';
    file[at + 1] = '\xD5';
    return file;
}

// A GIF whose image data ends (with its end code) after 32 of the 64 rows its image
// descriptor declares: it loads, and the rows after the end stay undrawn.
QByteArray GifEndingEarly() {
    QByteArray file = AsBytes(
        EncodeGif(64, 64, {GifFrame{0, 0, 64, 32, false, std::vector<std::uint8_t>(64 * 32, 7)}}));
    qsizetype at = 13 + 3 * 256;  // header, screen, global colour map
    while (file[at] == '!') {     // extensions
        at += 2;
        while (file[at] != 0) at += 1 + static_cast<std::uint8_t>(file[at]);
        ++at;
    }
    file[at + 7] = 64;  // the image descriptor's height
    return file;
}

// A 4 × 4 run-length bitmap whose end-of-bitmap code comes after its second row.
QByteArray RleBitmapEndingEarly() {
    const QByteArray data("\x04\x01\x00\x00\x04\x01\x00\x00\x00\x01", 10);
    QByteArray file;
    QDataStream out(&file, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    const quint32 offset = 14 + 40 + 2 * 4;
    out.writeRawData("BM", 2);
    out << quint32(offset + data.size()) << quint32(0) << offset;
    out << quint32(40) << qint32(4) << qint32(4) << quint16(1) << quint16(8) << quint32(1)
        << quint32(data.size()) << qint32(0) << qint32(0) << quint32(2) << quint32(0);
    out << quint32(0xFFFFFF) << quint32(0x0000FF);
    out.writeRawData(data.constData(), static_cast<int>(data.size()));
    return file;
}

// A placeable metafile cut inside its last drawing record, before the end record.
QByteArray MetafileEndingEarly() {
    const QByteArray file =
        AsBytes(WmfWriter().Brush(BsSolid, Red, 0).Select(0).Rect(0, 0, 500, 500).Build());
    return file.left(file.size() - 6 - 4);
}

QByteArray JpegClaiming(int width, int height) {
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::gray);
    Bytes bytes = EncodeJpeg(image, false);
    SetJpegFrameSize(bytes, width, height);
    return AsBytes(bytes);
}

QByteArray Gif() {
    return AsBytes(
        EncodeGif(8, 6, {GifFrame{0, 0, 8, 6, false, std::vector<std::uint8_t>(48, 90)}}));
}

// A Windows metafile as it comes without the placeable header: its standard header and the
// end record.
QByteArray BareWmf() {
    const std::uint16_t words[] = {1, 9, 0x0300, 12, 0, 0, 3,
                                   0, 0, 3,      0,  0};  // header (9 words), end record (3 words)
    return QByteArray(reinterpret_cast<const char*>(words), sizeof words);
}

void Good(const ContentFolder& content, const QString& relative) {
    if (relative.endsWith(".GIF", Qt::CaseInsensitive))
        content.Bytes(relative, Gif());
    else if (relative.endsWith(".JPG", Qt::CaseInsensitive))
        content.Bytes(relative, Jpeg({120, 90}));
    else
        content.Picture(relative, {90, 120}, Qt::darkGreen);
}

void Text(const ContentFolder& content, const QString& relative) {
    content.Bytes(relative, "Text\r\n");
}

// "kind number path" for each finding and "role path type size shows" for each file.
QStringList Summary(const check::Report& report) {
    QStringList lines;
    for (const check::Finding& finding : report.findings)
        lines << QStringLiteral("%1 %2 %3")
                     .arg(QString::fromStdString(finding.kind))
                     .arg(finding.number.value_or(0))
                     .arg(QString::fromStdString(finding.path));
    for (const check::FoundFile& file : report.files)
        lines << QStringLiteral("%1 %2 %3 %4x%5 %6")
                     .arg(QString::fromStdString(file.role), QString::fromStdString(file.path),
                          QString::fromStdString(file.type))
                     .arg(file.width)
                     .arg(file.height)
                     .arg(file.shows);
    return lines;
}

}  // namespace

class TestCheck : public QObject {
    Q_OBJECT

  private slots:
    // One planted problem per folder, read back from the program's JSON. Where the viewer
    // reports the problem itself, the report quotes the viewer's own message.
    void findings_data() {
        QTest::addColumn<Plant>("plant");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("saying");      // a part of the finding's message
        QTest::addColumn<bool>("viewerMessage");  // the message quotes the viewer's dialog
        const auto picture1 = [](const ContentFolder& c) { Good(c, "Bilder/1.JPG"); };
        QTest::newRow("clean") << Plant([](const ContentFolder& c) {
            c.Picture("Splash.BMP", {320, 240}, Qt::yellow);
            c.Bytes("Backg.JPG", Jpeg({640, 480}));
            Good(c, "Bilder/Gewinn.JPG");
            Text(c, "Gewinn.txt");
            Text(c, "BESTLLG.TXT");
            Good(c, "Bilder/1.JPG");
            Good(c, "Bilder/2.GIF");
            Good(c, "Bilder/3.BMP");
        }) << QStringList() << 0
                               << QStringList() << "" << false;
        QTest::newRow("gap") << Plant([](const ContentFolder& c) {
            for (const char* name :
                 {"Bilder/1.JPG", "Bilder/2.JPG", "Bilder/4.JPG", "Bilder/5.bmp"})
                Good(c, name);
        }) << QStringList() << 1
                             << QStringList{"error gap 3 Bilder/"}
                             << "number 3 is missing, so the catalogue ends at 2: 4.JPG, 5.bmp "
                                "are never shown"
                             << false;
        // Names meant as content that the viewer never looks up.
        QTest::newRow("misnamed, .jpeg") << Plant([](const ContentFolder& c) {
            Good(c, "Bilder/1.JPG");
            c.Bytes("Bilder/2.jpeg", Jpeg({40, 30}));
        }) << QStringList() << 1 << QStringList{"error misnamed 2 Bilder/2.jpeg"}
                                         << "tries only .JPG, .GIF, .BMP and .WMF; rename it to "
                                            "2.JPG"
                                         << false;
        QTest::newRow("misnamed, GIF as .tif") << Plant([](const ContentFolder& c) {
            Good(c, "Bilder/1.JPG");
            c.Bytes("Bilder/2.tif", Gif());
        }) << QStringList() << 1 << QStringList{"error misnamed 2 Bilder/2.tif"}
                                               << "rename it to 2.GIF" << false;
        QTest::newRow("misnamed, PNG") << Plant([](const ContentFolder& c) {
            Good(c, "Bilder/1.JPG");
            c.Bytes("Bilder/2.png", Png({40, 30}));
        }) << QStringList() << 1 << QStringList{"error misnamed 2 Bilder/2.png"}
                                       << "a PNG picture, a type the viewer cannot show: "
                                          "convert it to JPEG and rename it to 2.JPG"
                                       << false;
        QTest::newRow("misnamed, leading zero") << Plant([](const ContentFolder& c) {
            Good(c, "Bilder/1.JPG");
            Good(c, "Bilder/02.JPG");
        }) << QStringList() << 1 << QStringList{"error misnamed 2 Bilder/02.JPG"}
                                                << "without leading zeros; rename it to 2.JPG"
                                                << false;
        QTest::newRow("misnamed, space") << Plant([](const ContentFolder& c) {
            Good(c, "Bilder/1.JPG");
            Good(c, "Bilder/2 .JPG");
        }) << QStringList() << 1 << QStringList{"error misnamed 2 Bilder/2 .JPG"}
                                         << "has a space; rename it to 2.JPG" << false;
        QTest::newRow("misnamed, empty") << Plant([](const ContentFolder& c) {
            Good(c, "Bilder/1.JPG");
            c.Bytes("Bilder/2.jpe", {});
        }) << QStringList() << 1 << QStringList{"error misnamed 2 Bilder/2.jpe"}
                                         << "tries only .JPG, .GIF, .BMP and .WMF; it is an empty "
                                            "file"
                                         << false;
        QTest::newRow("misnamed, a second picture 1") << Plant([](const ContentFolder& c) {
            Good(c, "Bilder/1.JPG");
            Good(c, "Bilder/001.GIF");
        }) << QStringList() << 0 << QStringList{"warning misnamed 1 Bilder/001.GIF"}
                                                      << "picture 1 is 1.JPG already" << false;
        QTest::newRow("misnamed, background") << Plant([](const ContentFolder& c) {
            Good(c, "Bilder/1.JPG");
            c.Bytes("Backg.jpeg", Jpeg({640, 480}));
        }) << QStringList() << 1 << QStringList{"error misnamed - Backg.jpeg"}
                                              << "the background picture: the viewer tries only "
                                                 ".JPG, .GIF, .BMP and .WMF; rename it to Backg.JPG"
                                              << false;
        QTest::newRow("misnamed, prize beside the program")
            << Plant([](const ContentFolder& c) {
                   Good(c, "Bilder/1.JPG");
                   Good(c, "Gewinn.BMP");
                   Text(c, "Gewinn.txt");
               })
            << QStringList() << 1
            << QStringList{"error misnamed - Gewinn.BMP", "warning prize-text - Gewinn.txt"}
            << "Gewinn" << false;
        // Damage the viewer shows without a word.
        QTest::newRow("truncated, JPEG")
            << Plant([](const ContentFolder& c) { c.Bytes("Bilder/1.JPG", CutPhoto(false)); })
            << QStringList() << 1 << QStringList{"error truncated 1 Bilder/1.JPG"}
            << "cut short and shows only in part: Premature end of "
               "JPEG file"
            << false;
        QTest::newRow("truncated, progressive JPEG past the preview's scans")
            << Plant([](const ContentFolder& c) { c.Bytes("Bilder/1.JPG", CutPhoto(true)); })
            << QStringList() << 1 << QStringList{"error truncated 1 Bilder/1.JPG"}
            << "Premature end of JPEG file" << false;
        QTest::newRow("corrupt, JPEG")
            << Plant([](const ContentFolder& c) { c.Bytes("Bilder/1.JPG", JpegWithStrayMarker()); })
            << QStringList() << 1 << QStringList{"error corrupt 1 Bilder/1.JPG"}
            << "holds corrupt data and shows damaged: Corrupt JPEG data" << false;
        QTest::newRow("truncated, GIF")
            << Plant([](const ContentFolder& c) { c.Bytes("Bilder/1.GIF", GifEndingEarly()); })
            << QStringList() << 1 << QStringList{"error truncated 1 Bilder/1.GIF"}
            << "of its 64 rows" << false;
        QTest::newRow("truncated, bitmap") << Plant([](const ContentFolder& c) {
            c.Bytes("Bilder/1.BMP", RleBitmapEndingEarly());
        }) << QStringList() << 1 << QStringList{"error truncated 1 Bilder/1.BMP"}
                                           << "ends after 2 of its 4 rows" << false;
        QTest::newRow("truncated, metafile")
            << Plant([](const ContentFolder& c) { c.Bytes("Bilder/1.WMF", MetafileEndingEarly()); })
            << QStringList() << 1 << QStringList{"error truncated 1 Bilder/1.WMF"}
            << "records end before the end record" << false;
        // What a file is, when it is not what its name says.
        QTest::newRow("wrong-type, PNG") << Plant([](const ContentFolder& c) {
            c.Bytes("Bilder/1.JPG", Png({20, 20}));
        }) << QStringList() << 1 << QStringList{"error wrong-type 1 Bilder/1.JPG"}
                                         << "1.JPG is a PNG picture, a type the viewer cannot show"
                                         << true;
        QTest::newRow("wrong-type, empty file")
            << Plant([](const ContentFolder& c) { c.Bytes("Bilder/1.JPG", {}); }) << QStringList()
            << 1 << QStringList{"error wrong-type 1 Bilder/1.JPG"} << "1.JPG is an empty file"
            << true;
        QTest::newRow("wrong-type, GIF")
            << Plant([](const ContentFolder& c) { c.Bytes("Bilder/1.BMP", Gif()); })
            << QStringList() << 1 << QStringList{"error wrong-type 1 Bilder/1.BMP"}
            << "1.BMP is a GIF picture: name it 1.GIF" << true;
        QTest::newRow("shadowed") << Plant([](const ContentFolder& c) {
            for (const char* name : {"Bilder/1.JPG", "Bilder/2.JPG", "Bilder/2.BMP"}) Good(c, name);
        }) << QStringList() << 0 << QStringList{"warning shadowed 2 Bilder/2.BMP"}
                                  << "2.JPG never" << false;
        QTest::newRow("case-twin") << Plant([](const ContentFolder& c) {
            Good(c, "Bilder/1.JPG");
            c.Picture("Bilder/2.jpg", {20, 20}, Qt::red);
            c.Picture("Bilder/2.JPG", {20, 20}, Qt::blue);
        }) << QStringList() << 0 << QStringList{"warning case-twin 2 Bilder/2.JPG"}
                                   << "2.JPG is used" << false;
        QTest::newRow("not-a-file") << Plant([](const ContentFolder& c) {
            Good(c, "Bilder/1.JPG");
            QCOMPARE(mkfifo(QFile::encodeName(c.Path("Bilder/2.JPG")).constData(), 0600), 0);
        }) << QStringList() << 1 << QStringList{"error not-a-file 2 Bilder/2.JPG"}
                                    << "a FIFO" << false;
        QTest::newRow("unreadable") << Plant([](const ContentFolder& c) {
            Good(c, "Bilder/1.JPG");
            Good(c, "Bilder/2.BMP");
            QVERIFY(QFile::setPermissions(c.Path("Bilder/2.BMP"), QFileDevice::WriteOwner));
        }) << QStringList() << 1 << QStringList{"error unreadable 2 Bilder/2.BMP"}
                                    << "kann nicht geöffnet werden" << false;
        QTest::newRow("damaged") << Plant([](const ContentFolder& c) {
            c.Bytes("Bilder/1.JPG", JpegDamagedAfterHeader());
        }) << QStringList() << 1 << QStringList{"error damaged 1 Bilder/1.JPG"}
                                 << "" << true;
        QTest::newRow("too-large") << Plant([](const ContentFolder& c) {
            c.Bytes("Bilder/1.JPG", JpegClaiming(20000, 20000));
        }) << QStringList() << 1 << QStringList{"error too-large 1 Bilder/1.JPG"}
                                   << "" << true;
        QTest::newRow("slow") << Plant(picture1) << QStringList{"--slow", "0"} << 0
                              << QStringList{"warning slow 1 Bilder/1.JPG"} << " s to load"
                              << false;
        QTest::newRow("not-placeable")
            << Plant([](const ContentFolder& c) { c.Bytes("Bilder/1.WMF", BareWmf()); })
            << QStringList() << 1 << QStringList{"error not-placeable 1 Bilder/1.WMF"} << ""
            << true;
        QTest::newRow("prize-text, no text") << Plant([](const ContentFolder& c) {
            Good(c, "Bilder/1.JPG");
            Good(c, "Bilder/Gewinn.BMP");
        }) << QStringList() << 0 << QStringList{"warning prize-text - Gewinn.txt"}
                                             << "no Gewinn.txt" << false;
        QTest::newRow("prize-text, no picture") << Plant([](const ContentFolder& c) {
            Good(c, "Bilder/1.JPG");
            Text(c, "Gewinn.txt");
        }) << QStringList() << 0 << QStringList{"warning prize-text - Gewinn.txt"}
                                                << "never opened" << false;
        QTest::newRow("slide-show, bad length") << Plant([](const ContentFolder& c) {
            Good(c, "Bilder/1.JPG");
            c.Bytes("Diashow.txt", "1\n");
        }) << QStringList() << 0 << QStringList{"warning slide-show - Diashow.txt"}
                                                << "every 5 seconds" << false;
        QTest::newRow("slide-show, good length") << Plant([](const ContentFolder& c) {
            Good(c, "Bilder/1.JPG");
            c.Bytes("Diashow.txt", "8\r\n");
        }) << QStringList() << 0 << QStringList() << ""
                                                 << false;
        QTest::newRow("background-size, cropped") << Plant([](const ContentFolder& c) {
            Good(c, "Bilder/1.JPG");
            c.Bytes("Backg.JPG", Jpeg({800, 600}));
        }) << QStringList() << 0 << QStringList{"warning background-size - Backg.JPG"}
                                                  << "cropped" << false;
        QTest::newRow("background-size, small") << Plant([](const ContentFolder& c) {
            Good(c, "Bilder/1.JPG");
            c.Picture("Backg.BMP", {640, 400}, Qt::cyan);
        }) << QStringList() << 0 << QStringList{"warning background-size - Backg.BMP"}
                                                << "does not cover" << false;
        QTest::newRow("splash-size, cropped") << Plant([](const ContentFolder& c) {
            Good(c, "Bilder/1.JPG");
            c.Picture("Splash.BMP", {400, 240}, Qt::yellow);
        }) << QStringList() << 0 << QStringList{"warning splash-size - Splash.BMP"}
                                              << "400 × 240, not 320 × 240: it is cropped at the "
                                                 "right"
                                              << false;
        QTest::newRow("splash-size, small") << Plant([](const ContentFolder& c) {
            Good(c, "Bilder/1.JPG");
            c.Bytes("Splash.JPG", Jpeg({300, 240}));
        }) << QStringList() << 0 << QStringList{"warning splash-size - Splash.JPG"}
                                            << "does not cover the window" << false;
        QTest::newRow("empty") << Plant([](const ContentFolder&) {}) << QStringList() << 1
                               << QStringList{"error empty - Bilder/"} << "no picture 1" << false;
    }
    void findings() {
        QFETCH(Plant, plant);
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QStringList, expected);
        QFETCH(QString, saying);
        QFETCH(bool, viewerMessage);
        ContentFolder content;
        plant(content);
        if (QTest::currentTestFailed()) return;
        // Only the row about slowness lowers the bar: a loaded machine must not make a small
        // picture slow in the others.
        if (!arguments.contains("--slow"))
            arguments << "--slow"
                      << "60";
        const Run run = RunCheck(arguments + QStringList{"--json", content.Path("")});
        QCOMPARE(run.status, status);
        QCOMPARE(Findings(run.json), expected);
        QCOMPARE(run.json.value("folder").toString(), content.Path(""));
        const QJsonArray findings = run.json.value("findings").toArray();
        for (const QJsonValue& finding : findings)
            QVERIFY2(finding.toObject().value("message").toString().contains(saying),
                     qPrintable(finding.toObject().value("message").toString()));
        if (viewerMessage) {
            RecordedDialogs dialogs;
            Windows windows(content);
            windows.main->ShowMainWindow();
            QCOMPARE(dialogs.Boxes.size(), std::size_t{1});
            const QString message = findings.first().toObject().value("message").toString();
            QVERIFY2(message.contains(u'"' + dialogs.Boxes.front().Text + u'"'),
                     qPrintable(message + " / " + dialogs.Boxes.front().Text));
        }
    }

    // What was found: each picture with its type, natural size and file size.
    void filesAreDescribed() {
        ContentFolder content;
        Good(content, "Bilder/1.JPG");
        Good(content, "Bilder/2.GIF");
        content.Bytes("Backg.JPG", Jpeg({640, 480}));
        Text(content, "BESTLLG.TXT");
        const Run run = RunCheck({"--json", content.Path("")});
        QCOMPARE(run.status, 0);
        QCOMPARE(run.json.value("pictures").toInt(), 2);
        QStringList files;
        for (const QJsonValue& value : run.json.value("files").toArray()) {
            const QJsonObject file = value.toObject();
            const QString path = file.value("path").toString();
            QCOMPARE(file.value("bytes").toInteger(), QFileInfo(path).size());
            files << QStringLiteral("%1 %2 %3 %4x%5")
                         .arg(file.value("role").toString(), QFileInfo(path).fileName(),
                              file.value("type").toString())
                         .arg(file.value("width").toInt())
                         .arg(file.value("height").toInt());
        }
        QCOMPARE(files,
                 QStringList({"background Backg.JPG JPEG 640x480", "picture 1.JPG JPEG 120x90",
                              "picture 2.GIF GIF 8x6", "order form BESTLLG.TXT text 0x0"}));
    }

    // Checks run on several threads at once, each with workers of its own, report what one
    // check alone reports. Names in other case make every probe read the folder listings,
    // and folders this new are read afresh on each probe.
    void checksOnManyThreadsAgree() {
        std::vector<std::unique_ptr<ContentFolder>> folders;
        for (int f = 0; f < 3; ++f) {
            auto& content = *folders.emplace_back(std::make_unique<ContentFolder>());
            Good(content, "Bilder/1.jpg");
            Good(content, "Bilder/2.Gif");
            Good(content, "Bilder/3.bmp");
            Good(content, "Bilder/3.JPG");
            Good(content, QStringLiteral("Bilder/%1.JPG").arg(5 + f));
            Good(content, "backg.jpg");
            Text(content, "bestllg.txt");
        }
        check::Options options;
        options.threads = 2;
        options.slowSeconds = 1e9;
        std::vector<QStringList> alone;
        for (const auto& content : folders)
            alone.push_back(Summary(check::CheckFolder(content->Folder(), options)));
        QVERIFY(alone[0].contains(
            QStringLiteral("shadowed 3 %1").arg(folders[0]->Path("Bilder/3.BMP"))));
        constexpr int Threads = 8, Rounds = 20;
        std::vector<std::vector<QStringList>> seen(Threads);
        {
            std::vector<std::jthread> threads;
            for (int t = 0; t < Threads; ++t)
                threads.emplace_back([&, t] {
                    for (int round = 0; round < Rounds; ++round) {
                        const auto& content = folders[static_cast<std::size_t>(t + round) % 3];
                        seen[t].push_back(Summary(check::CheckFolder(content->Folder(), options)));
                    }
                });
        }
        for (int t = 0; t < Threads; ++t)
            for (int round = 0; round < Rounds; ++round)
                QCOMPARE(seen[t][static_cast<std::size_t>(round)],
                         alone[static_cast<std::size_t>(t + round) % 3]);
    }

    void folderThatCannotBeChecked_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("missing folder") << QStringList{"--json", "/nonexistent/katalog"};
        QTest::newRow("a file") << QStringList{"--json", QStringLiteral(PIXARO_CHECK_EXECUTABLE)};
        QTest::newRow("no folder") << QStringList{"--json"};
        QTest::newRow("unknown option") << QStringList{"--fast", "."};
    }
    void folderThatCannotBeChecked() {
        QFETCH(QStringList, arguments);
        const Run run = RunCheck(arguments);
        QCOMPARE(run.status, 2);
        QVERIFY(run.output.isEmpty());
    }

    // The check, its sheet included, writes nothing into the folder.
    void leavesTheFolderAsItWas() {
        ContentFolder content;
        Good(content, "Bilder/1.JPG");
        content.Bytes("Bilder/2.JPG", JpegDamagedAfterHeader());
        Good(content, "Bilder/Gewinn.BMP");
        const QStringList before = FolderListing(content.Path(""));
        QTemporaryDir elsewhere;
        const Run run = RunCheck({"--sheet", elsewhere.filePath("sheet.png"), content.Path("")});
        QCOMPARE(run.status, 1);
        QVERIFY(run.output.contains("damaged"));
        QCOMPARE(FolderListing(content.Path("")), before);
    }

    // Each cell of the demo catalogue's sheet holds exactly what the window's preview shows
    // for that picture.
    void sheetCellsAreThePreviews() {
        QTemporaryDir demo;
        QCOMPARE(QProcess::execute(QStringLiteral(PIXARO_MAKE_DEMO), {demo.path()}), 0);
        const QString sheetPath = demo.filePath("sheet.png");
        const Run run = RunCheck({"--json", "--sheet", sheetPath, demo.path()});
        QCOMPARE(run.status, 0);
        QCOMPARE(Findings(run.json), QStringList());
        const int pictures = run.json.value("pictures").toInt();
        QCOMPARE(pictures, 12);
        const QImage sheet = QImage(sheetPath).convertToFormat(QImage::Format_RGB32);
        const check::SheetLayout layout =
            check::PngLayout({design::PreviewBoxWidth, design::PreviewBoxHeight},
                             static_cast<std::size_t>(pictures));
        QCOMPARE(sheet.size(), layout.SheetSize(static_cast<std::size_t>(pictures)));
        MainWindow form(demo.path().toStdString() + "/");
        for (int number = 1; number <= pictures; ++number) {
            form.Session().ShowNumber(static_cast<std::uint16_t>(number));
            const QImage preview =
                form.Parts().preview->Canvas().convertToFormat(QImage::Format_RGB32);
            QVERIFY2(sheet.copy(layout.CellRect(static_cast<std::size_t>(number - 1))) == preview,
                     qPrintable(QString::number(number)));
        }
    }

    // A picture that fails is framed in red; the PDF form holds sixteen previews a page.
    void sheetMarksFailuresAndPaginates() {
        ContentFolder content;
        for (const char* name : {"Bilder/1.JPG", "Bilder/3.BMP", "Bilder/4.JPG", "Bilder/5.JPG"})
            Good(content, name);
        content.Bytes("Bilder/2.JPG", JpegDamagedAfterHeader());
        QTemporaryDir out;
        QCOMPARE(RunCheck({"--sheet", out.filePath("s.png"), content.Path("")}).status, 1);
        const QImage sheet(out.filePath("s.png"));
        const check::SheetLayout layout =
            check::PngLayout({design::PreviewBoxWidth, design::PreviewBoxHeight}, 5);
        const QColor red(0xd0, 0, 0);
        for (std::size_t index = 0; index < 5; ++index) {
            const QRect cell = layout.CellRect(index);
            QCOMPARE(sheet.pixelColor(cell.left() - 2, cell.center().y()) == red, index == 1);
        }
        for (int number = 6; number <= 17; ++number)
            Good(content, QStringLiteral("Bilder/%1.JPG").arg(number));
        QCOMPARE(RunCheck({"--sheet", out.filePath("s.pdf"), content.Path("")}).status, 1);
        QFile pdf(out.filePath("s.pdf"));
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        const QByteArray bytes = pdf.readAll();
        QVERIFY(bytes.startsWith("%PDF-"));
        QCOMPARE(bytes.count("/Type /Page\n"), 2);
    }

    // The publisher's 15.jpeg with 40 pictures: the file is named once with what to call it,
    // the gap once with every file beyond it.
    void gapNamedOnceWithTheFileMeantForIt() {
        ContentFolder content;
        for (int number = 1; number <= 40; ++number)
            if (number != 15) Good(content, QStringLiteral("Bilder/%1.JPG").arg(number));
        content.Bytes("Bilder/15.jpeg", Jpeg({40, 30}));
        const Run run = RunCheck({"--json", "--slow", "60", content.Path("")});
        QCOMPARE(run.status, 1);
        QCOMPARE(Findings(run.json),
                 QStringList({"error gap 15 Bilder/", "error misnamed 15 Bilder/15.jpeg"}));
        for (const QJsonValue& value : run.json.value("findings").toArray()) {
            const QString message = value.toObject().value("message").toString();
            if (value.toObject().value("kind") == "gap")
                QVERIFY2(message.startsWith("number 15 is missing, so the catalogue ends at 14: "
                                            "16.JPG, 17.JPG, ") &&
                             message.endsWith("and 15 more are never shown"),
                         qPrintable(message));
            else
                QVERIFY2(message.contains("rename it to 15.JPG"), qPrintable(message));
        }
    }

    // Pointed at the pictures' folder itself, the check says which folder is meant, once.
    void pictureFolderItselfPointsAbove() {
        ContentFolder content;
        Good(content, "Bilder/1.JPG");
        Good(content, "Bilder/2.JPG");
        Good(content, "Bilder/03.JPG");
        Good(content, "Bilder/Gewinn.JPG");
        const Run run = RunCheck({"--json", content.Path("Bilder")});
        QCOMPARE(run.status, 1);
        QCOMPARE(Findings(run.json), QStringList{"error empty - Bilder/"});
        const QString message =
            run.json.value("findings").toArray().first().toObject().value("message").toString();
        QVERIFY2(message.endsWith("this folder is itself a Bilder folder: check the folder "
                                  "above it, " +
                                  content.Path("")),
                 qPrintable(message));
    }

    // The readable report counts in words that agree with the number.
    void reportCountsInGoodEnglish_data() {
        QTest::addColumn<Plant>("plant");
        QTest::addColumn<QString>("counts");
        QTest::newRow("one of each") << Plant([](const ContentFolder& c) {
            Good(c, "Bilder/1.JPG");
            c.Bytes("Bilder/2.JPG", JpegDamagedAfterHeader());
            c.Bytes("Backg.JPG", Jpeg({64, 48}));
        }) << "\n1 error, 1 warning\n";
        QTest::newRow("none") << Plant([](const ContentFolder& c) { Good(c, "Bilder/1.JPG"); })
                              << "\n0 errors, 0 warnings\n";
        QTest::newRow("two of each") << Plant([](const ContentFolder& c) {
            c.Bytes("Bilder/1.JPG", JpegDamagedAfterHeader());
            c.Bytes("Bilder/2.JPG", JpegDamagedAfterHeader());
            c.Bytes("Backg.JPG", Jpeg({64, 48}));
            c.Bytes("Splash.JPG", Jpeg({64, 48}));
        }) << "\n2 errors, 2 warnings\n";
    }
    void reportCountsInGoodEnglish() {
        QFETCH(Plant, plant);
        QFETCH(QString, counts);
        ContentFolder content;
        plant(content);
        const Run run = RunCheck({"--slow", "60", content.Path("")});
        QVERIFY2(run.output.contains(counts.toUtf8()), run.output.constData());
    }

    void helpIsUsageOnStandardOutput() {
        QProcess process;
        process.start(QStringLiteral(PIXARO_CHECK_EXECUTABLE), {"--help"});
        QVERIFY(process.waitForFinished());
        QCOMPARE(process.exitCode(), 0);
        QVERIFY(process.readAllStandardOutput().startsWith("usage: pixaro-check "));
    }

    // A sheet name whose type is unknown is refused before anything is checked or written.
    void sheetOfUnknownTypeIsRefused() {
        ContentFolder content;
        Good(content, "Bilder/1.JPG");
        QTemporaryDir out;
        const Run run = RunCheck({"--sheet", out.filePath("sheet.txt"), content.Path("")});
        QCOMPARE(run.status, 2);
        QVERIFY(run.output.isEmpty());
        QVERIFY(QDir(out.path()).isEmpty());
    }
};

QTEST_MAIN(TestCheck)
#include "test_check.moc"
