/*
 * Turns a picture into a one-image GIF with giflib. The picture is reduced to palette indices, its
 * colour table is copied into giflib's form, and the rows are compressed into a byte array through
 * the Append callback. The target file is opened after encoding has succeeded, so an encoding
 * error leaves an existing file as it was.
 */
#include "assets/demo/GifWriter.h"

#include <QFile>
#include <QImage>
#include <cstdio>
#include <vector>

#include <gif_lib.h>

namespace pixaro::demo {

namespace {

// Smallest bit depth whose 2^bits entries hold the colours, at least 1: 5 colours need 3 bits, 256
// need 8.
int BitsFor(int colours) {
    int bits = 1;
    while ((1 << bits) < colours) ++bits;
    return bits;
}

// giflib hands back the array through UserData, the first argument of EGifOpen; returning the full
// count reports success.
int Append(GifFileType* gif, const GifByteType* bytes, int count) {
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(bytes), count);
    return count;
}

bool Fail(const QString& path, int error) {
    std::fprintf(stderr, "make_demo: %s: %s\n", qPrintable(path), GifErrorString(error));
    return false;
}

}  // namespace

bool WriteGif(const QImage& picture, const QString& path) {
    // Dithering only where a picture really has more colours than a GIF can hold.
    const QImage indexed =
        picture.convertToFormat(QImage::Format_Indexed8, Qt::DiffuseDither | Qt::AvoidDither);
    const QList<QRgb> table = indexed.colorTable();
    const int bits = BitsFor(static_cast<int>(table.size()));
    // A GIF colour table has a power-of-two length, so unused entries at the end stay black.
    std::vector<GifColorType> colours(std::size_t{1} << bits, GifColorType{0, 0, 0});
    for (qsizetype i = 0; i < table.size(); ++i) {
        colours[static_cast<std::size_t>(i)] = {static_cast<GifByteType>(qRed(table[i])),
                                                static_cast<GifByteType>(qGreen(table[i])),
                                                static_cast<GifByteType>(qBlue(table[i]))};
    }

    // Encoded in memory: the file gets the ordinary permissions of a written file.
    QByteArray encoded;
    int error = 0;
    GifFileType* gif = EGifOpen(&encoded, Append, &error);
    if (!gif) return Fail(path, error);
    ColorMapObject* map = GifMakeMapObject(1 << bits, colours.data());
    bool ok =
        map && EGifPutScreenDesc(gif, indexed.width(), indexed.height(), bits, 0, map) == GIF_OK;
    ok = ok &&
         EGifPutImageDesc(gif, 0, 0, indexed.width(), indexed.height(), false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < indexed.height(); ++y) {
        auto* row = const_cast<GifPixelType*>(indexed.constScanLine(y));
        ok = EGifPutLine(gif, row, indexed.width()) == GIF_OK;
    }
    // Must be read before EGifCloseFile, which frees gif.
    if (!ok) error = gif->Error;
    GifFreeMapObject(map);
    int closeError = 0;
    // Closing also runs after a failure, to release gif; an earlier error takes precedence over
    // one from closing.
    if (EGifCloseFile(gif, &closeError) != GIF_OK && ok) {
        ok = false;
        error = closeError;
    }
    if (!ok) return Fail(path, error);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
        file.write(encoded) == encoded.size() && file.flush()) {
        return true;
    }
    std::fprintf(stderr, "make_demo: %s: %s\n", qPrintable(path), qPrintable(file.errorString()));
    return false;
}

}  // namespace pixaro::demo
