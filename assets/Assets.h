#pragma once

#include <QByteArray>
#include <QIcon>

namespace pixaro {

// The built-in 640 x 480 background picture, as the JPEG file it is: drawn for screens of
// 1 device pixel per window pixel, or of 2 (1280 x 960 pixels) when `scale` is 2.
QByteArray BuiltInBackgroundJpeg(int scale = 1);
// The program icon: 16, 32 and 64 pixel images with transparency; the toolkit picks.
QIcon ProgramIcon();

}  // namespace pixaro
