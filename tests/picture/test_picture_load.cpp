// Loading a picture file by its extension, with real files in a temporary folder.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

#include <sys/stat.h>

#include <jerror.h>
#include <jpeglib.h>

#include "Encode.h"
#include "base/Error.h"
#include "picture/Picture.h"

using namespace pixaro;
using namespace pixaro::test;

namespace {

// Writes good, damaged and oddly shaped files once into a temporary folder, then loads them by
// path through Picture. Good files are told apart by their sizes, since no two of them share one;
// failures are compared by message and fault. The set-up needs a file system that keeps x.jpg and
// X.JPG apart and supports FIFOs. A failed check in this helper leaves only the helper, though Qt
// Test still records the failure.
void WriteFile(const QString& path, const Bytes& bytes) {
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
}

Bytes SmallJpeg(int width, int height) { return EncodeJpeg(PhotoLikeImage(width, height), false); }

Bytes SmallGif(int width, int height) {
    // One byte per pixel, all with colour index 9: a 43 × 33 picture needs 1419 bytes.
    GifFrame frame{0,     0,
                   width, height,
                   false, std::vector<std::uint8_t>(static_cast<std::size_t>(width * height), 9)};
    return EncodeGif(width, height, {frame});
}

// The message and the reason of a failed load.
std::pair<std::string, Fault> FailureOf(Picture& picture, const std::string& path) {
    try {
        // Both finding the file and loading it are inside the try, so an Error from either is
        // reported. Other exceptions pass through and fail the test.
        picture.LoadFromFile(PictureFileAt(path));
    } catch (const Error& error) {
        return {error.what(), error.Reason()};
    }
    // No expected message reads "loaded", so a load that wrongly succeeds fails the comparison of
    // the texts.
    return {"loaded", Fault::Unspecified};
}

}  // namespace

// Needed at global scope and before the first use, so that addColumn and QFETCH can carry a Fault
// in a test row.
Q_DECLARE_METATYPE(pixaro::Fault)

class PictureLoadTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        // If a check in initTestCase itself fails, Qt Test runs none of the test functions.
        QVERIFY(folder_.isValid());
        WriteFile(Path("x.jpg"), SmallJpeg(40, 30));
        WriteFile(Path("X.JPG"), SmallJpeg(41, 31));
        WriteFile(Path("klein.jpg"), SmallJpeg(42, 32));
        WriteFile(Path("Bild.Gif"), SmallGif(43, 33));
        // The content is a good JPEG, so only the extension can be the reason for refusing it.
        WriteFile(Path("bild.png"), SmallJpeg(8, 8));
        Bytes huge = SmallJpeg(16, 16);
        // Only the size in the header changes: 400 million pixels are announced by a file that
        // holds 16 × 16.
        SetJpegFrameSize(huge, 20000, 20000);
        WriteFile(Path("riesig.jpg"), huge);
        WriteFile(Path("kaputt.jpg"), Bytes{'k', 'e', 'i', 'n', ' ', 'J', 'P', 'E', 'G'});
        // A metafile's standard header and end record, without the placeable header.
        WriteFile(Path("ohne-kopf.wmf"),
                  Bytes{1, 0, 9, 0, 0, 3, 12, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0});
        QVERIFY(QDir(folder_.path()).mkdir(QStringLiteral("ordner.jpg")));
        // Named like pictures: a FIFO that no one writes, and a sparse file of 200 GiB.
        QCOMPARE(mkfifo(QFile::encodeName(Path("rohr.jpg")).constData(), 0600), 0);
        QFile sparse(Path("gross.jpg"));
        QVERIFY(sparse.open(QIODevice::WriteOnly));
        // 200 × 2^30 is 214748364800 bytes, too much for a 32-bit int, hence the qint64 before the
        // shift. Resizing sets the length without writing data.
        QVERIFY(sparse.resize(qint64{200} << 30));
    }

    // The extension picks the decoder without regard to case; the spelling on disk may
    // differ from the path as built.
    void loadsByExtension_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        // With both x.jpg and X.JPG on disk, the exact spelling must win: 40 × 30 here, 41 × 31 in
        // the next row.
        QTest::newRow("x.jpg") << QStringLiteral("x.jpg") << 40 << 30;
        QTest::newRow("X.JPG") << QStringLiteral("X.JPG") << 41 << 31;
        // No file is spelled KLEIN.JPG, so this loads only if the search falls back to ignoring
        // case.
        QTest::newRow("KLEIN.JPG names klein.jpg") << QStringLiteral("KLEIN.JPG") << 42 << 32;
        QTest::newRow("Bild.Gif") << QStringLiteral("Bild.Gif") << 43 << 33;
    }
    void loadsByExtension() {
        QFETCH(QString, name);
        QFETCH(int, width);
        QFETCH(int, height);
        Picture picture;
        picture.LoadFromFile(PictureFileAt(Path(name).toStdString()));
        QCOMPARE(picture.Width(), width);
        QCOMPARE(picture.Height(), height);
    }

    void failuresCarryTheirMessage_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("message");
        QTest::addColumn<Fault>("fault");
        const QString missing = Path("fehlt.jpg");
        const QString directory = Path("ordner.jpg");
        const QString fifo = Path("rohr.jpg");
        const QString sparse = Path("gross.jpg");
        QTest::newRow("unknown extension")
            << Path("bild.png") << QStringLiteral("Unbekannte Bilddateierweiterung (.png)")
            << Fault::UnknownType;
        QTest::newRow("empty path")
            << QString() << QStringLiteral("Unbekannte Bilddateierweiterung (.)")
            << Fault::UnknownType;
        QTest::newRow("no extension")
            << Path("bild") << QStringLiteral("Unbekannte Bilddateierweiterung (.)")
            << Fault::UnknownType;
        QTest::newRow("missing file")
            << missing << QStringLiteral("Datei %1 kann nicht geöffnet werden").arg(missing)
            << Fault::CannotOpen;
        QTest::newRow("a folder")
            << directory << QStringLiteral("Datei %1 kann nicht geöffnet werden").arg(directory)
            << Fault::CannotOpen;
        // An ordinary blocking open for reading would wait for a writer that never comes, so a
        // mistake here shows as a hanging test.
        QTest::newRow("a FIFO") << fifo
                                << QStringLiteral("Datei %1 kann nicht geöffnet werden").arg(fifo)
                                << Fault::CannotOpen;
        QTest::newRow("200 GiB") << sparse << QStringLiteral("Datei %1 ist zu groß").arg(sparse)
                                 << Fault::TooLarge;
        QTest::newRow("header beyond budget")
            << Path("riesig.jpg") << QStringLiteral("Bild ist zu groß (20000 × 20000)")
            << Fault::TooLarge;
        // The number is taken from libjpeg's own header, so the expected text follows the library
        // in use. The braces turn the enum value into an int for arg().
        QTest::newRow("not a JPEG")
            << Path("kaputt.jpg") << QStringLiteral("JPEG-Fehlernr. %1").arg(int{JERR_NO_SOI})
            << Fault::Damaged;
        QTest::newRow("metafile without either header")
            << Path("ohne-kopf.wmf") << QStringLiteral("Metadatei ist ungültig")
            << Fault::NotThisType;
    }
    // A failed load leaves the held picture as it was.
    void failuresCarryTheirMessage() {
        QFETCH(QString, path);
        QFETCH(QString, message);
        QFETCH(Fault, fault);
        Picture picture;
        picture.LoadFromFile(PictureFileAt(Path("x.jpg").toStdString()));
        // The address is kept as well as the width: a graphic that was replaced by an equal one
        // would pass a check of the size alone.
        const Graphic* held = picture.graphic();
        const auto [text, reason] = FailureOf(picture, path.toStdString());
        QCOMPARE(QString::fromStdString(text), message);
        QCOMPARE(reason, fault);
        QCOMPARE(picture.graphic(), held);
        QCOMPARE(picture.Width(), 40);
    }

  private:
    // Only joins the names and does not look at the disk, so it also serves for files that must be
    // missing.
    QString Path(const QString& name) const { return QDir(folder_.path()).filePath(name); }

    // Lives as long as the test object and deletes the folder with its contents at the end.
    QTemporaryDir folder_;
};

QTEST_MAIN(PictureLoadTest)
#include "test_picture_load.moc"
