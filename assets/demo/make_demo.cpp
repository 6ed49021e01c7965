// Writes a demo content folder into the directory given as the only argument: numbered
// pictures of all four types in the catalogue's folder, a splash picture, a prize picture
// with its text and an order form. The output is the same on every run.

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

#include "assets/demo/GifWriter.h"
#include "assets/demo/Scenes.h"
#include "assets/demo/WmfWriter.h"
#include "catalogue/ContentFolder.h"

namespace {

using pixaro::demo::Subject;
using pixaro::demo::WmfWriter;

using Type = pixaro::PictureFormat;

// Builds the folder in one pass: WriteDemo walks the kCatalogue table and WritePicture sends each
// row one of two ways. A metafile row runs its recorder function on a WmfWriter, whose finished
// bytes go to disk; a raster row is painted into a QImage, gets its title drawn on top and is
// encoded by type. File paths come from the catalogue's own helpers, so the writer and the
// catalogue agree on names. Failures come back as false, and main turns the combined result into
// the exit code.
const char kPrizeText[] =
    "Pixaro-Gewinnspiel\n"
    "==================\n"
    "\n"
    "Herzlichen Glückwunsch! Sie haben unser kleines Gewinnspiel gefunden.\n"
    "\n"
    "Die Preisfrage:\n"
    "Wie viele nummerierte Bilder enthält dieser Demo-Katalog?\n"
    "\n"
    "   A) 10 Bilder\n"
    "   B) 12 Bilder\n"
    "   C) 50 Bilder\n"
    "\n"
    "Ein kleiner Tipp: Blättern Sie mit \">>\" bis zum letzten Bild und schauen Sie\n"
    "auf den Zähler links unten.\n"
    "\n"
    "Schreiben Sie den Buchstaben der richtigen Antwort zusammen mit Ihrem Namen\n"
    "und Ihrer Anschrift auf eine Postkarte an:\n"
    "\n"
    "   Pixaro-Gewinnspiel\n"
    "   Musterstraße 1\n"
    "   12345 Musterstadt\n"
    "\n"
    "Unter allen richtigen Einsendungen verlosen wir drei Bildbände.\n"
    "Einsendeschluss ist der letzte Tag des Monats. Der Rechtsweg ist ausgeschlossen.\n"
    "\n"
    "(Dies ist ein Beispieltext des Demo-Katalogs.)\n";

// The columns are lined up with spaces, so an edit must keep the widths, and they match only in a
// fixed-width font.
const char kOrderForm[] =
    "BESTELLSCHEIN\n"
    "=============\n"
    "\n"
    "Hiermit bestelle ich verbindlich:\n"
    "\n"
    "Anzahl  Artikel                                  Einzelpreis   Gesamt\n"
    "------  ---------------------------------------  -----------   ----------\n"
    "______  Bildkatalog auf CD-ROM                     19,90 EUR   __________\n"
    "______  Bildband \"Landschaften\" (96 Seiten)        24,50 EUR   __________\n"
    "______  Poster nach Wahl, Bild-Nr. _____            9,90 EUR   __________\n"
    "                                          zuzüglich Versand      4,50 EUR\n"
    "                                                     Summe   __________\n"
    "\n"
    "Name, Vorname:     ________________________________________\n"
    "Straße, Nr.:       ________________________________________\n"
    "PLZ, Ort:          ________________________________________\n"
    "Telefon:           ________________________________________\n"
    "\n"
    "Zahlungsweise:     [ ] Vorkasse   [ ] Nachnahme   [ ] Rechnung\n"
    "\n"
    "Datum, Unterschrift: ______________________________________\n"
    "\n"
    "Bitte ausdrucken, ausfüllen und einsenden an:\n"
    "Pixaro-Versand, Musterstraße 1, 12345 Musterstadt\n";

// A shape in one flat colour with a slightly darker edge.
void RecordShape(WmfWriter& wmf, const QColor& colour, auto&& draw) {
    // Brush and pen must be current before the shape is recorded, because the draw calls take no
    // colours. darker(140) divides the brightness by 1.4, so a fill of value 240 gets an edge of
    // about 171.
    wmf.UseBrush(colour);
    wmf.UsePen(colour.darker(140), 1);
    draw();
}

// A house in the hills under the sun.
void RecordLandscape(WmfWriter& wmf, int w, int h) {
    // Later shapes cover earlier ones, so the order runs from the sky forwards. Sizes are
    // fractions of w and h, multiplied before the integer division to lose little: at 600 × 400
    // the house starts at x = 600 * 45 / 100 = 270.
    RecordShape(wmf, QColor(120, 190, 240), [&] { wmf.Rectangle(QRect(0, 0, w, h)); });
    // Width and height both come from h, which keeps the sun round in a picture of any
    // proportions.
    RecordShape(wmf, QColor(255, 214, 60),
                [&] { wmf.Ellipse(QRect(w * 7 / 10, h / 10, h / 5, h / 5)); });
    // The hills end at h * 6 / 10, exactly where the meadow starts; the meadow is recorded next
    // and hides their lower edge.
    RecordShape(wmf, QColor(110, 150, 190), [&] {
        wmf.Polygon(
            QPolygon({QPoint(0, h * 6 / 10), QPoint(w / 4, h * 3 / 10), QPoint(w / 2, h * 6 / 10),
                      QPoint(w * 3 / 4, h * 35 / 100), QPoint(w, h * 6 / 10)}));
    });
    RecordShape(wmf, QColor(90, 170, 70),
                [&] { wmf.Rectangle(QRect(0, h * 6 / 10, w, h * 4 / 10)); });
    const QRect house(w * 45 / 100, h * 48 / 100, w / 4, h / 4);
    RecordShape(wmf, QColor(240, 230, 200), [&] { wmf.Rectangle(house); });
    // QRect::right() is left + width - 1, so at 600 × 400 the eaves lie at x = 255 and 434, 15
    // beyond the walls on both sides.
    RecordShape(wmf, QColor(200, 60, 50), [&] {
        wmf.Polygon(QPolygon({QPoint(house.left() - w / 40, house.top()),
                              QPoint(house.center().x(), house.top() - h / 6),
                              QPoint(house.right() + w / 40, house.top())}));
    });
    // Starting 4/10 down and being 6/10 high puts the door's foot on the house's base line: 192 +
    // 40 + 60 = 292 at a height of 400.
    RecordShape(wmf, QColor(120, 70, 40), [&] {
        wmf.Rectangle(QRect(house.left() + house.width() / 8, house.top() + house.height() * 4 / 10,
                            house.width() / 5, house.height() * 6 / 10));
    });
    RecordShape(wmf, QColor(140, 200, 240), [&] {
        wmf.Rectangle(QRect(house.left() + house.width() / 2, house.top() + house.height() / 4,
                            house.width() / 3, house.height() / 3));
    });
    RecordShape(wmf, QColor(110, 70, 40),
                [&] { wmf.Rectangle(QRect(w * 82 / 100, h * 55 / 100, w / 40, h / 5)); });
    // The crown comes after the trunk to hide its top: at a height of 400 it reaches from 144 to
    // 244, and the trunk starts at 220.
    RecordShape(wmf, QColor(40, 130, 50),
                [&] { wmf.Ellipse(QRect(w * 76 / 100, h * 36 / 100, w / 7, h / 4)); });
}

// Nested ellipses and an eight-pointed star.
void RecordGeometry(WmfWriter& wmf, int w, int h) {
    RecordShape(wmf, QColor(25, 30, 60), [&] { wmf.Rectangle(QRect(0, 0, w, h)); });
    const QColor rings[] = {QColor(230, 57, 70), QColor(241, 180, 52), QColor(42, 157, 143),
                            QColor(131, 56, 236)};
    // Each ring starts w / 10 further in and is w / 5 smaller, so the centre stays put. At 300 ×
    // 420 the diameters are 240, 180, 120 and 60 around (150, 225), which is also the star's
    // centre.
    for (int i = 0; i < 4; ++i) {
        RecordShape(wmf, rings[i], [&] {
            wmf.Ellipse(QRect(w / 10 + i * w / 10, h / 4 + i * w / 10, w * 8 / 10 - i * w / 5,
                              w * 8 / 10 - i * w / 5));
        });
    }
    QPolygon star;
    const QPoint centre(w / 2, h / 4 + w * 4 / 10);
    for (int i = 0; i < 16; ++i) {
        // Sixteen corners in steps of 22.5 degrees alternate between the outer and inner radius,
        // 48 and 21 at a width of 300. Taking -cos for y makes the first tip point straight up.
        const double angle = i * std::numbers::pi / 8;
        const double radius = i % 2 ? w * 0.07 : w * 0.16;
        star << centre + QPoint(static_cast<int>(radius * std::sin(angle)),
                                static_cast<int>(-radius * std::cos(angle)));
    }
    RecordShape(wmf, QColor(255, 255, 255), [&] { wmf.Polygon(star); });
    // Five diamonds share four colours, so the index wraps and the last one repeats the first
    // colour.
    for (int i = 0; i < 5; ++i) {
        const int x = w / 10 + i * w * 2 / 10;
        RecordShape(wmf, rings[i % 4], [&] {
            wmf.Polygon(QPolygon({QPoint(x, h - h / 7), QPoint(x + w / 14, h - h / 10),
                                  QPoint(x, h - h / 20), QPoint(x - w / 14, h - h / 10)}));
        });
    }
}

// A row with type Metafile must set the recorder, because WriteMetafile calls it without a check;
// its subject is then never read. The rows are filled by position, so setting the last flag means
// writing out the pointer before it.
struct Picture {
    std::uint16_t number;
    Type type;
    int width;
    int height;
    Subject subject;                                   // raster pictures
    void (*metafile)(WmfWriter&, int, int) = nullptr;  // metafiles record their own subject
    bool lowerCaseExtension = false;                   // found all the same where names ignore case
};

// The quiz in kPrizeText asks for the number of rows here and offers 12 as answer B, so adding or
// removing a picture means changing that text too.
const Picture kCatalogue[] = {
    {1, Type::Jpeg, 800, 600, Subject::SunsetMountains},
    {2, Type::Gif, 480, 360, Subject::Rings},
    {3, Type::Bmp, 360, 480, Subject::Forest},
    {4, Type::Metafile, 600, 400, {}, RecordLandscape},
    {5, Type::Jpeg, 2400, 1600, Subject::MorningLake},
    {6, Type::Gif, 300, 300, Subject::Mosaic},
    {7, Type::Jpeg, 600, 900, Subject::NightMountains, nullptr, true},
    {8, Type::Bmp, 200, 150, Subject::DuskSea},
    {9, Type::Metafile, 300, 420, {}, RecordGeometry},
    {10, Type::Jpeg, 1000, 1000, Subject::Sunburst},
    {11, Type::Gif, 160, 240, Subject::Balloon},
    {12, Type::Bmp, 1280, 720, Subject::NoonSea},
};

// Looks the type up in the catalogue's table and takes the first match; a type without a row there
// yields an empty extension.
std::string Extension(Type type) {
    for (const pixaro::PictureType& row : pixaro::PictureTypes)
        if (row.Format == type) return std::string(row.Ext);
    return {};
}

// Where the catalogue looks for the picture.
std::string PathOf(const Picture& picture, const std::string& folder) {
    std::string extension = Extension(picture.type);
    // tolower is undefined for negative values, hence the detour through unsigned char where plain
    // char is signed.
    if (picture.lowerCaseExtension)
        for (char& c : extension)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return pixaro::PictureBase(folder, picture.number) + extension;
}

QString FileName(const Picture& picture) {
    return QString::fromStdString(std::string(pixaro::FileNamePart(PathOf(picture, ""))));
}

// Each arg() fills the lowest marker still left, so the call order is the caption's order: picture
// 4 ends in "600 × 400".
QString Caption(const Picture& picture) {
    return QStringLiteral("%1 · %2 × %3")
        .arg(FileName(picture))
        .arg(picture.width)
        .arg(picture.height);
}

// Returns false in every case, so that a caller can report and fail in a single expression.
bool Fail(const QString& path, const QString& why) {
    std::fprintf(stderr, "make_demo: %s: %s\n", qPrintable(path), qPrintable(why));
    return false;
}

bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return Fail(path, file.errorString());
    // A short write counts as a failure, and the explicit flush brings out errors that would
    // otherwise surface in the destructor, where nobody sees them.
    if (file.write(bytes) != bytes.size() || !file.flush()) return Fail(path, file.errorString());
    return true;
}

bool WriteRaster(const QImage& image, const QString& path, Type type) {
    // Qt has no GIF encoder, so this type leaves before the QImage::save calls. Metafiles must not
    // get here: any type other than GIF and JPEG is saved as BMP.
    if (type == Type::Gif) return pixaro::demo::WriteGif(image, path);
    QImage stored = image;
    if (type == Type::Bmp) stored = image.convertToFormat(QImage::Format_RGB888);
    const bool saved =
        type == Type::Jpeg ? stored.save(path, "JPEG", 90) : stored.save(path, "BMP");
    return saved || Fail(path, QStringLiteral("cannot be written"));
}

// A title badge as metafile records, like the one on the raster pictures.
void RecordTitle(WmfWriter& wmf, const Picture& picture) {
    // The badge scales with the shorter side but never below 24: 600 × 400 gives a unit of 66, a
    // margin of 8 and a caption height of 13.
    const int unit = std::max(24, std::min(picture.width, picture.height) / 6);
    wmf.UsePen(QColor(30, 30, 40), 2);
    wmf.UseBrush(Qt::white);
    const int margin = unit / 8;
    const int captionHeight = std::max(10, unit / 5);
    // The caption's dot and multiplication sign exist in Latin-1 with the same codes as in
    // Windows-1252, which TextOut expects.
    const QByteArray caption = Caption(picture).toLatin1();
    // Arial's letters are about 0.55 of the height wide on average.
    const int boxWidth =
        std::max(unit, static_cast<int>(caption.size()) * captionHeight * 11 / 20) + 4 * margin;
    wmf.RoundRectangle(QRect(margin, margin, boxWidth, unit + unit / 3), margin * 2, margin * 2);
    wmf.UseFont(unit * 3 / 4, true, "Arial");
    wmf.SetTextColour(QColor(30, 30, 40));
    // Without this, Windows text output fills the cell behind the letters with the background
    // colour.
    wmf.SetTransparentText();
    wmf.TextOut(QPoint(margin * 3, margin * 2), QByteArray::number(picture.number));
    wmf.UseFont(captionHeight, false, "Arial");
    wmf.TextOut(QPoint(margin * 3, margin * 2 + unit * 5 / 6), caption);
}

bool WriteMetafile(const Picture& picture, const QString& path) {
    // The writer gets the same size as the recorder function, since logical units are pixels and
    // the scene fills the whole box.
    WmfWriter wmf(picture.width, picture.height);
    picture.metafile(wmf, picture.width, picture.height);
    RecordTitle(wmf, picture);
    return WriteFile(path, wmf.Finish());
}

bool WritePicture(const Picture& picture, const std::string& folder) {
    const QString path = QString::fromStdString(PathOf(picture, folder));
    if (picture.type == Type::Metafile) return WriteMetafile(picture, path);
    // Smoothed edges would add blended colours, and a GIF palette holds at most 256, so GIF
    // pictures are painted and titled without antialiasing.
    const bool flat = picture.type == Type::Gif;
    QImage image = pixaro::demo::Paint(picture.subject, picture.width, picture.height, flat);
    {
        // The enclosing block ends the painter before the image is handed on for encoding.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, !flat);
        painter.setRenderHint(QPainter::TextAntialiasing, !flat);
        pixaro::demo::PaintTitle(painter, picture.width, picture.height,
                                 QString::number(picture.number), Caption(picture));
    }
    return WriteRaster(image, path, picture.type);
}

bool WriteDemo(const QDir& root) {
    const std::string folder = root.path().toStdString() + "/";
    const auto path = [](const std::string& built) { return QString::fromStdString(built); };
    // mkpath creates missing parents and also succeeds when the folder already exists. Without the
    // folder no picture could be stored, so this failure ends the run at once.
    if (!QDir().mkpath(path(pixaro::PictureFolderPath(folder))))
        return Fail(root.path(), QStringLiteral("cannot be created"));
    const std::string jpeg = Extension(Type::Jpeg);
    bool ok = true;
    // The call stands left of &&, so one failed picture doesn't keep the rest from being written;
    // the same holds for the files below.
    for (const Picture& picture : kCatalogue) ok = WritePicture(picture, folder) && ok;
    ok = WriteRaster(pixaro::demo::Paint(Subject::Splash, 320, 240, false),
                     path(pixaro::SplashBase(folder) + jpeg), Type::Jpeg) &&
         ok;
    ok = WriteRaster(pixaro::demo::Paint(Subject::Prize, 480, 360, false),
                     path(pixaro::PrizeBase(folder) + jpeg), Type::Jpeg) &&
         ok;
    // The array converts to a QByteArray up to its terminating zero, which is not written to the
    // file.
    ok = WriteFile(path(pixaro::PrizeTextPath(folder)), kPrizeText) && ok;
    ok = WriteFile(path(pixaro::OrderFormPath(folder)), kOrderForm) && ok;
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    // Drawing text needs the font system, never a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // QGuiApplication removes the options it recognises from argc and argv, so the count is
    // checked after its construction.
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_demo <content folder>\n");
        return 2;
    }
    // The exit code is 0 for a complete folder, 1 if something could not be written and 2 for
    // wrong usage.
    return WriteDemo(QDir(QString::fromLocal8Bit(argv[1]))) ? 0 : 1;
}
