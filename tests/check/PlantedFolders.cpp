/*
 * Builds small content folders, each planted with a chosen state, and pairs them with what the
 * check must report. The helpers first make files in memory: sound ones through the encoders,
 * broken ones by encoding a sound file and then cutting it or overwriting single bytes. The rows
 * of PlantedFolders() hold functions that write such files into a ContentFolder when a test calls
 * them, so building the table itself touches no disk. Findings() turns the check's JSON into the
 * same short lines that the rows expect, and the two must keep one format.
 */
#include "check/PlantedFolders.h"

#include <sys/stat.h>

#include <QBuffer>
#include <QDataStream>
#include <QJsonArray>

#include "Encode.h"
#include "metafile/MetafileWriters.h"

namespace pixaro::test {

namespace {

// Copies the bytes, so the result stays valid when the argument is a temporary, as it is in most
// calls here.
QByteArray AsBytes(const Bytes& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<qsizetype>(bytes.size()));
}

// Encodes in memory: the buffer writes straight into `bytes`, which therefore has to outlive it.
// The picture is valid, so a finding about it comes from its type and not from damage.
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
    // The product is rounded down: 1001 bytes at 0.7 leave 700.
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
    // The encoder's output is searched for the start-of-scan marker, FF DA. The two bytes after it
    // give the length of the scan header, high byte first, and that length counts its own two
    // bytes. Adding it to the position just behind the marker therefore lands on the first byte of
    // compressed data.
    QByteArray file = AsBytes(EncodeJpeg(PhotoLikeImage(400, 300), false));
    const qsizetype scan = file.indexOf("\xFF\xDA");
    const qsizetype data = scan + 2 +
                           (static_cast<std::uint8_t>(file[scan + 2]) << 8 |
                            static_cast<std::uint8_t>(file[scan + 3]));
    // Starts in the middle of the data and moves on until neither the two bytes to be overwritten
    // nor the one before them is FF. In compressed data an FF belongs to a pair, so overwriting
    // half of one would leave a second fault beside the planted marker.
    qsizetype at = data + (file.size() - data) / 2;
    while (file[at - 1] == '\xFF' || file[at] == '\xFF' || file[at + 1] == '\xFF') ++at;
    file[at] = '\xFF';
    file[at + 1] = '\xD5';
    return file;
}

// A GIF whose image data ends (with its end code) after 32 of the 64 rows its image
// descriptor declares: it loads, and the rows after the end stay undrawn.
QByteArray GifEndingEarly() {
    // The encoder is given a complete picture of 32 rows on a screen of 64, so its compressed data
    // ends properly. Only the declared height is changed afterwards.
    QByteArray file = AsBytes(
        EncodeGif(64, 64, {GifFrame{0, 0, 64, 32, false, std::vector<std::uint8_t>(64 * 32, 7)}}));
    // The header takes 6 bytes and the screen descriptor 7, followed by 256 colours of 3 bytes:
    // the first block starts at 781. This holds as long as EncodeGif writes a global map of full
    // size.
    qsizetype at = 13 + 3 * 256;  // header, screen, global colour map
    while (file[at] == '!') {     // extensions
        // Skips the introducer and the label. The sub-blocks that follow each begin with their
        // length, so a block of 4 bytes moves the position by 5, until a length of zero ends the
        // extension.
        at += 2;
        while (file[at] != 0) at += 1 + static_cast<std::uint8_t>(file[at]);
        // Steps over the zero that ended the sub-blocks, to the next extension or the image
        // descriptor.
        ++at;
    }
    // The descriptor has its separator at 0, then left, top, width and height in two bytes each,
    // low byte first. The height thus starts at 7, and as 32 and 64 both fit in one byte, the high
    // byte can stay as it is.
    file[at + 7] = 64;  // the image descriptor's height
    return file;
}

// A 4 × 4 run-length bitmap whose end-of-bitmap code comes after its second row.
QByteArray RleBitmapEndingEarly() {
    // The length is given because the data contains zero bytes: without it the array would end at
    // the first one.
    const QByteArray data("\x04\x01\x00\x00\x04\x01\x00\x00\x00\x01", 10);
    QByteArray file;
    QDataStream out(&file, QIODevice::WriteOnly);
    // QDataStream writes the high byte first unless told otherwise, while bitmap headers are
    // stored low byte first.
    out.setByteOrder(QDataStream::LittleEndian);
    // The pixel data follows the file header of 14 bytes, the info header of 40 and two palette
    // entries of 4, so it starts at 62. With the 10 bytes of data the file is 72 long, which is
    // the size written below.
    const quint32 offset = 14 + 40 + 2 * 4;
    out.writeRawData("BM", 2);
    out << quint32(offset + data.size()) << quint32(0) << offset;
    out << quint32(40) << qint32(4) << qint32(4) << quint16(1) << quint16(8) << quint32(1)
        << quint32(data.size()) << qint32(0) << qint32(0) << quint32(2) << quint32(0);
    out << quint32(0xFFFFFF) << quint32(0x0000FF);
    // Written raw, since streaming the QByteArray with << would put its length in front of the
    // data.
    out.writeRawData(data.constData(), static_cast<int>(data.size()));
    return file;
}

// A placeable metafile cut inside its last drawing record, before the end record.
QByteArray MetafileEndingEarly() {
    const QByteArray file =
        AsBytes(WmfWriter().Brush(BsSolid, Red, 0).Select(0).Rect(0, 0, 500, 500).Build());
    // The end record is three words, 6 bytes. Four bytes more come off the rectangle's record
    // before it, so the cut falls inside a record and not between two.
    return file.left(file.size() - 6 - 4);
}

// Encodes a picture of 16 × 16 and then rewrites just the size in its frame header. A claim of
// 20000 × 20000, 400 million pixels, so costs neither memory nor a large file here.
QByteArray JpegClaiming(int width, int height) {
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::gray);
    Bytes bytes = EncodeJpeg(image, false);
    SetJpegFrameSize(bytes, width, height);
    return AsBytes(bytes);
}

// The pixel list needs one colour index for each pixel: 8 × 6 gives the 48. The rows also store
// these bytes under other extensions, to plant a name that does not fit the content.
QByteArray Gif() {
    return AsBytes(
        EncodeGif(8, 6, {GifFrame{0, 0, 8, 6, false, std::vector<std::uint8_t>(48, 90)}}));
}

// A Windows metafile as it comes without the placeable header: its standard header and the
// end record.
QByteArray BareWmf() {
    // The fourth word is the length of the whole file in words, 9 + 3 = 12, and the seventh the
    // length of the longest record, 3. Both have to follow if a record is added. The words are
    // copied as they lie in memory, so the file comes out right on a little-endian machine.
    const std::uint16_t words[] = {1, 9, 0x0300, 12, 0, 0, 3,
                                   0, 0, 3,      0,  0};  // header (9 words), end record (3 words)
    return QByteArray(reinterpret_cast<const char*>(words), sizeof words);
}

}  // namespace

// The size is exactly the one asked for, which the background and splash rows depend on.
QByteArray Jpeg(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(30, 120, 200));
    return AsBytes(EncodeJpeg(image, false));
}

// Chooses the content by the end of the name, in either case, so "Bilder/02.JPG" and "Bilder/2
// .JPG" still get JPEG data. ".jpeg" does not match ".JPG", which is why rows with such names
// write their bytes themselves. filesAreDescribed() in the tests expects the sizes 120 × 90 and 8
// × 6 used here.
void Good(const ContentFolder& content, const QString& relative) {
    if (relative.endsWith(".GIF", Qt::CaseInsensitive))
        content.Bytes(relative, Gif());
    else if (relative.endsWith(".JPG", Qt::CaseInsensitive))
        content.Bytes(relative, Jpeg({120, 90}));
    else
        content.Picture(relative, {90, 120}, Qt::darkGreen);
}

// The same short text serves as prize text and as order form. Diashow.txt has content that
// matters, so its rows write it directly.
void Text(const ContentFolder& content, const QString& relative) {
    content.Bytes(relative, "Text\r\n");
}

// Paths lose as many leading characters as the report's folder has: "/tmp/x/Bilder/1.JPG" in
// "/tmp/x/" becomes "Bilder/1.JPG". A report without findings and an empty object both give an
// empty list, so a caller must look at the exit status as well to tell a clean folder from a
// failed run.
QStringList Findings(const QJsonObject& report, QChar separator) {
    const QString folder = report.value("folder").toString();
    QStringList lines;
    for (const QJsonValue& value : report.value("findings").toArray()) {
        const QJsonObject finding = value.toObject();
        // A "-" stands for an explicit JSON null. A missing key is undefined, not null, and would
        // come out as 0.
        const QJsonValue number = finding.value("number");
        lines << QStringLiteral("%1 %2 %3 %4")
                     .arg(finding.value("severity").toString(), finding.value("kind").toString(),
                          number.isNull() ? QStringLiteral("-") : QString::number(number.toInt()),
                          finding.value("path")
                              .toString()
                              .mid(folder.size())
                              .replace(separator, u'/'));
    }
    // Sorted as text, so the order in the report does not matter, but a row with several findings
    // has to list them in this order: "error" lines come before "warning" lines.
    lines.sort();
    return lines;
}

// The table is built on the first call and lives until the program ends, so the reference may be
// kept. Each row lists its values in the order of PlantedFolder's members; the last one is given
// just where Windows lists other files.
const std::vector<PlantedFolder>& PlantedFolders() {
    static const std::vector<PlantedFolder> folders = [] {
        const auto picture1 = [](const ContentFolder& c) { Good(c, "Bilder/1.JPG"); };
        return std::vector<PlantedFolder>{
            {"clean",
             [](const ContentFolder& c) {
                 // The sound folder: splash and background in their exact sizes, 320 × 240 and 640
                 // × 480, a prize picture together with its text, an order form, and pictures
                 // numbered without a gap.
                 c.Picture("Splash.BMP", {320, 240}, Qt::yellow);
                 c.Bytes("Backg.JPG", Jpeg({640, 480}));
                 Good(c, "Bilder/Gewinn.JPG");
                 Text(c, "Gewinn.txt");
                 Text(c, "BESTLLG.TXT");
                 Good(c, "Bilder/1.JPG");
                 Good(c, "Bilder/2.GIF");
                 Good(c, "Bilder/3.BMP");
             },
             {},
             0,
             {},
             "",
             false},
            {"gap",
             [](const ContentFolder& c) {
                 // Numbers 4 and 5 lie beyond the missing 3. They get no findings of their own but
                 // are named in the message about the gap.
                 for (const char* name :
                      {"Bilder/1.JPG", "Bilder/2.JPG", "Bilder/4.JPG", "Bilder/5.bmp"})
                     Good(c, name);
             },
             {},
             1,
             {"error gap 3 Bilder/"},
             "number 3 is missing, so the catalogue ends at 2: 4.JPG, 5.bmp "
             "are never shown",
             false},
            // Names meant as content that the viewer never looks up.
            {"misnamed, .jpeg",
             [](const ContentFolder& c) {
                 Good(c, "Bilder/1.JPG");
                 // With nothing numbered above 2 there is no gap to report, just the wrong name.
                 c.Bytes("Bilder/2.jpeg", Jpeg({40, 30}));
             },
             {},
             1,
             {"error misnamed 2 Bilder/2.jpeg"},
             "tries only .JPG, .GIF, .BMP and .WMF; rename it to "
             "2.JPG",
             false},
            {"misnamed, GIF as .tif",
             [](const ContentFolder& c) {
                 Good(c, "Bilder/1.JPG");
                 // The suggested name follows the content: GIF data under .tif is to become 2.GIF.
                 c.Bytes("Bilder/2.tif", Gif());
             },
             {},
             1,
             {"error misnamed 2 Bilder/2.tif"},
             "rename it to 2.GIF",
             false},
            {"misnamed, PNG",
             [](const ContentFolder& c) {
                 Good(c, "Bilder/1.JPG");
                 c.Bytes("Bilder/2.png", Png({40, 30}));
             },
             {},
             1,
             {"error misnamed 2 Bilder/2.png"},
             "a PNG picture, a type the viewer cannot show: "
             "convert it to JPEG and rename it to 2.JPG",
             false},
            {"misnamed, leading zero",
             [](const ContentFolder& c) {
                 Good(c, "Bilder/1.JPG");
                 Good(c, "Bilder/02.JPG");
             },
             {},
             1,
             {"error misnamed 2 Bilder/02.JPG"},
             "without leading zeros; rename it to 2.JPG",
             false},
            {"misnamed, space",
             [](const ContentFolder& c) {
                 Good(c, "Bilder/1.JPG");
                 Good(c, "Bilder/2 .JPG");
             },
             {},
             1,
             {"error misnamed 2 Bilder/2 .JPG"},
             "has a space; rename it to 2.JPG",
             false},
            {"misnamed, empty",
             [](const ContentFolder& c) {
                 Good(c, "Bilder/1.JPG");
                 // Without content there is no type to derive an extension from, so the expected
                 // message says that the file is empty.
                 c.Bytes("Bilder/2.jpe", {});
             },
             {},
             1,
             {"error misnamed 2 Bilder/2.jpe"},
             "tries only .JPG, .GIF, .BMP and .WMF; it is an empty "
             "file",
             false},
            {"misnamed, a second picture 1",
             [](const ContentFolder& c) {
                 Good(c, "Bilder/1.JPG");
                 // Number 1 is already taken by a sound file, so this is a warning, and warnings
                 // alone leave the exit status at 0.
                 Good(c, "Bilder/001.GIF");
             },
             {},
             0,
             {"warning misnamed 1 Bilder/001.GIF"},
             "picture 1 is 1.JPG already",
             false},
            {"misnamed, background",
             [](const ContentFolder& c) {
                 Good(c, "Bilder/1.JPG");
                 // A file without a number shows "-" in its place.
                 c.Bytes("Backg.jpeg", Jpeg({640, 480}));
             },
             {},
             1,
             {"error misnamed - Backg.jpeg"},
             "the background picture: the viewer tries only "
             ".JPG, .GIF, .BMP and .WMF; rename it to Backg.JPG",
             false},
            {"misnamed, prize beside the program",
             [](const ContentFolder& c) {
                 Good(c, "Bilder/1.JPG");
                 // Two findings follow: the picture is in the wrong folder, and so the text has no
                 // picture to go with. The row's text must occur in both messages, hence just the
                 // word they share.
                 Good(c, "Gewinn.BMP");
                 Text(c, "Gewinn.txt");
             },
             {},
             1,
             {"error misnamed - Gewinn.BMP", "warning prize-text - Gewinn.txt"},
             "Gewinn",
             false},
            // Damage the viewer shows without a word.
            {"truncated, JPEG",
             [](const ContentFolder& c) { c.Bytes("Bilder/1.JPG", CutPhoto(false)); },
             {},
             1,
             {"error truncated 1 Bilder/1.JPG"},
             "cut short and shows only in part: Premature end of "
             "JPEG file",
             false},
            {"truncated, progressive JPEG past the preview's scans",
             [](const ContentFolder& c) { c.Bytes("Bilder/1.JPG", CutPhoto(true)); },
             {},
             1,
             {"error truncated 1 Bilder/1.JPG"},
             "Premature end of JPEG file",
             false},
            {"corrupt, JPEG",
             [](const ContentFolder& c) { c.Bytes("Bilder/1.JPG", JpegWithStrayMarker()); },
             {},
             1,
             {"error corrupt 1 Bilder/1.JPG"},
             "holds corrupt data and shows damaged: Corrupt JPEG data",
             false},
            {"truncated, GIF",
             [](const ContentFolder& c) { c.Bytes("Bilder/1.GIF", GifEndingEarly()); },
             {},
             1,
             {"error truncated 1 Bilder/1.GIF"},
             "of its 64 rows",
             false},
            {"truncated, bitmap",
             [](const ContentFolder& c) { c.Bytes("Bilder/1.BMP", RleBitmapEndingEarly()); },
             {},
             1,
             {"error truncated 1 Bilder/1.BMP"},
             "ends after 2 of its 4 rows",
             false},
            {"truncated, metafile",
             [](const ContentFolder& c) { c.Bytes("Bilder/1.WMF", MetafileEndingEarly()); },
             {},
             1,
             {"error truncated 1 Bilder/1.WMF"},
             "records end before the end record",
             false},
            // What a file is, when it is not what its name says.
            {"wrong-type, PNG",
             [](const ContentFolder& c) {
                 // The data is a sound PNG, so the finding is about its type. The last value of
                 // the row is true: findings() then also opens the viewer on this folder and
                 // compares its dialog.
                 c.Bytes("Bilder/1.JPG", Png({20, 20}));
             },
             {},
             1,
             {"error wrong-type 1 Bilder/1.JPG"},
             "1.JPG is a PNG picture, a type the viewer cannot show",
             true},
            {"wrong-type, empty file",
             [](const ContentFolder& c) { c.Bytes("Bilder/1.JPG", {}); },
             {},
             1,
             {"error wrong-type 1 Bilder/1.JPG"},
             "1.JPG is an empty file",
             true},
            {"wrong-type, GIF",
             [](const ContentFolder& c) { c.Bytes("Bilder/1.BMP", Gif()); },
             {},
             1,
             {"error wrong-type 1 Bilder/1.BMP"},
             "1.BMP is a GIF picture: name it 1.GIF",
             true},
            {"shadowed",
             [](const ContentFolder& c) {
                 // For one number the .JPG is used before the .BMP, so the bitmap is never shown.
                 // The catalogue still works, which makes it a warning.
                 for (const char* name : {"Bilder/1.JPG", "Bilder/2.JPG", "Bilder/2.BMP"})
                     Good(c, name);
             },
             {},
             0,
             {"warning shadowed 2 Bilder/2.BMP"},
             "2.JPG never",
             false},
            {"case-twin",
             [](const ContentFolder& c) {
                 Good(c, "Bilder/1.JPG");
                 // The two names differ in case alone, so the row needs a file system that keeps
                 // them apart. Elsewhere the second write would replace the first and nothing
                 // would be left to find.
                 c.Picture("Bilder/2.jpg", {20, 20}, Qt::red);
                 c.Picture("Bilder/2.JPG", {20, 20}, Qt::blue);
             },
             {},
             0,
             {"warning case-twin 2 Bilder/2.JPG"},
             "2.JPG is used",
             false},
            {"not-a-file",
             [](const ContentFolder& c) {
                 Good(c, "Bilder/1.JPG");
                 // Opening a FIFO for reading normally blocks until something writes to it, so the
                 // check has to recognise it beforehand. If mkfifo fails, QCOMPARE leaves just
                 // this lambda; the test that called it has to ask whether it failed.
                 QCOMPARE(mkfifo(QFile::encodeName(c.Path("Bilder/2.JPG")).constData(), 0600), 0);
             },
             {},
             1,
             {"error not-a-file 2 Bilder/2.JPG"},
             "a FIFO",
             false,
             "Windows has no FIFOs, and its existence test does not see the one Wine shows: the "
             "catalogue ends before it"},
            {"unreadable",
             [](const ContentFolder& c) {
                 Good(c, "Bilder/1.JPG");
                 Good(c, "Bilder/2.BMP");
                 // Leaves the owner the right to write but not to read. Root could read the file
                 // all the same, which is why RunCheck() takes that right from the program.
                 QVERIFY(QFile::setPermissions(c.Path("Bilder/2.BMP"), QFileDevice::WriteOwner));
             },
             {},
             1,
             {"error unreadable 2 Bilder/2.BMP"},
             "kann nicht geöffnet werden",
             false},
            {"damaged",
             [](const ContentFolder& c) { c.Bytes("Bilder/1.JPG", JpegDamagedAfterHeader()); },
             {},
             1,
             {"error damaged 1 Bilder/1.JPG"},
             "",
             true},
            {"too-large",
             [](const ContentFolder& c) { c.Bytes("Bilder/1.JPG", JpegClaiming(20000, 20000)); },
             {},
             1,
             {"error too-large 1 Bilder/1.JPG"},
             "",
             true},
            {"slow",
             picture1,
             {"--slow", "0"},
             0,
             {"warning slow 1 Bilder/1.JPG"},
             " s to load",
             false},
            {"not-placeable",
             [](const ContentFolder& c) { c.Bytes("Bilder/1.WMF", BareWmf()); },
             {},
             1,
             {"error not-placeable 1 Bilder/1.WMF"},
             "",
             true},
            {"prize-text, no text",
             [](const ContentFolder& c) {
                 Good(c, "Bilder/1.JPG");
                 // The finding names Gewinn.txt, the file that is absent, and not the picture that
                 // is there.
                 Good(c, "Bilder/Gewinn.BMP");
             },
             {},
             0,
             {"warning prize-text - Gewinn.txt"},
             "no Gewinn.txt",
             false},
            {"prize-text, no picture",
             [](const ContentFolder& c) {
                 Good(c, "Bilder/1.JPG");
                 // The expected line is the same as in the row before; the message alone tells the
                 // two cases apart.
                 Text(c, "Gewinn.txt");
             },
             {},
             0,
             {"warning prize-text - Gewinn.txt"},
             "never opened",
             false},
            {"slide-show, bad length",
             [](const ContentFolder& c) {
                 Good(c, "Bilder/1.JPG");
                 // A length of 1 is not accepted, and the message names 5 seconds instead. The
                 // next row shows that 8 is accepted without a finding.
                 c.Bytes("Diashow.txt", "1\n");
             },
             {},
             0,
             {"warning slide-show - Diashow.txt"},
             "every 5 seconds",
             false},
            {"slide-show, good length",
             [](const ContentFolder& c) {
                 Good(c, "Bilder/1.JPG");
                 c.Bytes("Diashow.txt", "8\r\n");
             },
             {},
             0,
             {},
             "",
             false},
            {"background-size, cropped",
             [](const ContentFolder& c) {
                 Good(c, "Bilder/1.JPG");
                 // Larger than 640 × 480 in both directions, so the edges are lost.
                 c.Bytes("Backg.JPG", Jpeg({800, 600}));
             },
             {},
             0,
             {"warning background-size - Backg.JPG"},
             "cropped",
             false},
            {"background-size, small",
             [](const ContentFolder& c) {
                 Good(c, "Bilder/1.JPG");
                 // The width fits and the height is 80 short: one side that is too small is
                 // enough.
                 c.Picture("Backg.BMP", {640, 400}, Qt::cyan);
             },
             {},
             0,
             {"warning background-size - Backg.BMP"},
             "does not cover",
             false},
            {"splash-size, cropped",
             [](const ContentFolder& c) {
                 Good(c, "Bilder/1.JPG");
                 // The height is exact and the width 80 too large, so the message must speak of
                 // the right edge alone.
                 c.Picture("Splash.BMP", {400, 240}, Qt::yellow);
             },
             {},
             0,
             {"warning splash-size - Splash.BMP"},
             "400 × 240, not 320 × 240: it is cropped at the "
             "right",
             false},
            {"splash-size, small",
             [](const ContentFolder& c) {
                 Good(c, "Bilder/1.JPG");
                 // Too narrow by 20, with the exact height.
                 c.Bytes("Splash.JPG", Jpeg({300, 240}));
             },
             {},
             0,
             {"warning splash-size - Splash.JPG"},
             "does not cover the window",
             false},
            {"empty",
             [](const ContentFolder&) {},
             {},
             1,
             {"error empty - Bilder/"},
             "no picture 1",
             false},
        };
    }();
    return folders;
}

}  // namespace pixaro::test
