#include "web/export/PagePicture.h"

#include <QJsonArray>
#include <QPainter>
#include <optional>

#include "base/Error.h"
#include "catalogue/FitRect.h"
#include "catalogue/WindowDesign.h"
#include "picture/DecodeWarnings.h"
#include "picture/JpegCoding.h"
#include "picture/Picture.h"
#include "web/export/Encoding.h"
#include "web/export/FolderWriter.h"

namespace pixaro::web {

namespace {

constexpr int PreviewQuality = 90;
constexpr int NaturalQuality = 92;

QSize SizeOf(const FitRectangle& fit) { return {fit.Right - fit.Left, fit.Bottom - fit.Top}; }

// The picture drawn into a white surface of `size` window pixels at `scale` device pixels
// each, as the preview draws it on a screen of that scale. An empty size still draws, so that
// a file damaged past its header fails here as it does in the window.
QImage DrawOnWhite(const Picture& picture, QSize size, int scale) {
    QImage surface(size.expandedTo({1, 1}) * scale, QImage::Format_RGB32);
    surface.fill(Qt::white);
    surface.setDevicePixelRatio(scale);
    {
        QPainter painter(&surface);
        picture.graphic()->Draw(painter, QRect(QPoint(0, 0), size));
    }
    surface.setDevicePixelRatio(1);
    return surface;
}

bool IsJpeg(const PictureFile& file) {
    return PictureTypes[*file.Type].Format == PictureFormat::Jpeg;
}

QByteArray Encode(const QImage& image, bool jpeg, int quality) {
    return jpeg ? EncodeJpeg(image, quality) : EncodePng(image);
}

// Whether every browser shows the original as the viewer shows it: Huffman-coded 8-bit
// YCbCr or grey, upright, in sRGB, and without damage the decoder painted over.
bool BrowsersShowUnchanged(QByteArrayView original, bool damaged) {
    if (damaged) return false;
    try {
        const JpegCoding coding =
            ReadJpegCoding({reinterpret_cast<const std::uint8_t*>(original.constData()),
                            static_cast<std::size_t>(original.size())});
        return !coding.arithmetic && coding.precision == 8 && coding.colourOrGrey &&
               coding.upright && !coding.convertsColours;
    } catch (const Error&) {
        return false;
    }
}

// The original's bytes for Copy on file://, where the page cannot read the file itself.
void WriteCopyScript(const FolderWriter& out, const QString& key, QByteArrayView original) {
    // Whole groups of three bytes a piece, so that no padding falls inside the text.
    constexpr qsizetype Piece = 3 * 16384;
    OutputFile script = out.Create(paths::Copies + '/' + key + ".js");
    script.Append(QByteArray("Pixaro.copy(\"" + key.toUtf8() + "\", \""));
    for (qsizetype at = 0; at < original.size(); at += Piece)
        script.Append(Base64(original.sliced(at, std::min(Piece, original.size() - at))));
    script.Append("\");\n");
    script.Finish();
}

QJsonArray Rectangle(const FitRectangle& fit) { return {fit.Left, fit.Top, fit.Right, fit.Bottom}; }

}  // namespace

QJsonObject ExportPicture(const PictureFile& file, const QString& key, const QString& folder) {
    const QString name = QString::fromStdString(std::string(FileNamePart(file.Path)));
    const FolderWriter out(folder);
    QJsonObject entry{{"name", name}};
    const DecodeWarningListener damage;
    Picture picture;
    QImage preview;
    QImage preview2x;
    FitRectangle fit;
    try {
        picture.LoadFromFile(file);
        fit = FitRect(picture.Width(), picture.Height(), design::PreviewBoxWidth,
                      design::PreviewBoxHeight, Placement::Centred);
        // The larger first: its decode serves the smaller draw too.
        preview2x = DrawOnWhite(picture, SizeOf(fit), 2);
        preview = DrawOnWhite(picture, SizeOf(fit), 1);
        picture.graphic()->ReadWhole();
    } catch (const std::exception& error) {
        entry["error"] = QString::fromStdString(WithFullStop(ErrorText(error)));
        return entry;
    }
    // Stored under its name on disk, as a copy of the content folder holds it beside the page.
    const QString stored =
        paths::Originals + '/' + QString::fromStdString(std::string(FileNamePart(file.OnDisk)));
    const MappedFile mapped(file.OnDisk);
    const QByteArrayView original = mapped.Bytes();
    out.Write(stored, original);
    WriteCopyScript(out, key, original);
    entry["original"] = stored;

    const bool jpeg = IsJpeg(file);
    const QString extension = jpeg ? QStringLiteral("jpg") : QStringLiteral("png");
    const FitRectangle print = FitRect(picture.Width(), picture.Height(), PrintBoxWidth,
                                       PrintBoxHeight, Placement::TopLeft);
    entry["width"] = picture.Width();
    entry["height"] = picture.Height();
    entry["fit"] = Rectangle(fit);
    entry["print"] = QJsonArray{print.Right, print.Bottom};
    if (SizeOf(fit).isEmpty()) {
        entry["preview"] = QJsonValue::Null;
    } else {
        entry["preview"] = extension;
        out.Write(paths::Previews + '/' + key + '.' + extension,
                  Encode(preview, jpeg, PreviewQuality));
        out.Write(paths::Previews + '/' + key + "@2x." + extension,
                  Encode(preview2x, jpeg, PreviewQuality));
    }
    if (jpeg && BrowsersShowUnchanged(original, !damage.Warnings().empty())) {
        entry["natural"] = stored;
        return entry;
    }
    QByteArray natural;
    try {
        natural = Encode(DrawOnWhite(picture, {picture.Width(), picture.Height()}, 1), jpeg,
                         NaturalQuality);
    } catch (const std::exception& error) {
        // The zoomed view meets what the window's would: a draw at full size that fails.
        entry["naturalError"] = QString::fromStdString(WithFullStop(ErrorText(error)));
        return entry;
    }
    const QString naturalPath = paths::Naturals + '/' + key + '.' + extension;
    out.Write(naturalPath, natural);
    entry["natural"] = naturalPath;
    return entry;
}

}  // namespace pixaro::web
