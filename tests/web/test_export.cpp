// The web page's exporter on real files: which originals the page shows as they are, what a
// damaged picture leaves, the texts, the commands and their keys, and a disk that fills up
// mid-way.
#include <signal.h>
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include "Encode.h"
#include "Profiles.h"
#include "base/Error.h"
#include "catalogue/Commands.h"
#include "picture/Picture.h"
#include "web/export/Encoding.h"
#include "web/export/PageData.h"
#include "web/export/PagePicture.h"
#include "web/export/TextPage.h"
#include "web/export/WebFolder.h"

using namespace pixaro;

namespace {

QByteArray AsQt(const Bytes& bytes) {
    // Copies the bytes, so the result outlives its source. The explicit length keeps zero bytes,
    // which are common in picture data.
    return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<qsizetype>(bytes.size()));
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // On failure QVERIFY and QCOMPARE return from the function they stand in without a value,
    // which is why this helper returns void and the others here do not use them.
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Comparing the count catches a short write, which would otherwise turn up later as a damaged
    // picture.
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads as empty, so a comparison with real content fails for a
    // missing file as well.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A folder laid out as the exporter writes pictures into it.
struct ExportedFolder {
    // Removes the folder and all in it when the struct goes out of scope, so entries must be
    // checked while it lives.
    QTemporaryDir dir;
    ExportedFolder() {
        // ExportOne calls ExportPicture directly, without the export of a whole folder around it,
        // so the folders are made here.
        for (const QString& folder : {web::paths::Originals, web::paths::Previews,
                                      web::paths::Naturals, web::paths::Copies})
            QDir(dir.path()).mkpath(folder);
    }
    QString Path(const QString& relative) const { return dir.filePath(relative); }
};

// Exports `bytes` stored as `stored` in a content folder, looked up under the name the viewer
// builds (upper-case extension), as the catalogue finds it.
QJsonObject ExportOne(const ExportedFolder& out, const QString& stored, const QByteArray& bytes) {
    // The source goes into a folder of its own beside the exported ones, so that tests can check
    // those for being empty.
    QDir(out.dir.path()).mkpath("content");
    WriteFile(out.Path("content/" + stored), bytes);
    // Splits at the first dot: "1.jpg" gives "1" and "jpg" and is looked up as "1.JPG", although
    // the disk has the lower-case name. "2.BMP" stays as it is.
    const QString built = stored.section('.', 0, 0) + '.' + stored.section('.', 1).toUpper();
    return web::ExportPicture(PictureFileAt(out.Path("content/" + built).toStdString()),
                              QStringLiteral("1"), out.dir.path());
}

// The data catalogue.js hands to the page.
QJsonObject CatalogueData(const QString& out) {
    // The file is a script with one call around the JSON. A missing file or another form gives an
    // empty object, so lookups in it find nothing and the tests' comparisons fail.
    const QByteArray script = ReadFile(out + "/pixaro-web/catalogue.js");
    const QByteArray call = "Pixaro.catalogue(";
    if (!script.startsWith(call) || !script.endsWith(");\n")) return {};
    // Cuts off the call in front and the three bytes ");" and newline behind. For a 22-byte script
    // with the argument {} that leaves 22 - 17 - 3 = 2 bytes.
    return QJsonDocument::fromJson(script.mid(call.size(), script.size() - call.size() - 3))
        .object();
}

QJsonObject BrowserKey(const char* key, bool ctrl = false) {
    // Both members are always set, since JSON objects are equal only with the same members: a key
    // without "ctrl" would not match one with false.
    return {{"key", key}, {"ctrl", ctrl}};
}

// The false asks for a JPEG that is not progressive; the progressive row below passes true.
Bytes Baseline() { return test::EncodeJpeg(test::PhotoLikeImage(120, 90), false); }

Bytes WithProfile(const Bytes& jpeg, const Bytes& profile) {
    // 0xE2 is the APP2 marker, where JPEG files carry ICC profiles. The whole profile goes in as
    // chunk 1 of 1, so it must fit into one segment, whose length field has 16 bits.
    return test::InsertJpegMarker(jpeg, 0xE2, test::IccChunk(profile, 1, 1, 0, profile.size()));
}

}  // namespace

// Works on two levels. Single pictures go through ExportOne and are checked by the entry it
// returns and the files it leaves; whole folders go through ExportWebFolder and are checked by
// reading catalogue.js back. The content and output folders are temporary and made anew for each
// run of a test, so nothing carries over.
class ExportTest : public QObject {
    Q_OBJECT

  private slots:
    // A browser shows the original only where it shows it as the viewer does.
    void naturalViewOfJpegs_data() {
        QTest::addColumn<QByteArray>("jpeg");
        QTest::addColumn<bool>("original");
        test::JpegOptions arithmetic;
        arithmetic.arithmetic = true;
        QImage grey = test::PhotoLikeImage(120, 90).convertToFormat(QImage::Format_Grayscale8);
        Bytes truncated = Baseline();
        // Keeps the first two thirds, so the headers are there and the scan data stops short. The
        // picture still exports without an error, but the page gets a file other than the
        // original.
        truncated.resize(truncated.size() * 2 / 3);
        QTest::newRow("baseline") << AsQt(Baseline()) << true;
        QTest::newRow("progressive")
            << AsQt(test::EncodeJpeg(test::PhotoLikeImage(120, 90), true)) << true;
        QTest::newRow("grey") << AsQt(test::EncodeJpeg(grey, false)) << true;
        QTest::newRow("sRGB profile") << AsQt(WithProfile(Baseline(), test::SrgbProfile())) << true;
        QTest::newRow("Adobe RGB profile")
            << AsQt(WithProfile(Baseline(), test::AdobeRgbProfile())) << false;
        // Four bytes for each of the 40 x 30 pixels, all at the same middle value: 4800 bytes.
        QTest::newRow("CMYK") << AsQt(test::EncodeInvertedCmykJpeg(
                                     std::vector<std::uint8_t>(40 * 30 * 4, 128), 40, 30))
                              << false;
        // Orientation 6 asks for a quarter turn, so the stored 60 x 40 pixels are to be seen as 40
        // x 60.
        QTest::newRow("turned by EXIF") << AsQt(test::OrientedJpeg({60, 40}, 6)) << false;
        QTest::newRow("arithmetic-coded")
            << AsQt(test::EncodeJpeg(test::PhotoLikeImage(120, 90), arithmetic)) << false;
        QTest::newRow("ends early") << AsQt(truncated) << false;
    }
    void naturalViewOfJpegs() {
        QFETCH(QByteArray, jpeg);
        QFETCH(bool, original);
        const ExportedFolder out;
        // Stored in lower case on purpose: the entry's name must be the one the viewer builds,
        // while its path must keep the spelling on disk.
        const QJsonObject entry = ExportOne(out, "1.jpg", jpeg);
        QVERIFY2(!entry.contains("error"), qPrintable(entry["error"].toString()));
        QCOMPARE(entry["name"].toString(), QStringLiteral("1.JPG"));
        QCOMPARE(entry["original"].toString(), QStringLiteral("Bilder/1.jpg"));
        // The original is exported byte for byte in every row, also where the page shows another
        // file in its place.
        QCOMPARE(ReadFile(out.Path("Bilder/1.jpg")), jpeg);
        const QString natural = entry["natural"].toString();
        // Naming the original as the natural view means that no second file is needed; otherwise
        // the entry names a different file. The next check makes sure that it exists either way.
        QCOMPARE(natural == "Bilder/1.jpg", original);
        QVERIFY2(QFile::exists(out.Path(natural)), qPrintable(natural));
        const QByteArray script = ReadFile(out.Path("pixaro-web/copy/1.js"));
        const QByteArray prefix = "Pixaro.copy(\"1\", \"";
        QVERIFY(script.startsWith(prefix) && script.endsWith("\");\n"));
        // The script hands over the original in Base64. The 4 is the length of its end: the
        // closing quote, the bracket, the semicolon and the newline.
        QCOMPARE(
            QByteArray::fromBase64(script.mid(prefix.size(), script.size() - prefix.size() - 4)),
            jpeg);
    }

    void damagedPictureGivesTheViewersMessageAndNoFiles() {
        const ExportedFolder out;
        const QByteArray damaged = "BM this is no bitmap";
        const QJsonObject entry = ExportOne(out, "2.BMP", damaged);
        QString viewer;
        try {
            // Loads the same file as the viewer would, so the expected text comes from the real
            // error. If nothing were thrown, viewer would stay empty and the check below would
            // fail.
            Picture picture;
            picture.LoadFromFile(PictureFileAt(out.Path("content/2.BMP").toStdString()));
        } catch (const Error& error) {
            viewer = QString::fromStdString(WithFullStop(error.what()));
        }
        QVERIFY(!viewer.isEmpty());
        QCOMPARE(entry["error"].toString(), viewer);
        // QJsonObject lists its keys in sorted order. Exactly these two means that the entry names
        // no picture file the page could try to load.
        QCOMPARE(entry.keys(), QStringList({"error", "name"}));
        QVERIFY(QDir(out.Path("Bilder")).isEmpty());
        QVERIFY(QDir(out.Path("pixaro-web/preview")).isEmpty());
    }

    void base64_data() {
        QTest::addColumn<QByteArray>("bytes");
        // The first four rows cover no input and each way a group of three bytes can end: one byte
        // gives "/w==", two give "AIA=" and three give "YWJj" without padding.
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("one") << QByteArray("\xff", 1);
        // The explicit length is needed here: without it the leading zero byte would end the
        // string and leave it empty.
        QTest::newRow("two") << QByteArray("\x00\x80", 2);
        QTest::newRow("three") << QByteArray("abc");
        QByteArray every;
        // 7 and 256 share no factor, so the first 256 steps give each byte value once. 1000 bytes
        // are 333 full groups and one byte over, so the padding is covered too.
        for (int i = 0; i < 1000; ++i) every.append(static_cast<char>(i * 7 % 256));
        QTest::newRow("every byte") << every;
    }
    void base64() {
        QFETCH(QByteArray, bytes);
        // Qt's own encoder gives the expected text.
        QCOMPARE(web::Base64(bytes), bytes.toBase64());
    }

    void contentTexts_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        // The literal is split before the "e" because that is a hex digit: written together, the
        // escape would run on and take the letter in.
        QTest::newRow("UTF-8") << QByteArray(
                                      "Gr\xc3\xb6\xc3\x9f"
                                      "e \xe2\x82\xac")
                               << u"Größe €"_qs;
        // The bytes F6 and DF do not form valid UTF-8 here, so the text must be read as
        // Windows-1252. The bytes 80, 84, 93 and 9F tell that apart from Latin-1, where they are
        // control characters and not € „ “ Ÿ.
        QTest::newRow("Windows-1252") << QByteArray(
                                             "Gr\xf6\xdf"
                                             "e \x80 \x84zitat\x93 \x9f")
                                      << u"Größe € „zitat“ Ÿ"_qs;
        // The three bytes of the mark must not reach the text as a character.
        QTest::newRow("UTF-8 with its mark") << QByteArray("\xef\xbb\xbfok") << u"ok"_qs;
    }
    void contentTexts() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(web::DecodeContentText(bytes), text);
    }

    void textPageShowsMarkupAsCharacters() {
        const QString hostile = u"<script>alert(1)</script>&amp; \"x\""_qs;
        const QString page = QString::fromUtf8(web::TextPage(u"<b>.TXT"_qs, hostile));
        QVERIFY(!page.contains("<script>") && !page.contains("<b>"));
        // The "&amp;" in the input comes out as "&amp;amp;": each ampersand is escaped once, even
        // where it looks like an entity already, so the reader sees the characters that are in the
        // file.
        QVERIFY(page.contains("&lt;script&gt;alert(1)&lt;/script&gt;&amp;amp; &quot;x&quot;"));
        QVERIFY(page.contains("default-src 'none'"));
    }

    // The disk refuses a write half-way (the file size limit, as a full disk would): the export
    // fails, and neither the folder nor its half-written stand-in is left.
    void failedWriteLeavesNothingBehind() {
        QTemporaryDir content;
        QDir(content.path()).mkpath("Bilder");
        // Written before the limit is lowered, since it holds for every file this process writes,
        // the test's own included.
        for (int number = 1; number <= 3; ++number)
            WriteFile(content.filePath(QStringLiteral("Bilder/%1.JPG").arg(number)),
                      AsQt(test::EncodeJpeg(test::PhotoLikeImage(600, 400), false)));
        // Holds nothing but the export, so anything found in it afterwards was left by the export.
        QTemporaryDir parent;
        const QString out = parent.filePath("web");
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        // Going over the limit raises SIGXFSZ, which ends the process by default. With the signal
        // ignored the write fails with an error instead, which the exporter can report.
        signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        // Only the soft limit is lowered: a process may raise it again up to the hard limit
        // without special rights. It counts bytes for each file, not in total.
        small.rlim_cur = 20000;
        setrlimit(RLIMIT_FSIZE, &small);
        QString failure;
        try {
            web::ExportWebFolder(content.path().toStdString(), out.toStdString(), {1});
        } catch (const std::runtime_error& error) {
            failure = QString::fromUtf8(error.what());
        }
        // Restored before the checks, because a failing QVERIFY returns at once and the later
        // tests would then run under the small limit.
        setrlimit(RLIMIT_FSIZE, &saved);
        QVERIFY2(failure.startsWith("cannot write"), qPrintable(failure));
        QVERIFY(
            QDir(parent.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    }

    // A splash smaller than its window is drawn at its own size: the page shows the window's
    // colour around it, where a JPEG of the whole window would have it black.
    void smallSplashKeepsItsSize() {
        QTemporaryDir content;
        QDir(content.path()).mkpath("Bilder");
        WriteFile(content.filePath("Splash.JPG"),
                  AsQt(test::EncodeJpeg(test::PhotoLikeImage(200, 100), false)));
        QTemporaryDir parent;
        const QString out = parent.filePath("web");
        web::ExportWebFolder(content.path().toStdString(), out.toStdString(), {});
        const QJsonObject data = CatalogueData(out);
        QVERIFY(!data.isEmpty());
        const QJsonObject splash = data["splash"].toObject();
        QCOMPARE(QSize(splash["width"].toInt(), splash["height"].toInt()), QSize(200, 100));
        // The picture for dense screens has twice the splash's size, not the window's. A missing
        // file would load as a null image of size 0 x 0 and fail here.
        QCOMPARE(QImage(out + '/' + splash["src2x"].toString()).size(), QSize(400, 200));
    }

    // The page's commands are the command table's, in its order, with their keys as a browser
    // names them. Left out with its keys: Exit, for a tab has none and Ctrl+W closes the tab.
    void commandsAreTheTablesInTheBrowsersNames() {
        // The names skipped in the loop are also subtracted from the count at the end, so each
        // must really be in the table.
        const QStringList leftOut{"exit"};
        // Written out here, not taken from the exporter, so that a wrong translation shows.
        const QHash<QString, QJsonObject> browserKeys{{"Left", BrowserKey("ArrowLeft")},
                                                      {"Right", BrowserKey("ArrowRight")},
                                                      {"Up", BrowserKey("ArrowUp")},
                                                      {"Down", BrowserKey("ArrowDown")},
                                                      {"Return", BrowserKey("Enter")},
                                                      {"Enter", BrowserKey("Enter")},
                                                      {"Escape", BrowserKey("Escape")},
                                                      {"F1", BrowserKey("F1")},
                                                      {"Ctrl+P", BrowserKey("p", true)},
                                                      {"Ctrl+S", BrowserKey("s", true)},
                                                      {"F11", BrowserKey("F11")},
                                                      {"Space", BrowserKey(" ")},
                                                      {"Home", BrowserKey("Home")},
                                                      {"End", BrowserKey("End")},
                                                      {"PgUp", BrowserKey("PageUp")},
                                                      {"PgDown", BrowserKey("PageDown")},
                                                      {"+", BrowserKey("+")},
                                                      {"-", BrowserKey("-")}};
        QTemporaryDir content;
        QDir(content.path()).mkpath("Bilder");
        QTemporaryDir parent;
        const QString out = parent.filePath("web");
        web::ExportWebFolder(content.path().toStdString(), out.toStdString(), {});
        const QJsonArray commands = CatalogueData(out)["commands"].toArray();

        // Moves on only for rows that are not left out, so each remaining row is compared with the
        // next exported command and the order is checked as well.
        qsizetype at = 0;
        for (const CommandDesign& row : Commands) {
            const QString name =
                QString::fromUtf8(row.Name.data(), static_cast<qsizetype>(row.Name.size()));
            if (leftOut.contains(name)) continue;
            // Guards the index below and names the first command that has no counterpart in the
            // export.
            QVERIFY2(at < commands.size(), qPrintable(name));
            const QJsonObject command = commands[at++].toObject();
            QCOMPARE(command.keys(), QStringList({"keys", "name", "when"}));
            QCOMPARE(command["name"].toString(), name);
            QCOMPARE(command["when"].toString(), web::KeysWorkName(row.When));
            QJsonArray keys;
            for (const std::string_view& key : row.Keys) {
                // A row may have empty key slots, which stand for no key and are not exported.
                if (key.empty()) continue;
                const QString portable =
                    QString::fromLatin1(key.data(), static_cast<qsizetype>(key.size()));
                // A key new to the table stops the test here by name until it is added to
                // browserKeys; the lookup below would otherwise give an empty object.
                QVERIFY2(browserKeys.contains(portable), qPrintable(portable));
                // Return and Enter are both "Enter" to a browser, so a command with both keys must
                // list it once.
                if (!keys.contains(browserKeys[portable])) keys.append(browserKeys[portable]);
            }
            QCOMPARE(command["keys"].toArray(), keys);
        }
        // Catches surplus commands at the end of the export, which the loop would not reach.
        QCOMPARE(at, commands.size());
        QCOMPARE(commands.size(), static_cast<qsizetype>(Commands.size()) - leftOut.size());

        // Ctrl+W would close the tab, whatever the page did with it.
        for (const QJsonValue& command : commands)
            QVERIFY(!command["keys"].toArray().contains(BrowserKey("w", true)));
    }

    // The slide show's data: the program's lengths, and the content folder's slide-show file
    // read as the program reads it; a folder with one, even one that says nothing usable, starts
    // as a show. The full screen's texts and times are the program's.
    void slideShowAndFullScreenData_data() {
        QTest::addColumn<QByteArray>("file");  // null: none
        QTest::addColumn<int>("seconds");
        QTest::addColumn<bool>("byItself");
        // A null array means that no file is written, while the "empty" row writes a file of no
        // bytes. Both give 5 seconds, but only a folder with the file starts by itself.
        QTest::newRow("no file") << QByteArray() << 5 << false;
        // 7 is taken although it is not among the lengths offered, which go from 6 to 8.
        QTest::newRow("7 s") << QByteArray("7\r\n") << 7 << true;
        // The blank ends the hex escape, which would otherwise take in the digits, and also shows
        // that blanks before the number are skipped.
        QTest::newRow("60 s behind a byte order mark")
            << QByteArray("\xEF\xBB\xBF 60") << 60 << true;
        QTest::newRow("a word") << QByteArray("sieben") << 5 << true;
        // A number that is too small is not raised to the shortest length but gives the same 5 as
        // a word does.
        QTest::newRow("too short") << QByteArray("1") << 5 << true;
        QTest::newRow("empty") << QByteArray("") << 5 << true;
    }
    void slideShowAndFullScreenData() {
        QFETCH(QByteArray, file);
        QFETCH(int, seconds);
        QFETCH(bool, byItself);
        QTemporaryDir content;
        QDir(content.path()).mkpath("Bilder");
        if (!file.isNull()) WriteFile(content.filePath("diashow.TXT"), file);
        QTemporaryDir parent;
        const QString out = parent.filePath("web");
        web::ExportWebFolder(content.path().toStdString(), out.toStdString(), {});
        const QJsonObject data = CatalogueData(out);
        // Compares the whole object, so a member too many fails as well as a wrong value.
        QCOMPARE(data["slideShow"].toObject(),
                 QJsonObject({{"lengths", QJsonArray({2, 3, 4, 5, 6, 8, 10, 15, 20, 30, 45, 60})},
                              {"seconds", seconds},
                              {"byItself", byItself}}));
        QCOMPARE(data["fullScreenCaptionMilliseconds"].toInt(), 2000);
        QCOMPARE(data["fullScreenFadeMilliseconds"].toInt(), 400);
        const QJsonObject texts = data["texts"].toObject();
        // The place markers must arrive unfilled, since their values are known only while the page
        // runs.
        QCOMPARE(texts["fullScreenAnnouncement"].toString(), u"Bild %1 von %2: %3"_qs);
        QCOMPARE(texts["slideLength"].toString(), u"Diashow: %1 s"_qs);
        QCOMPARE(texts["fullScreenControl"].toString(), u"Vollbild"_qs);
    }

    void existingFolderIsNeverReplaced() {
        QTemporaryDir content;
        QDir(content.path()).mkpath("Bilder");
        QTemporaryDir parent;
        const QString out = parent.filePath("web");
        QDir().mkpath(out);
        WriteFile(out + "/keep.txt", "mine");
        // The folder's mere existence is enough to refuse, whatever it holds. The check after this
        // shows that the file in it is untouched by the attempt.
        QVERIFY_THROWS_EXCEPTION(
            std::runtime_error,
            web::ExportWebFolder(content.path().toStdString(), out.toStdString(), {}));
        QCOMPARE(ReadFile(out + "/keep.txt"), QByteArray("mine"));
    }
};

// Runs without a GUI application, so no display is needed; QImage works without one.
QTEST_GUILESS_MAIN(ExportTest)
#include "test_export.moc"
