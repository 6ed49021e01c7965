// Embedded colour profiles: pictures in other colour spaces show in their sRGB colours.
#include <lcms2.h>

#include <QFile>
#include <QPainter>
#include <QTest>
#include <cmath>
#include <functional>

#include "Encode.h"
#include "Profiles.h"
#include "harness/Corpus.h"
#include "picture/Graphic.h"

using namespace pixaro;
using namespace pixaro::test;

namespace {

// A press profile of the Debian package libgs-common (scripts/deps.sh).
const char* const PressProfilePath = "/usr/share/color/icc/ghostscript/default_cmyk.icc";

// A mean grey difference this small is the same picture in other colours.
constexpr double SamePictureGrey = 0.1;

constexpr int Patch = 16;
// Colours a press prints and both wide RGB spaces hold, each on a flat patch.
const QRgb PatchColours[] = {
    qRgb(200, 80, 60),   qRgb(70, 150, 90),   qRgb(80, 100, 170), qRgb(220, 200, 90),
    qRgb(128, 128, 128), qRgb(235, 235, 230), qRgb(40, 40, 45),   qRgb(150, 100, 150),
    qRgb(230, 150, 120), qRgb(110, 170, 190), qRgb(180, 60, 100), qRgb(90, 120, 60),
};
constexpr int Columns = 4;
constexpr int Rows = 3;

QImage SrgbPatches() {
    QImage image(Columns * Patch, Rows * Patch, QImage::Format_RGB32);
    QPainter painter(&image);
    for (int i = 0; i < Columns * Rows; ++i)
        painter.fillRect(i % Columns * Patch, i / Columns * Patch, Patch, Patch, PatchColours[i]);
    return image;
}

// The largest difference of a channel between `shown` and the patch colours, read inside
// each patch away from its edges, where JPEG's chroma rounding stays small.
int LargestDifference(const QImage& shown) {
    int largest = 0;
    for (int i = 0; i < Columns * Rows; ++i)
        for (int y = 5; y < Patch - 5; ++y)
            for (int x = 5; x < Patch - 5; ++x) {
                const QRgb got = shown.pixel(i % Columns * Patch + x, i / Columns * Patch + y);
                const QRgb want = PatchColours[i];
                largest = std::max({largest, std::abs(qRed(got) - qRed(want)),
                                    std::abs(qGreen(got) - qGreen(want)),
                                    std::abs(qBlue(got) - qBlue(want))});
            }
    return largest;
}

using ProfileHandle = std::unique_ptr<void, decltype(&cmsCloseProfile)>;

Bytes PressProfile() {
    QFile file(QString::fromLatin1(PressProfilePath));
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    return Bytes(bytes.begin(), bytes.end());
}

// The sRGB patches turned into the numbers of `profile`'s space, as a camera or an editor
// stores them: Format_RGB32 for RGB profiles, inverted CMYK bytes for CMYK ones.
std::vector<std::uint8_t> PixelsIn(const Bytes& profile, cmsUInt32Number outputFormat) {
    const ProfileHandle srgb(cmsCreate_sRGBProfile(), cmsCloseProfile);
    const ProfileHandle target(
        cmsOpenProfileFromMem(profile.data(), static_cast<cmsUInt32Number>(profile.size())),
        cmsCloseProfile);
    const cmsHTRANSFORM transform = cmsCreateTransform(
        srgb.get(), TYPE_BGRA_8, target.get(), outputFormat, INTENT_RELATIVE_COLORIMETRIC, 0);
    const QImage source = SrgbPatches();
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(source.sizeInBytes()), 0xFF);
    cmsDoTransform(transform, source.constBits(), pixels.data(),
                   static_cast<cmsUInt32Number>(source.width() * source.height()));
    cmsDeleteTransform(transform);
    return pixels;
}

QImage RgbImage(const std::vector<std::uint8_t>& pixels) {
    QImage image(Columns * Patch, Rows * Patch, QImage::Format_RGB32);
    std::memcpy(image.bits(), pixels.data(), pixels.size());
    return image;
}

// A JPEG whose numbers are in `profile`'s space, without the profile.
Bytes UntaggedJpeg(const Bytes& profile, bool cmyk) {
    if (cmyk)
        return EncodeInvertedCmykJpeg(PixelsIn(profile, TYPE_CMYK_8_REV), Columns * Patch,
                                      Rows * Patch);
    return EncodeJpeg(RgbImage(PixelsIn(profile, TYPE_BGRA_8)), false, 98);
}

// The profile in APP2 chunks of at most `chunkSize` bytes, stored in `order` (chunk
// numbers from 1; empty: in their own order).
Bytes Tag(Bytes jpeg, const Bytes& profile, std::size_t chunkSize = 60000,
          std::vector<int> order = {}) {
    const int count = static_cast<int>((profile.size() + chunkSize - 1) / chunkSize);
    if (order.empty())
        for (int number = 1; number <= count; ++number) order.push_back(number);
    // Each insert goes first, so the last inserted stands first.
    for (auto number = order.rbegin(); number != order.rend(); ++number) {
        const std::size_t begin = static_cast<std::size_t>(*number - 1) * chunkSize;
        jpeg = InsertJpegMarker(
            std::move(jpeg), 0xE2,
            IccChunk(profile, *number, count, begin, std::min(profile.size(), begin + chunkSize)));
    }
    return jpeg;
}

// The JPEG without its markers FF `code` before the first scan.
Bytes WithoutMarkers(const Bytes& jpeg, std::uint8_t code) {
    Bytes kept(jpeg.begin(), jpeg.begin() + 2);
    std::size_t at = 2;
    while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF && jpeg[at + 1] != 0xDA) {
        const std::size_t length = std::size_t{jpeg[at + 2]} << 8 | jpeg[at + 3];
        if (jpeg[at + 1] != code)
            kept.insert(kept.end(), jpeg.begin() + static_cast<qsizetype>(at),
                        jpeg.begin() + static_cast<qsizetype>(at + 2 + length));
        at += 2 + length;
    }
    kept.insert(kept.end(), jpeg.begin() + static_cast<qsizetype>(at), jpeg.end());
    return kept;
}

QImage Shown(const std::function<std::unique_ptr<Graphic>(Bytes)>& decode, Bytes file) {
    const auto graphic = decode(std::move(file));
    QImage surface(graphic->Width(), graphic->Height(), QImage::Format_RGB32);
    QPainter painter(&surface);
    graphic->Draw(painter, surface.rect());
    return surface;
}

}  // namespace

class ColourProfileTest : public QObject {
    Q_OBJECT

  private slots:
    // Tagged pictures show within a few levels of the sRGB picture they were made from;
    // the same numbers shown untagged are far off, so the profile is what brings them back.
    void profiledPicturesShowTheirColours_data() {
        QTest::addColumn<QString>("space");
        QTest::addColumn<QString>("container");
        QTest::addColumn<int>("tolerance");
        QTest::addColumn<int>("untaggedAtLeast");
        QTest::newRow("Adobe RGB JPEG") << "Adobe RGB"
                                        << "jpeg" << 4 << 15;
        QTest::newRow("Display P3 JPEG") << "Display P3"
                                         << "jpeg" << 4 << 10;
        QTest::newRow("Adobe RGB bitmap") << "Adobe RGB"
                                          << "bmp" << 2 << 15;
        QTest::newRow("Display P3 bitmap") << "Display P3"
                                           << "bmp" << 2 << 10;
        // A press's lookup tables round through a coarser grid.
        QTest::newRow("CMYK press JPEG") << "press"
                                         << "jpeg" << 8 << 30;
    }
    void profiledPicturesShowTheirColours() {
        QFETCH(QString, space);
        QFETCH(QString, container);
        QFETCH(int, tolerance);
        QFETCH(int, untaggedAtLeast);
        const Bytes profile = space == "Adobe RGB"    ? AdobeRgbProfile()
                              : space == "Display P3" ? DisplayP3Profile()
                                                      : PressProfile();
        QVERIFY2(!profile.empty(), PressProfilePath);
        QImage tagged;
        QImage untagged;
        if (container == "bmp") {
            const QImage numbers = RgbImage(PixelsIn(profile, TYPE_BGRA_8));
            tagged = Shown(DecodeBmp, EncodeBmpV5(numbers, profile));
            untagged = Shown(DecodeBmp, EncodeBmpV5(numbers, {}));
        } else {
            const Bytes plain = UntaggedJpeg(profile, space == "press");
            tagged = Shown(DecodeJpeg, Tag(plain, profile));
            untagged = Shown(DecodeJpeg, plain);
        }
        QVERIFY2(LargestDifference(tagged) <= tolerance,
                 qPrintable(QString::number(LargestDifference(tagged))));
        QVERIFY2(LargestDifference(untagged) >= untaggedAtLeast,
                 qPrintable(QString::number(LargestDifference(untagged))));
    }

    // A picture large enough to be shared among the processors converts in every part.
    void largePictureConvertsEverywhere() {
        const Bytes profile = AdobeRgbProfile();
        const QImage tile = RgbImage(PixelsIn(profile, TYPE_BGRA_8));
        constexpr int Across = 17;
        constexpr int Down = 21;  // 1088 x 1008: over a million pixels
        QImage numbers(tile.width() * Across, tile.height() * Down, QImage::Format_RGB32);
        {
            QPainter painter(&numbers);
            for (int y = 0; y < Down; ++y)
                for (int x = 0; x < Across; ++x)
                    painter.drawImage(x * tile.width(), y * tile.height(), tile);
        }
        const QImage shown = Shown(DecodeBmp, EncodeBmpV5(numbers, profile));
        for (int y = 0; y < Down; ++y)
            for (int x = 0; x < Across; ++x) {
                const QImage part =
                    shown.copy(x * tile.width(), y * tile.height(), tile.width(), tile.height());
                QVERIFY2(LargestDifference(part) <= 2,
                         qPrintable(QStringLiteral("tile %1, %2").arg(x).arg(y)));
            }
    }

    // A grey JPEG stored in linear light shows its sRGB greys through its grey profile.
    void greyProfileShowsItsGreys() {
        const Bytes profile = LinearGreyProfile();
        const QImage srgb = SrgbPatches().convertToFormat(QImage::Format_Grayscale8);
        QImage stored(srgb.size(), QImage::Format_Grayscale8);
        for (int y = 0; y < srgb.height(); ++y)
            for (int x = 0; x < srgb.width(); ++x) {
                const double level = srgb.constScanLine(y)[x] / 255.0;
                const double light =
                    level <= 0.04045 ? level / 12.92 : std::pow((level + 0.055) / 1.055, 2.4);
                stored.scanLine(y)[x] = static_cast<uchar>(std::lround(light * 255));
            }
        const Bytes plain = EncodeJpeg(stored, false, 98);
        const QImage tagged = Shown(DecodeJpeg, Tag(plain, profile));
        const QImage untagged = Shown(DecodeJpeg, plain);
        int largest = 0;
        int untaggedLargest = 0;
        for (int i = 0; i < Columns * Rows; ++i) {
            const QPoint centre(i % Columns * Patch + Patch / 2, i / Columns * Patch + Patch / 2);
            const int want = qGray(srgb.pixel(centre));
            const QRgb got = tagged.pixel(centre);
            largest = std::max({largest, std::abs(qRed(got) - want), std::abs(qGreen(got) - want),
                                std::abs(qBlue(got) - want)});
            untaggedLargest =
                std::max(untaggedLargest, std::abs(qGray(untagged.pixel(centre)) - want));
        }
        // Linear light in eight bits has few levels in the darks.
        QVERIFY2(largest <= 10, qPrintable(QString::number(largest)));
        QVERIFY2(untaggedLargest >= 30, qPrintable(QString::number(untaggedLargest)));
    }

    // A profile in several chunks is put together by their numbers, wherever they stand.
    void chunksJoinInTheirNumbersOrder_data() {
        QTest::addColumn<std::vector<int>>("order");
        QTest::newRow("in order") << std::vector<int>{1, 2, 3};
        QTest::newRow("reversed") << std::vector<int>{3, 2, 1};
        QTest::newRow("last first") << std::vector<int>{3, 1, 2};
    }
    void chunksJoinInTheirNumbersOrder() {
        QFETCH(std::vector<int>, order);
        const Bytes profile = AdobeRgbProfile();
        const std::size_t chunkSize = (profile.size() + 2) / 3;
        const QImage shown =
            Shown(DecodeJpeg, Tag(UntaggedJpeg(profile, false), profile, chunkSize, order));
        QVERIFY2(LargestDifference(shown) <= 4,
                 qPrintable(QString::number(LargestDifference(shown))));
    }

    // A profile that cannot be trusted or does not fit leaves the picture as untagged, and
    // an sRGB profile changes nothing: pixel for pixel the untagged picture.
    void unusableProfilesShowUntagged_data() {
        QTest::addColumn<QString>("container");
        QTest::addColumn<std::function<Bytes(const Bytes&)>>("tag");
        using Tagger = std::function<Bytes(const Bytes&)>;
        const Bytes adobe = AdobeRgbProfile();
        QTest::newRow("sRGB profile")
            << "jpeg" << Tagger([](const Bytes& j) { return Tag(j, SrgbProfile()); });
        QTest::newRow("sRGB bitmap")
            << "bmp"
            << Tagger([](const Bytes&) { return EncodeBmpV5(SrgbPatches(), SrgbProfile()); });
        QTest::newRow("garbage") << "jpeg"
                                 << Tagger([](const Bytes& j) { return Tag(j, Bytes(600, 0x5A)); });
        QTest::newRow("cut in half") << "jpeg" << Tagger([adobe](const Bytes& j) {
            return Tag(
                j, Bytes(adobe.begin(), adobe.begin() + static_cast<qsizetype>(adobe.size() / 2)));
        });
        QTest::newRow("a chunk missing") << "jpeg" << Tagger([adobe](const Bytes& j) {
            const std::size_t half = adobe.size() / 2;
            return InsertJpegMarker(j, 0xE2, IccChunk(adobe, 1, 2, 0, half));
        });
        QTest::newRow("a chunk twice") << "jpeg" << Tagger([adobe](const Bytes& j) {
            const std::size_t half = adobe.size() / 2;
            return InsertJpegMarker(InsertJpegMarker(j, 0xE2, IccChunk(adobe, 1, 2, 0, half)), 0xE2,
                                    IccChunk(adobe, 1, 2, 0, half));
        });
        QTest::newRow("chunk number 0") << "jpeg" << Tagger([adobe](const Bytes& j) {
            return InsertJpegMarker(j, 0xE2, IccChunk(adobe, 0, 1, 0, adobe.size()));
        });
        QTest::newRow("CMYK profile on RGB")
            << "jpeg" << Tagger([](const Bytes& j) { return Tag(j, PressProfile()); });
        QTest::newRow("bitmap profile beyond the file") << "bmp" << Tagger([adobe](const Bytes&) {
            Bytes bmp = EncodeBmpV5(SrgbPatches(), adobe);
            bmp[14 + 112 + 2] = 0x7F;
            return bmp;
        });
        QTest::newRow("bitmap profile damaged")
            << "bmp"
            << Tagger([](const Bytes&) { return EncodeBmpV5(SrgbPatches(), Bytes(300, 0x33)); });
        QTest::newRow("bitmap linked profile") << "bmp" << Tagger([](const Bytes&) {
            const Bytes path = {'a', '.', 'i', 'c', 'c', 0};
            return EncodeBmpV5(SrgbPatches(), path, 0x4C494E4B);  // "LINK"
        });
    }
    void unusableProfilesShowUntagged() {
        QFETCH(QString, container);
        QFETCH(std::function<Bytes(const Bytes&)>, tag);
        const Bytes plain = EncodeJpeg(SrgbPatches(), false, 98);
        const auto decode = container == "bmp" ? DecodeBmp : DecodeJpeg;
        const QImage expected = container == "bmp"
                                    ? Shown(DecodeBmp, EncodeBmpV5(SrgbPatches(), {}))
                                    : Shown(DecodeJpeg, plain);
        QCOMPARE(Shown(decode, tag(plain)), expected);
    }

    // The public files with profiles: each shows as without its profile, or, where the
    // profile is usable and not sRGB, the same picture in that profile's colours. "after
    // SOF" carries a chunk that is no profile, the reference test file an sRGB one, "big" a
    // lookup-table profile of a TIFF RGB space.
    void corpusProfiledFilesDecode_data() {
        PIXARO_SKIP_WITHOUT_CORPUS();
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("converted");
        QTest::newRow("after SOF") << QStringLiteral("pillow/icc-after-SOF.jpg") << false;
        QTest::newRow("big") << QStringLiteral("pillow/icc_profile_big.jpg") << true;
        QTest::newRow("sRGB") << QStringLiteral("jpeg-decoder/reftest/mozilla/jpg-srgb-icc.jpg")
                              << false;
    }
    void corpusProfiledFilesDecode() {
        QFETCH(QString, file);
        QFETCH(bool, converted);
        const Bytes bytes = ReadCorpusFile(QStringLiteral("jpeg"), file);
        const QImage shown = Shown(DecodeJpeg, bytes);
        const QImage untagged = Shown(DecodeJpeg, WithoutMarkers(bytes, 0xE2));
        const ImageDifference change = PixelDifference(shown, untagged, Channels::Rgb);
        QVERIFY(change.max >= 0);
        if (!converted) QCOMPARE(change.max, 0);
        if (converted)
            QVERIFY2(change.max > 0 && change.meanGrey < SamePictureGrey,
                     qPrintable(QString::number(change.meanGrey)));
    }
};

QTEST_MAIN(ColourProfileTest)
#include "test_colour_profile.moc"
