// web_fixture OUT KIND: writes a content folder for the web page's tests.
//   types      one picture of every kind the viewer reads, numbered in the order printed
//              ("<number>\t<kind>" a line), with a splash, a prize picture and both texts
//   hostile    texts and a file name that hold markup, a damaged picture between two good ones
//   empty      a picture folder without picture 1, with a prize picture
//   large N    N small pictures
//   slivers N  N pictures one pixel wide, which fit to nothing: a catalogue's count at its
//              limits without the cost of drawing
// Bitmaps and metafiles come from the public test files (PIXARO_CORPUS_DIR); without them the
// tool exits with 77, which the tests take as a skip.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "Encode.h"
#include "Profiles.h"

namespace {

using pixaro::Bytes;
namespace test = pixaro::test;

constexpr int Skipped = 77;

struct Folder {
    QDir root;
    void Write(const QString& relative, const Bytes& bytes) const {
        QFile file(root.filePath(relative));
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size())) {
            std::fprintf(stderr, "web_fixture: cannot write %s\n", qPrintable(file.fileName()));
            std::exit(1);
        }
    }
    void Text(const QString& relative, const QByteArray& text) const {
        Write(relative, Bytes(text.begin(), text.end()));
    }
};

Bytes CorpusFile(const QString& relative) {
    QFile file(QDir(QStringLiteral(PIXARO_CORPUS_DIR)).filePath(relative));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "web_fixture: no %s among the public test files\n",
                     qPrintable(relative));
        std::exit(Skipped);
    }
    const QByteArray bytes = file.readAll();
    return Bytes(bytes.begin(), bytes.end());
}

// Inverted CMYK with cyan rising across, magenta down and a little black.
Bytes CmykJpeg(int width, int height) {
    std::vector<std::uint8_t> cmyk;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int ink : {x * 255 / width, y * 255 / height, 40, 30})
                cmyk.push_back(static_cast<std::uint8_t>(255 - ink));
    return test::EncodeInvertedCmykJpeg(cmyk, width, height);
}

// A GIF whose every third column is transparent, so that the white preview shows through.
Bytes TransparentGif(int width, int height) {
    test::GifFrame frame{0, 0, width, height, false, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            frame.pixels.push_back(x % 3 == 0 ? 0 : static_cast<std::uint8_t>(1 + (x + y) % 250));
    return test::EncodeGif(width, height, {frame}, 0);
}

Bytes ProfiledJpeg(const Bytes& profile) {
    const Bytes jpeg = test::EncodeJpeg(test::PhotoLikeImage(500, 400), false);
    return test::InsertJpegMarker(jpeg, 0xE2, test::IccChunk(profile, 1, 1, 0, profile.size()));
}

struct Kind {
    const char* name;
    const char* extension;
    std::function<Bytes()> make;
};

std::vector<Kind> Kinds() {
    test::JpegOptions arithmetic;
    arithmetic.arithmetic = true;
    return {
        {"jpeg-baseline", "JPG",
         [] { return test::EncodeJpeg(test::PhotoLikeImage(800, 600), false); }},
        {"jpeg-progressive", "JPG",
         [] { return test::EncodeJpeg(test::PhotoLikeImage(600, 800), true); }},
        {"jpeg-cmyk", "JPG", [] { return CmykJpeg(400, 300); }},
        {"jpeg-exif-rotated", "JPG",
         [] {
             return test::OrientedJpeg({300, 200}, 6);
         }},
        {"jpeg-arithmetic", "JPG",
         [arithmetic] { return test::EncodeJpeg(test::PhotoLikeImage(640, 480), arithmetic); }},
        {"jpeg-adobe-rgb", "JPG", [] { return ProfiledJpeg(test::AdobeRgbProfile()); }},
        {"gif-transparent", "GIF", [] { return TransparentGif(300, 200); }},
        {"bmp-1bit", "BMP", [] { return CorpusFile("bmp/bmpsuite/g/pal1.bmp"); }},
        {"bmp-4bit-rle", "BMP", [] { return CorpusFile("bmp/bmpsuite/g/pal4rle.bmp"); }},
        {"bmp-8bit", "BMP", [] { return CorpusFile("bmp/bmpsuite/g/pal8.bmp"); }},
        {"bmp-16bit", "BMP", [] { return CorpusFile("bmp/bmpsuite/g/rgb16.bmp"); }},
        {"bmp-24bit", "BMP", [] { return CorpusFile("bmp/bmpsuite/g/rgb24.bmp"); }},
        {"bmp-32bit-bitfields", "BMP", [] { return CorpusFile("bmp/bmpsuite/g/rgb32bf.bmp"); }},
        {"wmf", "WMF", [] { return CorpusFile("metafile/wmf/libwmf-Eg.wmf"); }},
        {"emf", "WMF", [] { return CorpusFile("metafile/emf/emf2svg-test-005.emf"); }},
    };
}

void WriteTypes(const Folder& out) {
    int number = 0;
    for (const Kind& kind : Kinds()) {
        // Picture 1 named as cameras name their files: the viewer finds it all the same.
        const QString extension =
            ++number == 1 ? QString(kind.extension).toLower() : kind.extension;
        out.Write(QStringLiteral("Bilder/%1.%2").arg(number).arg(extension), kind.make());
        std::printf("%d\t%s\n", number, kind.name);
    }
    out.Write("Splash.JPG", test::EncodeJpeg(test::PhotoLikeImage(320, 240), false));
    out.Write("Bilder/Gewinn.JPG", test::EncodeJpeg(test::PhotoLikeImage(480, 360), false));
    // Written as publishers' editors write it: Windows-1252.
    out.Text("Gewinn.txt", "Gewinnspiel: Schicken Sie uns die L\xf6sung!\r\n");
    out.Text("BESTLLG.TXT", "Bestellschein\r\nMenge: ____\r\n");
}

void WriteHostile(const Folder& out) {
    const QByteArray markup = "<script>alert(1)</script><img src=x onerror=alert(2)>&amp;\r\n";
    out.Text("BESTLLG.TXT", "Bestellung " + markup);
    out.Text("Gewinn.txt", "Gewinn " + markup);
    out.Write("Bilder/Gewinn.JPG", test::EncodeJpeg(test::PhotoLikeImage(200, 150), false));
    out.Write("Bilder/1.JPG", test::EncodeJpeg(test::PhotoLikeImage(400, 300), false));
    out.Text("Bilder/2.BMP", "BM this is no bitmap");
    out.Write("Bilder/3.GIF", TransparentGif(120, 90));
}

void WriteMany(const Folder& out, int count, const Bytes& picture) {
    for (int number = 1; number <= count; ++number)
        out.Write(QStringLiteral("Bilder/%1.GIF").arg(number), picture);
}

}  // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const std::string kind = argc >= 3 ? argv[2] : "";
    const bool counted = kind == "large" || kind == "slivers";
    if (argc != (counted ? 4 : 3)) {
        std::fputs("usage: web_fixture OUT types|hostile|empty|large N|slivers N\n", stderr);
        return 2;
    }
    QDir root(QString::fromLocal8Bit(argv[1]));
    if (!root.mkpath(QStringLiteral("Bilder"))) return 1;
    const Folder out{root};
    if (kind == "types") {
        WriteTypes(out);
    } else if (kind == "hostile") {
        WriteHostile(out);
    } else if (kind == "empty") {
        out.Write("Bilder/Gewinn.JPG", test::EncodeJpeg(test::PhotoLikeImage(200, 150), false));
        out.Write("Bilder/2.JPG", test::EncodeJpeg(test::PhotoLikeImage(200, 150), false));
    } else if (kind == "large") {
        WriteMany(out, std::atoi(argv[3]), TransparentGif(8, 6));
    } else if (kind == "slivers") {
        WriteMany(out, std::atoi(argv[3]), TransparentGif(1, 1000));
    } else {
        std::fprintf(stderr, "web_fixture: no kind %s\n", kind.c_str());
        return 2;
    }
    return 0;
}
