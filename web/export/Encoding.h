#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>

namespace pixaro::web {

// A JPEG of `image` (Format_RGB32) written by libjpeg with full colour resolution, so that
// thin coloured lines keep their colour.
QByteArray EncodeJpeg(const QImage& image, int quality);
// The bytes in Base64 (RFC 4648, with padding), at the speed of a memory copy: every
// original is written so for Copy.
QByteArray Base64(QByteArrayView bytes);
// A PNG of `image`, keeping its alpha when it has one.
QByteArray EncodePng(const QImage& image);

}  // namespace pixaro::web
