#pragma once

#include <QByteArray>
#include <QIcon>

namespace pixaro {

// The built-in 640 x 480 background picture, as the JPEG file it is.
QByteArray BuiltInBackgroundJpeg();
// The program icon: 16 and 32 pixel images with transparency.
QIcon ProgramIcon();

}  // namespace pixaro
